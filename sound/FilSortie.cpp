#include "FilSortie.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "Diagnostic.h"
#include "EtatSortie.h"
#include "Partition.h"
#include "RelaisBibliotheques.h"
#include "SortieAudio.h"

namespace {
using std::chrono::nanoseconds;

// What the GUI thread and the worker share. The worker holds it too, so an
// abandoned worker keeps everything it still uses alive on its own.
struct Fil {
  Fil(ServicesSortie s, const ReglagesFil& r) : services(std::move(s)), reglages(r) {}
  // Copies: the worker reads the clock and writes lines through them, never
  // through anything of its owner's.
  const ServicesSortie services;
  const ReglagesFil reglages;
  std::mutex m;
  std::condition_variable cv;

  // Looking for the output (etat recherche): the worker owns liste until
  // the search ends, and the GUI thread from then on (rendue).
  bool prepare = false;
  ListePeripheriques liste;
  Diagnostic diag;
  nanoseconds debut{0};
  bool rendue = false;  // the GUI thread has taken the list back

  // The output's life: etat changes only through passe() (EtatSortie.h).
  std::shared_ptr<Instrument> instrument;  // kept by the worker until it ends
  SortieAudio* audio = nullptr;
  EtatSortie etat = EtatSortie::fermee;
  bool adopte = false;      // audio just handed over
  bool occupe = false;      // the worker is in a library call that may block (open, close)
  nanoseconds depuis{0};    // since when
  bool demande = false;     // the GUI thread asks for an output
  bool examen = false;      // the GUI thread asks for an examination now
  bool fin = false;
  bool muet = false;        // "no sound now" said on stderr, not yet lifted
  std::atomic<std::int64_t> activite{0};  // ns on services.horloge: last message or figure

