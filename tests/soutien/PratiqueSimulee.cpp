/*
 * Makes up a practice from a seeded generator and writes it out as results lines and a journal.
 * pratique() walks days, series and questions, moving a simulated clock through each series; every
 * answer or give-up goes at once into the events, the confusions table and the series' counts, so
 * the three agree. ecritDossier() then writes the lines and hands the events to ecritPratique().
 * All draws share one generator, so adding or reordering one changes what follows for a given
 * seed.
 */
#include "PratiqueSimulee.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "Parentes.h"
#include "Sauveresul.h"
#include "SchemaJournal.h"
#include "SystemeVirtuel.h"
#include "Tonalites.h"

namespace {
// Nothing is converted: +01:00 is a fixed suffix, in summer too. Flooring to days gives midnight,
// and what is left is the time of day.
std::string texteDate(std::chrono::sys_seconds t) {
  const auto jour = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day d(jour);
  const std::chrono::hh_mm_ss h(t - jour);
  char texte[40];
  std::snprintf(texte, sizeof texte, "%04d-%02u-%02uT%02d:%02d:%02d+01:00", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()), static_cast<int>(h.hours().count()),
                static_cast<int>(h.minutes().count()), static_cast<int>(h.seconds().count()));
  return texte;
}

HeureLocale heureDe(std::chrono::sys_seconds t) {
  const auto jour = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day d(jour);
  const std::chrono::hh_mm_ss h(t - jour);
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day())), static_cast<int>(h.hours().count()),
          static_cast<int>(h.minutes().count()), static_cast<int>(h.seconds().count()), 0};
}
}  // namespace

