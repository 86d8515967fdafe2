/*
 * Sums each learner's series by exercise and level, then derives the rates, grades and averages
 * from the sums. Groups come out learner by learner in the order given, and by exercise then level
 * within a learner. A learner with no series passing the filter gets no group.
 */
#include "Synthese.h"

#include <map>
#include <tuple>

// A criterion left unset lets everything through. Both date bounds are inclusive, and the key is
// computed only when one of them is set.
bool Filtre::garde(const SerieLue& s) const {
  if (exercice && s.exercice != *exercice) return false;
  if (niveau && s.niveau != *niveau) return false;
  if (debut || fin) {
    const auto cle = s.quand.cle();
    if ((debut && cle < *debut) || (fin && cle > *fin)) return false;
  }
  return true;
}

// Positive when the latest grades are better: averages of 14 after 12 give 2.
std::optional<double> Groupe::tendance() const {
  if (!moyenneRecente || !moyennePrecedente) return std::nullopt;
  return *moyenneRecente - *moyennePrecedente;
}

namespace {
// No answers or no questions gives no value rather than a division by zero.
std::optional<double> rapport(double numerateur, double denominateur) {
  if (denominateur <= 0) return std::nullopt;
  return numerateur / denominateur;
}

// The caller guarantees that n is not zero and that debut + n stays within v.
double moyenne(const std::vector<double>& v, std::size_t debut, std::size_t n) {
  double somme = 0;
  for (std::size_t i = debut; i < debut + n; ++i) somme += v[i];
  return somme / static_cast<double>(n);
}
}  // namespace

std::vector<Groupe> synthese(std::span<const SeriesApprenant> apprenants, const Filtre& filtre) {
  std::vector<Groupe> groupes;
  for (const auto& a : apprenants) {
    struct Cumul {
      Groupe g;
      double rapiditeFoisQuestions = 0;
      std::int64_t questionsChronometrees = 0;  // of the series with a reflection time
      std::vector<double> notes;  // in the order of the file: the order the series ended
    };
    std::map<std::tuple<std::int32_t, std::int32_t>, Cumul> parCle;
    for (const SerieLue& s : a.series) {
      if (!filtre.garde(s)) continue;
      // The entry is created by the first series kept, so no group is ever empty.
      Cumul& c = parCle[{s.exercice, s.niveau}];
      Groupe& g = c.g;
      ++g.series;
      g.questions += s.questions;
      g.justes += s.justes;
      g.fausses += s.fausses;
      g.abandons += s.abandons;
      if (s.rapidite) {
        // Weighted by questions: 10 at 2 s and 30 at 4 s average (20 + 120) / 40 = 3.5 s, not 3.
        // Series without a time stay out of both sums.
        c.rapiditeFoisQuestions += *s.rapidite * static_cast<double>(s.questions);
        c.questionsChronometrees += s.questions;
      }
      if (s.note) {
        c.notes.push_back(*s.note);
        if (!g.meilleureNote || *s.note > *g.meilleureNote) g.meilleureNote = s.note;
      }
    }
    for (auto& [cle, c] : parCle) {
      Groupe& g = c.g;
      g.apprenant = std::string(a.etiquette);
      g.exercice = std::get<0>(cle);
      g.niveau = std::get<1>(cle);
      g.seriesNotees = c.notes.size();
      const auto d = [](std::int64_t v) { return static_cast<double>(v); };
      g.justesParReponses = rapport(d(g.justes), d(g.justes + g.fausses));
      g.tauxAbandon = rapport(d(g.abandons), d(g.questions));
      // Abandons count against this grade but not in justesParReponses: 15 right, 3 wrong and 2
      // abandoned give 20 × 15/20 = 15, against a ratio of 15/18.
      const auto note = rapport(d(g.justes), d(g.justes + g.fausses + g.abandons));
      if (note) g.note = 20 * *note;
      g.rapidite = rapport(c.rapiditeFoisQuestions, d(c.questionsChronometrees));
      // Needs two full windows that do not overlap. With windows of 5 and 12 grades, the recent
      // one covers indices 7 to 11 and the previous one 2 to 6; with fewer than 10 grades both
      // averages stay unset.
      if (c.notes.size() >= 2 * seriesParTendance) {
        const std::size_t n = c.notes.size();
        g.moyenneRecente = moyenne(c.notes, n - seriesParTendance, seriesParTendance);
        g.moyennePrecedente = moyenne(c.notes, n - 2 * seriesParTendance, seriesParTendance);
      }
      groupes.push_back(std::move(g));
    }
  }
  return groupes;
}
