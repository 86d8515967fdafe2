#include "CarnetReponses.h"

#include <chrono>
#include <system_error>

#include "Calendrier.h"
#include "Journal.h"
#include "Sauveresul.h"
#include "SchemaJournal.h"
#include "Systeme.h"

std::optional<std::filesystem::path> cheminJournal() {
  if (auto dossier = dossierResultats()) return *dossier / nomJournal;
  return std::nullopt;
}

std::string dateAvecDecalage(Systeme& s) {
  const HeureLocale h = s.heureLocale();
  const std::int64_t utc = s.msUtcDuJour();
  constexpr std::int64_t jour = 86'400'000;
  const std::int64_t local = ((h.heure * 60 + h.minute) * 60 + h.seconde) * 1000 + h.milli;
  // The two readings are a moment apart: the offset is rounded to the
  // minute, and taken between -12 h and +14 h across midnight.
  std::int64_t ecart = ((local - utc) % jour + jour) % jour;
  if (ecart > 14 * 3'600'000) ecart -= jour;
  const std::int64_t minutes = (ecart >= 0 ? ecart + 30'000 : ecart - 30'000) / 60'000;
  return texteDateDecalee({h.annee, h.mois, h.jour, h.heure, h.minute, h.seconde, static_cast<int>(minutes)});
}

CarnetReponses::CarnetReponses(std::function<std::optional<std::filesystem::path>()> chemin)
    : chemin_(std::move(chemin)) {}

CarnetReponses::~CarnetReponses() = default;

void CarnetReponses::note(const EtatSerie& e, Systeme& s, GenreEvenement genre, std::int32_t repondu) {
  if (sansChemin_ || e.questions < 1) return;
  EvenementReponse ev;
  ev.date = dateAvecDecalage(s);
  if (genre == GenreEvenement::question && e.questions == 1) debutSerie_ = ev.date;
  if (debutSerie_.empty()) debutSerie_ = ev.date;  // not reached by the cycle: an event always follows a question
  ev.serie = debutSerie_;
  ev.question = e.questions;
  ev.exercice = e.exercice;
  ev.niveau = e.niveau;
  ev.tonDemande = e.ton;
  ev.genre = genre;
  ev.tonRepondu = repondu;
  if (genre != GenreEvenement::question && e.enattente)
    ev.tempsMs = std::chrono::duration_cast<std::chrono::milliseconds>(s.monotone() - e.debutMonotone).count();
  if (!ecrivain_) {
    const auto chemin = chemin_();
    if (!chemin) {
      sansChemin_ = true;
      journal("journal des réponses non écrit : ni HOME ni le compte de l'utilisateur ne donnent de dossier personnel");
      return;
    }
    try {
      ecrivain_ = std::make_unique<EcrivainJournal>(*chemin);
    } catch (const std::system_error& x) {  // no thread to be had: the series goes on without the journal
      sansChemin_ = true;
      journal(std::string("journal des réponses non écrit : ") + x.what());
      return;
    }
  }
  ecrivain_->ajoute(std::move(ev));
}
