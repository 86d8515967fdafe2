#include "FilSortie.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "Diagnostic.h"
#include "Journal.h"
#include "SortieAudio.h"
#include "Systeme.h"

namespace {
using std::chrono::nanoseconds;

// What the GUI thread and the worker share. The worker holds it too, so an
// abandoned worker keeps everything it still uses alive on its own.
struct Fil {
  std::mutex m;
  std::condition_variable cv;
  ReglagesFil reglages = reglagesFil();

  // Looking for the output: the worker owns liste until prete.
  bool prepare = false;
  ListePeripheriques liste;
  Diagnostic diag;
  nanoseconds debut{0};
  bool prete = false;
  bool rendue = false;  // the GUI thread has taken the list back
  bool abandonne = false;

  // The output's life.
  std::shared_ptr<Instrument> instrument;  // kept by the worker until it ends
  SortieAudio* audio = nullptr;
  bool adopte = false;      // audio just handed over
  bool ouverte = false;     // an output renders
  bool occupe = false;      // the worker is in an open or close call
  nanoseconds depuis{0};    // since when
  bool demande = false;     // the GUI thread asks for an output
  bool examen = false;      // the GUI thread asks for an examination now
  bool fin = false;
  bool fini = false;
  bool muet = false;        // "no sound now" said on stderr, not yet lifted
  std::atomic<std::int64_t> activite{0};  // ns on systeme()'s clock: last message or figure