  nanoseconds maintenant() const { return services.horloge(); }
  void dit(const std::string& ligne) const { services.journal(ligne); }
  void passe(EvenementSortie e) {
    if (const auto n = transition(etat, e)) etat = *n;
  }
  bool rend() const { return etat == EtatSortie::ouverte || etat == EtatSortie::bloquee; }
  void tourne();
  void cherche();
  void vit();
  void surveille(std::unique_lock<std::mutex>& l, RegleSortie& regle);
  void ouvre(std::unique_lock<std::mutex>& l);
  void ferme(std::unique_lock<std::mutex>& l, bool perdue);
};

// Waits on f.cv until pret(), or until f's clock reaches limite; the
// real waits are short slices, so a virtual clock that a test moves past the
// limit ends the wait at once.
template <class Pret>
bool attendJusqua(Fil& f, std::unique_lock<std::mutex>& l, nanoseconds limite, Pret pret) {
  while (!pret()) {
    const nanoseconds reste = limite - f.maintenant();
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
  if (etat == EtatSortie::abandonnee) return;  // nobody reads anything here any more
  l.unlock();
  vit();
}

void Fil::cherche() {
  {
    const EcouteBibliotheques ecoute(diag);
    const ContexteSon contexte{diag, services};
    for (auto& p : liste) {
      diag.etape(p->nom());
      // A back end that fails to look (out of memory) counts as absent.
      try {
        if (p->present(contexte)) break;
      } catch (...) {
      }
    }
    diag.etape("");
  }
  std::lock_guard<std::mutex> l(m);
  passe(EvenementSortie::trouvee);
  cv.notify_all();
}

void Fil::vit() {
  RegleSortie regle(reglages.regles);
  std::unique_lock<std::mutex> l(m);
  const auto aFaire = [&] { return fin || adopte || demande || examen; };
  for (;;) {
    if (adopte) {
      adopte = false;
      etat = EtatSortie::fermee;
      if (audio->audioOuvert()) {
        passe(EvenementSortie::ouvre);
        passe(EvenementSortie::prete);
      }
      regle.ouverte(maintenant(), audio->echantillons());
    }
    if (fin) break;
    if (audio != nullptr && rend()) surveille(l, regle);
    if (demande && audio != nullptr && !fin) {
      if (etat == EtatSortie::enVeille) {
        if (audio->signaux().perdue) {  // gone while corked
          passe(EvenementSortie::echec);
          ferme(l, true);
        } else {
          audio->reveil();  // asynchronous: the server's answer is not waited for
          activite = maintenant().count();
          passe(EvenementSortie::reveil);
        }
      }
      if (etat == EtatSortie::fermee) {
        ouvre(l);
        if (etat == EtatSortie::ouverte) regle.ouverte(maintenant(), audio->echantillons());
      }
    }
    if (demande || examen) {
      demande = examen = false;
      cv.notify_all();
    }
    if (audio != nullptr && rend()) {
      cv.wait_for(l, reglages.pas, aFaire);
    } else {
      cv.wait(l, aFaire);  // closed or corked: nothing to watch, no processor used
    }
  }
  if (audio != nullptr && etat != EtatSortie::fermee) {
    occupe = true;
    const bool finir = rend();
    l.unlock();
    if (finir) audio->laisseFinir();
    audio->fermeAudio();
    l.lock();
    occupe = false;
  }
  std::shared_ptr<Instrument> dernier = std::move(instrument);
  audio = nullptr;
  l.unlock();
  dernier.reset();  // the synthesiser goes here, its output already closed
  l.lock();
  passe(EvenementSortie::fin);
  cv.notify_all();
}

// An open output, every `pas`: an output with a word of its own on its state
// is lost only when it says so, and stalled (not lost) when the server asks
// for nothing; it is corked when idle. The others are judged by their sample
// clock and closed when idle.
void Fil::surveille(std::unique_lock<std::mutex>& l, RegleSortie& regle) {
  const nanoseconds t = maintenant();
  const SortieAudio::Signaux s = audio->signaux();
  if (!s.suivis) {
    const auto decision = regle.examine(t, audio->echantillons(), nanoseconds(activite.load()));
    if (decision == RegleSortie::Decision::perdue) passe(EvenementSortie::echec);
    if (decision != RegleSortie::Decision::rien) ferme(l, decision == RegleSortie::Decision::perdue);
    return;
  }
  if (s.perdue) {
    passe(EvenementSortie::echec);
    ferme(l, true);
    return;
  }
  const bool silence = t - s.derniereDemande >= reglages.regles.blocage;
  if (etat == EtatSortie::ouverte && silence) {
    passe(EvenementSortie::silence);
    audio->muette(true);
    const std::string nom = nomSortie(*this);
    l.unlock();
    dit("son: le serveur de son ne demande plus rien à la sortie " + nom +
            " depuis 2 s (machine surchargée ?) ; les figures restent muettes en attendant");
    l.lock();
  } else if (etat == EtatSortie::bloquee && !silence) {
    passe(EvenementSortie::demande);
    audio->muette(false);
  }
  if (etat == EtatSortie::ouverte && t - nanoseconds(activite.load()) >= reglages.regles.repos) {
    if (audio->veille()) {
      passe(EvenementSortie::repos);
    } else {
      ferme(l, false);
    }
  }
}

void Fil::ouvre(std::unique_lock<std::mutex>& l) {
  passe(EvenementSortie::ouvre);
  occupe = true;
  depuis = maintenant();
  l.unlock();
  Diagnostic essai;
  bool ok = false;
  {
    const EcouteBibliotheques ecoute(essai);
    audio->reprend();  // no driver renders now: held notes are silenced before any new one does
    try {
      ok = audio->ouvreAudio(essai);
    } catch (...) {
    }
  }
  std::string ligne;
  l.lock();
  occupe = false;
  passe(ok ? EvenementSortie::prete : EvenementSortie::echec);
  if (ok) {
    activite = maintenant().count();
    if (muet) ligne = "son: la sortie " + nomSortie(*this) + " rend de nouveau";
    muet = false;
  } else if (!muet) {
    ligne = "son: la sortie audio ne s'ouvre plus, le programme continue sans son (" + essai.ligne() + ")";
    muet = true;
  }
  cv.notify_all();
  if (!ligne.empty()) {  // stderr is never written with the lock held
    l.unlock();
    dit(ligne);
    l.lock();
  }
}

void Fil::ferme(std::unique_lock<std::mutex>& l, bool perdue) {
  std::string ligne;
  if (perdue && !muet) {
    const std::string dit = messagesSansEcoute();
    ligne = "son: la sortie " + nomSortie(*this) +
            " ne rend plus rien (serveur de son arrêté ?) ; sans son, elle sera rouverte à la prochaine question" +
            (dit.empty() ? "" : " (" + dit + ")");
    muet = true;
  }
  occupe = true;
  depuis = maintenant();
  l.unlock();
  if (!ligne.empty()) dit(ligne);
  audio->fermeAudio();  // may block on a hung server: only this thread waits
  l.lock();
  occupe = false;
  passe(EvenementSortie::ferme);
  cv.notify_all();
}

// Leaves f behind: whatever it still does, it does on its own.
void abandonne(const std::shared_ptr<Fil>& f) {
  std::lock_guard<std::mutex> l(f->m);
  f->passe(EvenementSortie::delai);  // a search left behind; an output's end goes on alone
  f->fin = true;
  f->cv.notify_all();
}

}  // namespace

struct FilSortie::Courant {
  std::shared_ptr<Fil> f;
  std::thread t;
};

// What the front plays on: the adopted instrument, or after a switch what
// took over (or nothing); and where a switch takes it from. The GUI
// thread's alone, as the front is.
struct FilSortie::Jeu {
  std::shared_ptr<Instrument> instrument;
  Secours secours;
};

namespace {
// What the GUI thread plays on: marks each message as activity, so that the
// worker does not close the output in the middle of a figure.
class InstrumentSuivi : public Instrument {
 public:
  InstrumentSuivi(std::shared_ptr<std::shared_ptr<Instrument>> joue, std::shared_ptr<Fil> f)
      : joue_(std::move(joue)), f_(std::move(f)) {}
  void envoie(std::uint32_t message) override {
    f_->activite = f_->maintenant().count();
    if (*joue_) (*joue_)->envoie(message);
  }
  void envoiePrevu(std::uint32_t message, std::chrono::nanoseconds prevu) override {
    f_->activite = f_->maintenant().count();
    if (*joue_) (*joue_)->envoiePrevu(message, prevu);
  }
  // A figure taken whole sounds until its end: activity until then.
  bool joueFigure(const Partition& p, std::chrono::nanoseconds debut) override {
    f_->activite = (f_->maintenant() + p.duree).count();
    return *joue_ && (*joue_)->joueFigure(p, debut);
  }
  void coupe() override {
    if (*joue_) (*joue_)->coupe();
  }