Pratique pratique(int jours, int seriesParJour, int questionsParSerie, HeureLocale premierJour, unsigned graine) {
  Pratique p;
  std::mt19937 hasard(graine);
  const auto tire = [&](double probabilite) { return std::uniform_real_distribution<double>(0, 1)(hasard) < probabilite; };
  const auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(hasard); };
  std::vector<int> cles;
  for (int k = 1; k <= 24; ++k)
    if (dansArmure3(k)) cles.push_back(k);
  // The wrong answers' kinds, most likely first.
  const std::pair<Parente, double> poids[] = {{Parente::relative, 0.38}, {Parente::parallele, 0.22},
                                              {Parente::quinte, 0.17}, {Parente::demiTon, 0.13},
                                              {Parente::autre, 0.10}};
  const auto fausse = [&](int demande) {
    // Walks the weights, which add up to 1, taking each one passed off r. For r = 0.50, 0.38 is
    // passed and leaves 0.12, below 0.22, so parallele is chosen. If rounding carries r past the
    // last weight, genre keeps its starting value, autre.
    double r = std::uniform_real_distribution<double>(0, 1)(hasard);
    Parente genre = Parente::autre;
    for (const auto& [g, w] : poids) {
      if (r < w) {
        genre = g;
        break;
      }
      r -= w;
    }
    std::vector<int> candidats;
    for (int k = 1; k <= 24; ++k)
      if (parente(demande, k) == genre) candidats.push_back(k);
    return candidats[static_cast<std::size_t>(entre(0, static_cast<int>(candidats.size()) - 1))];
  };

  const std::chrono::sys_seconds debut =
      std::chrono::sys_days(std::chrono::year(premierJour.annee) / premierJour.mois / premierJour.jour) +
      std::chrono::hours(premierJour.heure) + std::chrono::minutes(premierJour.minute);
  for (int jour = 0; jour < jours; ++jour) {
    // Right at first from about one in two to about four in five over the period.
    const double justeDuPremierCoup = 0.45 + 0.4 * (jours > 1 ? static_cast<double>(jour) / (jours - 1) : 1.0);
    for (int s = 0; s < seriesParJour; ++s) {
      // Starts are 8 hours apart, so up to three series a day stay distinct; a fourth would share
      // its start, and its serie text, with the next day's first.
      const std::chrono::sys_seconds debutSerie = debut + std::chrono::days(jour) + std::chrono::hours(8 * s);
      const std::string serie = texteDate(debutSerie);
      EtatSerie compte;
      compte.exercice = 1;
      compte.niveau = 1;
      std::chrono::sys_seconds t = debutSerie;
      for (int q = 1; q <= questionsParSerie; ++q) {
        const int demande = cles[static_cast<std::size_t>(entre(0, static_cast<int>(cles.size()) - 1))];
        ++compte.questions;
        const auto evenement = [&](GenreEvenement g, int repondu, std::optional<std::int64_t> ms) {
          p.evenements.push_back({serie, q, 1, 1, demande, g, repondu, ms,
                                  texteDate(t + std::chrono::seconds(ms.value_or(0) / 1000))});
        };
        evenement(GenreEvenement::question, 0, std::nullopt);
        std::int64_t ms = entre(1500, 4000);
        // A replay comes at 1400 ms at the latest and the first answer at 1500 ms at the earliest,
        // which keeps the events in time order.
        if (tire(0.2)) evenement(GenreEvenement::reecoute, 0, entre(500, 1400));
        // Each turn adds one judged answer, and only a right one or a give-up ends the loop, so
        // justes + abandons equals questions. Giving up takes two wrong answers first.
        for (int essai = 0;; ++essai) {
          if (tire(essai == 0 ? justeDuPremierCoup : 0.7)) {
            evenement(GenreEvenement::juste, demande, ms);
            ++p.table[demande][demande];
            ++compte.justes;
            break;
          }
          if (essai >= 2 && tire(0.5)) {
            evenement(GenreEvenement::abandon, 0, ms);
            ++p.table[demande][25];
            ++compte.abandons;
            break;
          }
          const int r = fausse(demande);
          evenement(GenreEvenement::fausse, r, ms);
          ++p.table[demande][r];
          ++compte.fausses;
          // ms counts from the question, not from the previous answer: wrong at 2000, then right
          // 1500 later, is recorded as 3500.
          ms += entre(800, 3000);
        }
        // Whole seconds only: 3500 ms adds 3 to reflexion and moves t on by 11.
        compte.reflexion += static_cast<double>(ms / 1000);
        t += std::chrono::seconds(ms / 1000 + 8);
      }
      const std::int64_t jugees = compte.justes + compte.fausses + compte.abandons;
      compte.moyenne = jugees > 0 ? 20.0 * compte.justes / static_cast<double>(jugees) : EtatSerie::pasDeNote;
      p.series.push_back({heureDe(t), compte});
    }
  }
  return p;
}

void ecritPratique(const std::filesystem::path& chemin, const std::vector<EvenementReponse>& evenements) {
  JournalOuvert j = ouvreJournalEcriture(chemin);
  if (j.erreur) throw std::runtime_error(*j.erreur);
  // One transaction spares SQLite a commit per row; a failed insertion throws before COMMIT is
  // reached.
  if (!j.base.execute("BEGIN")) throw std::runtime_error(j.base.erreur());
  InsertionJournal insertion(j.base);
  for (const auto& e : evenements)
    if (!insertion.ecrit(e)) throw std::runtime_error(j.base.erreur());
  if (!j.base.execute("COMMIT")) throw std::runtime_error(j.base.erreur());
}

bool ecritDossier(const std::filesystem::path& dossier, const Pratique& p) {
  std::filesystem::create_directories(dossier);
  bool ok = true;
  for (const SeriePratiquee& s : p.series) {
    SystemeVirtuel sys(s.fin);
    sys.regionaux.formatDate = "%d/%m/%Y";
    sys.regionaux.separateurDecimal = ",";
    // A true result means failure. The remaining lines and the journal are still written; a
    // journal failure throws instead of returning false.
    if (Sauveresul(s.compte, sys, dossier)) ok = false;
  }
  ecritPratique(dossier / "Réponses.sqlite", p.evenements);
  return ok;
}