  void tourne();
  void cherche();
  void vit();
  void ouvre(std::unique_lock<std::mutex>& l);
  void ferme(std::unique_lock<std::mutex>& l, bool perdue);
};

std::shared_ptr<Fil> courant;  // the GUI thread's worker, if any
Diagnostic diagnosticPrincipal;  // the GUI thread's own search
bool sansSonDit = false;

nanoseconds maintenant() { return systeme().monotone(); }

// Waits on f.cv until pret(), or until systeme()'s clock reaches limite; the
// real waits are short slices, so a virtual clock that a test moves past the
// limit ends the wait at once.
template <class Pret>
bool attendJusqua(Fil& f, std::unique_lock<std::mutex>& l, nanoseconds limite, Pret pret) {
  while (!pret()) {
    const nanoseconds reste = limite - maintenant();
    if (reste <= nanoseconds(0)) return false;
    f.cv.wait_for(l, std::min<nanoseconds>(reste, std::chrono::milliseconds(10)));
  }
  return true;
}

std::string nomSortie(const Fil& f) {
  const std::string nom = f.audio != nullptr ? f.audio->nomAudio() : "";
  return nom.empty() ? "audio" : "audio " + nom;
}

void Fil::tourne() {
  if (prepare) cherche();
  std::unique_lock<std::mutex> l(m);
  if (abandonne) return;  // nobody reads anything here any more
  l.unlock();
  vit();
}

void Fil::cherche() {
  {
    CollecteDiagnostic c(diag);
    for (auto& p : liste) {
      diag.etape(p->nom());
      // A back end that fails to look (out of memory) counts as absent.
      try {
        if (p->present()) break;
      } catch (...) {
      }
    }
    diag.etape("");
  }
  std::lock_guard<std::mutex> l(m);
  prete = true;
  cv.notify_all();
}

void Fil::vit() {
  RegleSortie regle(reglages.regles);
  std::unique_lock<std::mutex> l(m);
  const auto aFaire = [&] { return fin || adopte || demande || examen; };
  for (;;) {
    if (adopte) {
      adopte = false;
      ouverte = audio->audioOuvert();
      regle.ouverte(maintenant(), audio->echantillons());
    }
    if (fin) break;
    if (audio != nullptr && ouverte) {
      const auto decision = regle.examine(maintenant(), audio->echantillons(), nanoseconds(activite.load()));
      if (decision != RegleSortie::Decision::rien) ferme(l, decision == RegleSortie::Decision::perdue);
    }
    if (demande && audio != nullptr && !ouverte && !fin) {
      ouvre(l);
      if (ouverte) regle.ouverte(maintenant(), audio->echantillons());
    }
    if (demande || examen) {
      demande = examen = false;
      cv.notify_all();
    }
    if (audio != nullptr && ouverte) {
      cv.wait_for(l, reglages.pas, aFaire);
    } else {
      cv.wait(l, aFaire);
    }
  }
  if (audio != nullptr && ouverte) {
    occupe = true;
    l.unlock();
    audio->laisseFinir();
    audio->fermeAudio();
    l.lock();
    ouverte = occupe = false;
  }
  std::shared_ptr<Instrument> dernier = std::move(instrument);
  audio = nullptr;
  l.unlock();
  dernier.reset();  // the synthesiser goes here, its driver already closed
  l.lock();
  fini = true;
  cv.notify_all();
}

void Fil::ouvre(std::unique_lock<std::mutex>& l) {
  occupe = true;
  depuis = maintenant();
  l.unlock();
  Diagnostic essai;
  bool ok = false;
  {
    CollecteDiagnostic c(essai);
    audio->reprend();  // no driver renders now: held notes are silenced before any new one does
    try {
      ok = audio->ouvreAudio();
    } catch (...) {
    }
  }
  l.lock();
  occupe = false;
  ouverte = ok;
  if (ok) {
    activite = maintenant().count();
    if (muet) journal("son: la sortie " + nomSortie(*this) + " rend de nouveau");
    muet = false;
  } else if (!muet) {
    journal("son: la sortie audio ne s'ouvre plus, le programme continue sans son (" + essai.ligne() + ")");
    muet = true;
  }
  cv.notify_all();
}

void Fil::ferme(std::unique_lock<std::mutex>& l, bool perdue) {
  if (perdue && !muet) {
    const std::string dit = messagesSansCollecte();
    journal("son: la sortie " + nomSortie(*this) +
            " ne rend plus rien (serveur de son arrêté ?) ; sans son, elle sera rouverte à la prochaine question" +
            (dit.empty() ? "" : " (" + dit + ")"));
    muet = true;
  }
  occupe = true;
  depuis = maintenant();
  l.unlock();
  audio->fermeAudio();  // may block on a hung server: only this thread waits
  l.lock();
  occupe = false;
  ouverte = false;
  cv.notify_all();
}

std::shared_ptr<Fil> lance(ListePeripheriques* liste) {
  auto f = std::make_shared<Fil>();
  f->debut = maintenant();
  f->activite = f->debut.count();
  if (liste != nullptr) {
    f->prepare = true;
    f->liste = std::move(*liste);
  }
  // Detached at once: nothing ever joins it, and it keeps f alive itself.
  std::thread([f] { f->tourne(); }).detach();
  return f;
}

// Leaves f behind: whatever it still does, it does on its own.
void abandonne(const std::shared_ptr<Fil>& f) {
  std::lock_guard<std::mutex> l(f->m);
  f->abandonne = true;
  f->fin = true;
  f->cv.notify_all();
}

// What the GUI thread plays on: marks each message as activity, so that the
// worker does not close the output in the middle of a figure.
class InstrumentSuivi : public Instrument {
 public:
  InstrumentSuivi(std::shared_ptr<Instrument> i, std::shared_ptr<Fil> f) : i_(std::move(i)), f_(std::move(f)) {}
  void envoie(std::uint32_t message) override {
    f_->activite = maintenant().count();
    i_->envoie(message);
  }
  void envoiePrevu(std::uint32_t message, std::chrono::nanoseconds prevu) override {
    f_->activite = maintenant().count();
    i_->envoiePrevu(message, prevu);
  }

 private:
  std::shared_ptr<Instrument> i_;
  std::shared_ptr<Fil> f_;
};
}  // namespace

ReglagesFil& reglagesFil() {
  static ReglagesFil r;
  return r;
}