 private:
  std::shared_ptr<std::shared_ptr<Instrument>> joue_;  // the owner's Jeu::instrument
  std::shared_ptr<Fil> f_;
};
}  // namespace

FilSortie::FilSortie(ServicesSortie services, ReglagesFil reglages)
    : services_(std::move(services)), reglages_(std::move(reglages)) {}

FilSortie::~FilSortie() { termine(); }

void FilSortie::lance(ListePeripheriques* liste) {
  auto f = std::make_shared<Fil>(services_, reglages_);
  f->debut = f->maintenant();
  f->activite = f->debut.count();
  if (liste != nullptr) {
    f->etat = EtatSortie::recherche;
    f->prepare = true;
    f->liste = std::move(*liste);
  }
  courant_ = std::make_unique<Courant>();
  courant_->f = f;
  // The thread holds f itself: left behind (abandonne), it keeps everything
  // it still uses alive on its own.
  courant_->t = std::thread([f] { f->tourne(); });
}

// Ends the worker in force: joined once it has said finie (all it does after
// is return), else detached and left behind with what it holds.
void FilSortie::lache(bool rejoindre) {
  if (!courant_) return;
  std::unique_ptr<Courant> c = std::move(courant_);
  if (rejoindre) {
    c->t.join();
  } else {
    abandonne(c->f);
    c->t.detach();
  }
}

void FilSortie::prepare(ListePeripheriques liste) {
  termine();
  lance(&liste);
}

bool FilSortie::preparationEnCours() const { return courant_ && courant_->f->prepare && !courant_->f->rendue; }

std::optional<ListePeripheriques> FilSortie::attendPreparation(Diagnostic& diag) {
  if (!preparationEnCours()) return ListePeripheriques{};
  Fil& f = *courant_->f;
  std::unique_lock<std::mutex> l(f.m);
  if (attendJusqua(f, l, f.debut + f.reglages.borneDemarrage, [&] { return f.etat != EtatSortie::recherche; })) {
    f.rendue = true;  // the list is the GUI thread's from now on
    diag.reprend(f.diag);
    return std::move(f.liste);
  }
  const std::string etape = f.diag.etapeEnCours();
  const auto borne = std::chrono::duration_cast<std::chrono::milliseconds>(f.reglages.borneDemarrage).count();
  l.unlock();
  f.dit("pas de son: " + (etape.empty() ? std::string("la recherche d'une sortie MIDI") : etape) +
        " ne répond pas après " + std::to_string(borne) + " ms (serveur de son bloqué ?) ; le programme continue sans son");
  lache(false);
  return std::nullopt;
}

std::unique_ptr<Instrument> FilSortie::adopte(std::unique_ptr<Instrument> i, Secours secours) {
  if (!i || i->audio() == nullptr) return i;
  if (!courant_) lance(nullptr);
  Fil& f = *courant_->f;
  std::shared_ptr<Instrument> partage(std::move(i));
  jeu_ = std::make_shared<Jeu>(Jeu{partage, std::move(secours)});
  {
    std::lock_guard<std::mutex> l(f.m);
    f.instrument = partage;
    f.audio = partage->audio();
    f.adopte = true;
    f.activite = f.maintenant().count();
    f.cv.notify_all();
  }
  return std::make_unique<InstrumentSuivi>(std::shared_ptr<std::shared_ptr<Instrument>>(jeu_, &jeu_->instrument),
                                           courant_->f);
}

void FilSortie::avantFigure() {
  if (!courant_) return;
  Fil& f = *courant_->f;
  std::unique_lock<std::mutex> l(f.m);
  if (f.audio == nullptr) return;
  const nanoseconds t = f.maintenant();
  f.activite = t.count();
  // An open or close under way (the pointer entering the window started it)
  // is waited for within the same bound from its own start: one that hangs
  // is not waited on again by every figure.
  const nanoseconds limite = (f.occupe ? f.depuis : t) + f.reglages.borneFigure;
  // The worker looks first whether the output still renders, then uncorks
  // or opens one if none does.
  f.demande = true;
  f.cv.notify_all();
  attendJusqua(f, l, limite, [&] { return !f.adopte && !f.demande && !f.occupe; });
  if (!f.rend()) return;  // closed: the figure plays silently with its normal timing
  // What sounds may still be loading (the soundfont): the whole question
  // waits for it, bounded; past that it plays silently, said once.
  SortieAudio* a = f.audio;  // released only by the worker's end, which this thread starts
  l.unlock();
  const nanoseconds reste = t + f.reglages.bornePret - f.maintenant();
  switch (a->attendPret(std::max(reste, nanoseconds(0)))) {
    case SortieAudio::Pret::oui:
      break;
    case SortieAudio::Pret::pasEncore:
      f.dit("son: le synthétiseur n'est pas prêt après " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(f.reglages.bornePret).count()) +
            " ms ; cette question reste muette");
      break;
    case SortieAudio::Pret::jamais:
      passeAuSecours(a->pourquoiJamais());
      break;
  }
}

