#include "OuvrierSortie.h"

#include <utility>

#include "RelaisBibliotheques.h"
#include "SortieAudio.h"

using std::chrono::nanoseconds;

OuvrierSortie::OuvrierSortie(ServicesSortie services, ReglagesFil r, std::optional<ListePeripheriques> liste)
    : debut(services.horloge()),
      reglages(std::move(r)),
      services_(std::move(services)),
      etat_(liste ? EtatSortie::recherche : EtatSortie::sansSortie),
      regle_(reglages.regles) {
  activite = debut.count();
  if (liste) liste_ = std::move(*liste);
}

// ---------------------------------------------------------------- owner side

std::uint64_t OuvrierSortie::poste(Requete r, std::shared_ptr<Instrument> instrument) {
  const std::lock_guard<std::mutex> l(m_);
  if (!instrument && !requetes_.empty() && requetes_.back().genre == r) return requetes_.back().numero;
  requetes_.push_back(Demande{r, ++postees_, std::move(instrument)});
  cv_.notify_all();
  return postees_;
}

void OuvrierSortie::posteSiFermee(Requete r) {
  const std::lock_guard<std::mutex> l(m_);
  if (etat_ != EtatSortie::fermee && etat_ != EtatSortie::sansSon && etat_ != EtatSortie::enVeille) return;
  for (const Demande& d : requetes_)
    if (d.genre == Requete::figure || d.genre == Requete::approche) return;
  requetes_.push_back(Demande{r, ++postees_, nullptr});
  cv_.notify_all();
}

bool OuvrierSortie::attendTraitee(std::uint64_t n, nanoseconds limite) {
  return attend(limite, [&] { return traitees_ >= n; });
}

OuvrierSortie::Vue OuvrierSortie::vue() const {
  const std::lock_guard<std::mutex> l(m_);
  return {etat_, depuis_, nom_};
}

ListePeripheriques OuvrierSortie::rendListe(Diagnostic& diag) {
  diag.reprend(diag_);
  return std::move(liste_);
}

// --------------------------------------------------------------- worker side

void OuvrierSortie::tourne() {
  if (etat_ == EtatSortie::recherche) cherche();
  for (;;) {
    Demande d = prochaine();
    if (d.numero == 0 && d.genre == Requete::fin) return;  // finie
    traite(d);
    if (d.numero != 0) {
      const std::lock_guard<std::mutex> l(m_);
      traitees_ = d.numero;
      cv_.notify_all();
    }
  }
}

// The next request; while the output renders, an examination of the
// worker's own every `pas`; closed or corked, nothing to watch: no processor
// used until a request comes. In finie, a fin of number 0: the end.
OuvrierSortie::Demande OuvrierSortie::prochaine() {
  std::unique_lock<std::mutex> l(m_);
  if (etat_ == EtatSortie::finie || etat_ == EtatSortie::abandonnee) return Demande{Requete::fin, 0, nullptr};
  const auto pret = [this] { return !requetes_.empty(); };
  if (rend(etat_)) {
    if (!cv_.wait_for(l, reglages.pas, pret)) return Demande{};
  } else {
    cv_.wait(l, pret);
  }
  Demande d = std::move(requetes_.front());
  requetes_.pop_front();
  return d;
}

void OuvrierSortie::cherche() {
  {
    const EcouteBibliotheques ecoute(diag_);
    const ContexteSon contexte{diag_, services_};
    for (auto& p : liste_) {
      diag_.etape(p->nom());
      // A back end that fails to look (out of memory) counts as absent.
      try {
        if (p->present(contexte)) break;
      } catch (...) {
      }
    }
    diag_.etape("");
  }
  bool abandonnee = false;
  {
    const std::lock_guard<std::mutex> l(m_);
    for (const Demande& d : requetes_) abandonnee = abandonnee || d.genre == Requete::abandon;
  }
  passe(abandonnee ? EvenementSortie::delai : EvenementSortie::trouvee);
}

void OuvrierSortie::traite(Demande& d) {
  switch (d.genre) {
    case Requete::confie:
      // Only a worker without an output takes one (the owner ends the
      // worker in force before handing over another).
      if (etat_ != EtatSortie::sansSortie || !d.instrument || d.instrument->audio() == nullptr) return;
      instrument_ = std::move(d.instrument);
      audio_ = instrument_->audio();
      passe(audio_->audioOuvert() ? EvenementSortie::confiee : EvenementSortie::confieeFermee);
      return;
    case Requete::figure:
    case Requete::approche:
      examine();  // a stream lost unnoticed is closed first, then opened again
      passe(EvenementSortie::ouvre);
      return;
    case Requete::examen:
      examine();
      return;
    case Requete::fin:
    case Requete::abandon:
      passe(EvenementSortie::fin);
      return;
  }
}