namespace filSortie {
void prepare(ListePeripheriques liste) {
  nouvelleRecherche();
  courant = lance(&liste);
}

void nouvelleRecherche() {
  termine();
  diagnosticPrincipal.efface();
  sansSonDit = false;
}

bool preparationEnCours() { return courant && courant->prepare && !courant->rendue; }

ListePeripheriques attendPreparation() {
  if (!preparationEnCours()) return {};
  Fil& f = *courant;
  std::unique_lock<std::mutex> l(f.m);
  if (attendJusqua(f, l, f.debut + f.reglages.borneDemarrage, [&] { return f.prete; })) {
    f.rendue = true;  // the list is the GUI thread's from now on
    diagnosticPrincipal.reprend(f.diag);
    return std::move(f.liste);
  }
  const std::string etape = f.diag.etapeEnCours();
  const auto borne = std::chrono::duration_cast<std::chrono::milliseconds>(f.reglages.borneDemarrage).count();
  l.unlock();
  journal("pas de son: " + (etape.empty() ? std::string("la recherche d'une sortie MIDI") : etape) +
          " ne répond pas après " + std::to_string(borne) +
          " ms (serveur de son bloqué ?) ; le programme continue sans son");
  sansSonDit = true;
  abandonne(courant);
  courant.reset();
  return {};
}

Diagnostic& diagnostic() { return diagnosticPrincipal; }

void ditPourquoiSansSon() {
  if (sansSonDit) return;
  sansSonDit = true;
  const std::string ligne = diagnosticPrincipal.ligne();
  journal("pas de son: " + (ligne.empty() ? std::string("aucune sortie MIDI") : ligne));
}

std::unique_ptr<Instrument> adopte(std::unique_ptr<Instrument> i) {
  if (!i || i->audio() == nullptr) return i;
  if (!courant) courant = lance(nullptr);
  std::shared_ptr<Instrument> partage(std::move(i));
  {
    std::lock_guard<std::mutex> l(courant->m);
    courant->instrument = partage;
    courant->audio = partage->audio();
    courant->adopte = true;
    courant->activite = maintenant().count();
    courant->cv.notify_all();
  }
  return std::make_unique<InstrumentSuivi>(std::move(partage), courant);
}

void avantFigure() {
  if (!courant) return;
  Fil& f = *courant;
  std::unique_lock<std::mutex> l(f.m);
  if (f.audio == nullptr) return;
  const nanoseconds t = maintenant();
  f.activite = t.count();
  // An open or close under way (the pointer entering the window started it)
  // is waited for within the same bound from its own start: one that hangs
  // is not waited on again by every figure.
  const nanoseconds limite = (f.occupe ? f.depuis : t) + f.reglages.borneFigure;
  // The worker looks first whether the output still renders, then opens one if none does.
  f.demande = true;
  f.cv.notify_all();
  attendJusqua(f, l, limite, [&] { return !f.adopte && !f.demande && !f.occupe; });
}

void bientot() {
  if (!courant) return;
  std::lock_guard<std::mutex> l(courant->m);
  if (courant->audio == nullptr || courant->ouverte || courant->occupe) return;
  courant->activite = maintenant().count();
  courant->demande = true;
  courant->cv.notify_all();
}

void examine() {
  if (!courant) return;
  Fil& f = *courant;
  std::unique_lock<std::mutex> l(f.m);
  if (f.audio == nullptr) return;
  f.examen = true;
  f.cv.notify_all();
  attendJusqua(f, l, maintenant() + f.reglages.borneFigure, [&] { return !f.adopte && !f.examen && !f.occupe; });
}

bool audioOuvert() {
  if (!courant) return false;
  std::lock_guard<std::mutex> l(courant->m);
  return courant->audio != nullptr && courant->ouverte;
}

void termine() {
  if (!courant) return;
  std::shared_ptr<Fil> f = std::move(courant);
  std::unique_lock<std::mutex> l(f->m);
  if (f->prepare && !f->prete) {  // still looking: nothing to wait for
    l.unlock();
    abandonne(f);
    return;
  }
  f->fin = true;
  f->cv.notify_all();
  if (!attendJusqua(*f, l, maintenant() + f->reglages.borneFin, [&] { return f->fini; })) {
    const std::string nom = nomSortie(*f);
    l.unlock();
    journal("son: la sortie " + nom + " ne se ferme pas ; fin sans l'attendre");
    abandonne(f);
  }
}
}  // namespace filSortie