// The adopted instrument will never sound: its worker ends (its output
// closed, the instrument let go, within borneFin), and the front plays on
// what the list has next, or on nothing, from then on.
void FilSortie::passeAuSecours(const std::string& pourquoi) {
  termine();
  Relais relais = jeu_ && jeu_->secours ? jeu_->secours() : Relais{};
  services_.journal("son: le synthétiseur intégré ne sonnera pas (" + pourquoi + ") ; " +
                    (relais.instrument ? "la sortie « " + relais.nom + " » prend le relais"
                                       : std::string("le programme continue sans son")));
  if (jeu_) jeu_->instrument = std::move(relais.instrument);
}

void FilSortie::bientot() {
  if (!courant_) return;
  Fil& f = *courant_->f;
  std::lock_guard<std::mutex> l(f.m);
  if (f.audio == nullptr || f.occupe) return;
  if (f.etat != EtatSortie::fermee && f.etat != EtatSortie::enVeille) return;
  f.activite = f.maintenant().count();
  f.demande = true;
  f.cv.notify_all();
}

void FilSortie::examine() {
  if (!courant_) return;
  Fil& f = *courant_->f;
  std::unique_lock<std::mutex> l(f.m);
  if (f.audio == nullptr) return;
  f.examen = true;
  f.cv.notify_all();
  attendJusqua(f, l, f.maintenant() + f.reglages.borneFigure, [&] { return !f.adopte && !f.examen && !f.occupe; });
}

bool FilSortie::audioOuvert() const {
  if (!courant_) return false;
  Fil& f = *courant_->f;
  std::lock_guard<std::mutex> l(f.m);
  return f.audio != nullptr && f.rend();
}

EtatSortie FilSortie::etat() const {
  if (!courant_) return EtatSortie::fermee;
  Fil& f = *courant_->f;
  std::lock_guard<std::mutex> l(f.m);
  return f.etat;
}

void FilSortie::termine() {
  if (!courant_) return;
  const std::shared_ptr<Fil> f = courant_->f;
  std::unique_lock<std::mutex> l(f->m);
  if (f->etat == EtatSortie::recherche) {  // still looking: nothing to wait for
    l.unlock();
    lache(false);
    return;
  }
  f->fin = true;
  f->cv.notify_all();
  if (!attendJusqua(*f, l, f->maintenant() + f->reglages.borneFin, [&] { return f->etat == EtatSortie::finie; })) {
    const std::string nom = nomSortie(*f);
    l.unlock();
    f->dit("son: la sortie " + nom + " ne se ferme pas ; fin sans l'attendre");
    lache(false);
    return;
  }
  l.unlock();
  lache(true);
}