// An output with a word of its own on its state (our stream) is lost only
// when it says so, stalled (never lost) when its server asks for nothing, and
// corked when idle. The others are judged by their sample clock and closed
// when idle.
void OuvrierSortie::examine() {
  if (audio_ == nullptr) return;
  const nanoseconds t = maintenant();
  const SortieAudio::Signaux s = audio_->signaux();
  if (etat_ == EtatSortie::enVeille) {
    if (s.perdue) passe(EvenementSortie::echec);
    return;
  }
  if (!rend(etat_)) return;
  const nanoseconds derniere(activite.load());
  if (!s.suivis) {
    switch (regle_.examine(t, audio_->echantillons(), derniere)) {
      case RegleSortie::Decision::rien: break;
      case RegleSortie::Decision::perdue: passe(EvenementSortie::echec); break;
      case RegleSortie::Decision::repos: passe(EvenementSortie::inactivite); break;
    }
    return;
  }
  if (s.perdue) {
    passe(EvenementSortie::echec);
    return;
  }
  const bool silence = t - s.derniereDemande >= reglages.regles.blocage;
  passe(silence ? EvenementSortie::silence : EvenementSortie::demande);
  if (t - derniere >= reglages.regles.repos) passe(EvenementSortie::repos);
}

// Takes e's row, if e has one in the state now: publishes the new state,
// then acts, with the lock released. The clock is read only on entering a
// busy state (a figure's wait counts from there), never on the way to
// abandonnee.
void OuvrierSortie::passe(EvenementSortie e) {
  const TransitionSortie* t = regleSortie(etat_, e);
  if (t == nullptr) return;
  const bool occupee = occupe(t->vers);
  const nanoseconds quand = occupee ? maintenant() : nanoseconds(0);
  const std::string nom = nomSortie();
  {
    const std::lock_guard<std::mutex> l(m_);
    etat_ = t->vers;
    if (occupee) depuis_ = quand;
    nom_ = nom;
    cv_.notify_all();
  }
  if (reglages.trace) reglages.trace(*t);
  agit(t->action);
}

void OuvrierSortie::agit(ActionSortie a) {
  using A = ActionSortie;
  switch (a) {
    case A::aucune:
      return;
    case A::suit:
      suit();
      return;
    case A::ouvre:
      ouvre();
      return;
    case A::ditEchec:
      dit("son: la sortie audio ne s'ouvre plus, le programme continue sans son (" + essai_.ligne() + ")");
      return;
    case A::ditRetour:
      suit();
      dit("son: la sortie " + nomSortie() + " rend de nouveau");
      return;
    case A::muette:
      audio_->muette(true);
      dit("son: le serveur de son ne demande plus rien à la sortie " + nomSortie() + " depuis " +
          texteDuree(reglages.regles.blocage) + " (machine surchargée ?) ; les figures restent muettes en attendant");
      return;
    case A::parle:
      audio_->muette(false);
      return;
    case A::veille:
      if (!audio_->veille()) passe(EvenementSortie::echec);  // it could not cork after all
      return;
    case A::reveil:
      audio_->reveil();
      activite = maintenant().count();
      return;
    case A::ditPerteEtFerme: {
      const std::string dits = messagesSansEcoute();
      dit("son: la sortie " + nomSortie() + " ne rend plus rien" +
          (audio_->signaux().suivis ? "" : " depuis " + texteDuree(reglages.regles.perte)) +
          " (serveur de son arrêté ?) ; sans son, elle sera rouverte à la prochaine question" +
          (dits.empty() ? "" : " (" + dits + ")"));
      audio_->fermeAudio();  // may block on a hung server: only this thread waits
      passe(EvenementSortie::ferme);
      return;
    }
    case A::ferme:
      audio_->fermeAudio();
      passe(EvenementSortie::ferme);
      return;
    case A::lache:
      lache();
      passe(EvenementSortie::ferme);
      return;
    case A::finitEtFerme:
      audio_->laisseFinir();
      audio_->fermeAudio();
      lache();
      passe(EvenementSortie::ferme);
      return;
    case A::fermeEtLache:
      audio_->fermeAudio();
      lache();
      passe(EvenementSortie::ferme);
      return;
  }
}

void OuvrierSortie::ouvre() {
  essai_.efface();
  bool ok = false;
  {
    const EcouteBibliotheques ecoute(essai_);
    audio_->reprend();  // no driver renders now: held notes are silenced before any new one does
    try {
      ok = audio_->ouvreAudio(essai_);
    } catch (...) {
    }
  }
  passe(ok ? EvenementSortie::prete : EvenementSortie::echec);
}

void OuvrierSortie::suit() {
  activite = maintenant().count();
  regle_.ouverte(maintenant(), audio_->echantillons());
}

// The instrument goes here (the synthesiser, its output already closed),
// unless its owner still holds it.
void OuvrierSortie::lache() {
  audio_ = nullptr;
  instrument_.reset();
}

std::string OuvrierSortie::nomSortie() const {
  const std::string nom = audio_ != nullptr ? audio_->nomAudio() : "";
  return nom.empty() ? "audio" : "audio " + nom;
}
