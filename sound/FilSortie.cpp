#include "FilSortie.h"

#include <thread>
#include <utility>

#include "OuvrierSortie.h"
#include "Partition.h"
#include "SortieAudio.h"

using std::chrono::nanoseconds;

struct FilSortie::Courant {
  std::shared_ptr<OuvrierSortie> o;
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
  InstrumentSuivi(std::shared_ptr<std::shared_ptr<Instrument>> joue, std::shared_ptr<OuvrierSortie> o)
      : joue_(std::move(joue)), o_(std::move(o)) {}
  void envoie(std::uint32_t message) override {
    o_->activite = o_->maintenant().count();
    if (*joue_) (*joue_)->envoie(message);
  }
  void envoiePrevu(std::uint32_t message, std::chrono::nanoseconds prevu) override {
    o_->activite = o_->maintenant().count();
    if (*joue_) (*joue_)->envoiePrevu(message, prevu);
  }
  // A figure taken whole sounds until its end: activity until then.
  bool joueFigure(const Partition& p, std::chrono::nanoseconds debut) override {
    o_->activite = (o_->maintenant() + p.duree).count();
    return *joue_ && (*joue_)->joueFigure(p, debut);
  }
  void coupe() override {
    if (*joue_) (*joue_)->coupe();
  }

 private:
  std::shared_ptr<std::shared_ptr<Instrument>> joue_;  // the owner's Jeu::instrument
  std::shared_ptr<OuvrierSortie> o_;
};

std::string ms(nanoseconds d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}
}  // namespace

FilSortie::FilSortie(ServicesSortie services, ReglagesFil reglages)
    : services_(std::move(services)), reglages_(std::move(reglages)) {}

FilSortie::~FilSortie() { termine(); }

void FilSortie::lance(std::optional<ListePeripheriques> liste) {
  aRendre_ = liste.has_value();
  auto o = std::make_shared<OuvrierSortie>(services_, reglages_, std::move(liste));
  courant_ = std::make_unique<Courant>();
  courant_->o = o;
  // The thread holds o itself: left behind, it keeps everything it still
  // uses alive on its own.
  courant_->t = std::thread([o] { o->tourne(); });
}

// Ends the worker in force: joined once it has said finie (all it does after
// is return), else told that nobody waits for it and left behind with what
// it holds.
void FilSortie::lache(bool rejoindre) {
  if (!courant_) return;
  const std::unique_ptr<Courant> c = std::move(courant_);
  aRendre_ = false;
  audio_ = nullptr;
  if (rejoindre) {
    c->t.join();
  } else {
    c->o->poste(Requete::abandon);
    c->t.detach();
  }
}

void FilSortie::prepare(ListePeripheriques liste) {
  termine();
  lance(std::move(liste));
}

bool FilSortie::preparationEnCours() const { return courant_ && aRendre_; }

std::optional<ListePeripheriques> FilSortie::attendPreparation(Diagnostic& diag) {
  if (!preparationEnCours()) return ListePeripheriques{};
  aRendre_ = false;
  OuvrierSortie& o = *courant_->o;
  if (o.attendEtat(o.debut + o.reglages.borneDemarrage, [](EtatSortie e) { return e != EtatSortie::recherche; }))
    return o.rendListe(diag);  // the GUI thread's from now on
  const std::string etape = o.etapeEnCours();
  o.dit("pas de son: " + (etape.empty() ? std::string("la recherche d'une sortie MIDI") : etape) +
        " ne répond pas après " + ms(o.reglages.borneDemarrage) +
        " (serveur de son bloqué ?) ; le programme continue sans son");
  lache(false);
  return std::nullopt;
}

std::unique_ptr<Instrument> FilSortie::adopte(std::unique_ptr<Instrument> i, Secours secours) {
  if (!i || i->audio() == nullptr) return i;
  if (audio_ != nullptr) termine();  // one output per worker
  if (!courant_) lance(std::nullopt);
  std::shared_ptr<Instrument> partage(std::move(i));
  jeu_ = std::make_shared<Jeu>(Jeu{partage, std::move(secours)});
  audio_ = partage->audio();
  OuvrierSortie& o = *courant_->o;
  o.activite = o.maintenant().count();
  o.poste(Requete::confie, partage);
  return std::make_unique<InstrumentSuivi>(std::shared_ptr<std::shared_ptr<Instrument>>(jeu_, &jeu_->instrument),
                                           courant_->o);
}

void FilSortie::avantFigure() {
  if (!courant_ || audio_ == nullptr) return;
  OuvrierSortie& o = *courant_->o;
  const nanoseconds t = o.maintenant();
  o.activite = t.count();
  // An open or close under way (the pointer entering the window started it)
  // is waited for within the same bound from its own start: one that hangs
  // is not waited on again by every figure.
  const OuvrierSortie::Vue avant = o.vue();
  const nanoseconds limite = (occupe(avant.etat) ? avant.depuis : t) + o.reglages.borneFigure;
  // The worker looks first whether the output still renders, then uncorks
  // or opens one if none does.
  o.attendTraitee(o.poste(Requete::figure), limite);
  if (!rend(o.vue().etat)) return;  // closed: the figure plays silently with its normal timing
  // What sounds may still be loading (the soundfont): the whole question
  // waits for it, bounded; past that it plays silently, said once.
  const nanoseconds reste = t + o.reglages.bornePret - o.maintenant();
  switch (audio_->attendPret(std::max(reste, nanoseconds(0)))) {
    case SortieAudio::Pret::oui:
      break;
    case SortieAudio::Pret::pasEncore:
      o.dit("son: le synthétiseur n'est pas prêt après " + ms(o.reglages.bornePret) + " ; cette question reste muette");
      break;
    case SortieAudio::Pret::jamais:
      passeAuSecours(audio_->pourquoiJamais());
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
  if (!courant_ || audio_ == nullptr) return;
  OuvrierSortie& o = *courant_->o;
  o.activite = o.maintenant().count();
  o.posteSiFermee(Requete::approche);
}

void FilSortie::examine() {
  if (!courant_ || audio_ == nullptr) return;
  OuvrierSortie& o = *courant_->o;
  o.attendTraitee(o.poste(Requete::examen), o.maintenant() + o.reglages.borneFigure);
}

bool FilSortie::audioOuvert() const { return courant_ && audio_ != nullptr && rend(courant_->o->vue().etat); }

EtatSortie FilSortie::etat() const { return courant_ ? courant_->o->vue().etat : EtatSortie::sansSortie; }

void FilSortie::termine() {
  if (!courant_) return;
  OuvrierSortie& o = *courant_->o;
  const nanoseconds limite = o.maintenant() + o.reglages.borneFin;
  o.poste(Requete::fin);
  if (o.vue().etat == EtatSortie::recherche) {  // still looking: nothing to wait for
    lache(false);
    return;
  }
  if (!o.attendEtat(limite, [](EtatSortie e) { return e == EtatSortie::finie; })) {
    o.dit("son: la sortie " + o.vue().nom + " ne se ferme pas en " + texteDuree(o.reglages.borneFin) +
          " ; fin sans l'attendre");
    lache(false);
    return;
  }
  lache(true);
}
