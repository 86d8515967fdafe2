/*
 * Counts journal events into the table of keys, the kinds of wrong answer and the figures per key.
 * A counter takes one journal at a time: commence opens it, ajoute takes its rows in one or more
 * pieces, and the next commence or termine closes it. Questions are remembered across journals,
 * because the period can only be halved once its first and last dates are known; termine does
 * that, then sorts the keys. questionsDe walks the journals again to find the answers behind one
 * cell.
 */
#include "Confusions.h"

#include <algorithm>

// Both date bounds are inclusive and an unset criterion lets everything through. The learner is
// not looked at here: commence and ecarte do that for a whole journal.
bool FiltreReponses::garde(const ReponseLue& r) const {
  if (filtre.exercice && r.exercice != *filtre.exercice) return false;
  if (filtre.niveau && r.niveau != *filtre.niveau) return false;
  if ((filtre.debut && r.date < *filtre.debut) || (filtre.fin && r.date > *filtre.fin)) return false;
  return true;
}

std::int64_t TableConfusions::ligne(int demande) const {
  std::int64_t s = 0;
  for (int r = 1; r <= colonneAbandon; ++r) s += n[static_cast<std::size_t>(demande)][static_cast<std::size_t>(r)];
  return s;
}

std::int64_t TableConfusions::total() const {
  std::int64_t s = 0;
  for (int d = 1; d <= 24; ++d) s += ligne(d);
  return s;
}

std::int64_t PartsParentes::fausses() const {
  std::int64_t s = 0;
  for (auto v : n) s += v;
  return s;
}

namespace {
std::optional<double> rapport(double a, std::int64_t b) {
  // No value rather than 0, so that a key without answers is not taken for one always missed.
  if (b <= 0) return std::nullopt;
  return a / static_cast<double>(b);
}

// The rank in parentesFausses of each wrong answer's kind, worked out once:
// [asked][answered], parentesFausses.size() for a "wrong" answer that is the key asked.
constexpr auto rangsParentes = [] {
  // Row and column 0 stay at 0, which is also the rank of the first kind: ajoute has to drop
  // answers below 1 before it looks here.
  std::array<std::array<std::uint8_t, 25>, 25> t{};
  for (int d = 1; d <= 24; ++d)
    for (int r = 1; r <= 24; ++r) {
      std::size_t k = 0;
      while (k < parentesFausses.size() && parentesFausses[k] != parente(d, r)) ++k;
      t[static_cast<std::size_t>(d)][static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(k);
    }
  return t;
}();

bool ecarte(const FiltreReponses& f, const JournalApprenant& j) { return f.apprenant && *f.apprenant != j.apprenant; }
}  // namespace

std::optional<double> StatTon::taux() const { return rapport(static_cast<double>(premiereJuste), repondues); }
std::optional<double> StatTon::tauxAbandon() const { return rapport(static_cast<double>(abandons), repondues); }
std::optional<double> StatTon::tempsMoyenMs() const { return rapport(sommeTempsMs, justes); }

void CompteurConfusions::debut() {
  c_ = {};
  issues_.clear();
  tons_ = {};
  // Each slot carries its own key, since termine copies slots into a sorted list where the index
  // is lost.
  for (int k = 1; k <= 24; ++k) tons_[static_cast<std::size_t>(k)].ton = k;
  parts_.reset();
  questions_.clear();
}

void CompteurConfusions::prevoit(std::size_t evenements) {
  // An upper bound: only question rows add an entry to issues_, while the callers count every
  // event.
  if (issues_.capacity() < issues_.size() + evenements) issues_.reserve(issues_.size() + evenements);
}

bool CompteurConfusions::commence(const std::string& apprenant) {
  // The previous journal is closed even when the new learner is refused; parts_ then stays empty
  // and ajoute passes over any rows.
  finJournal();
  if (filtre_.apprenant && *filtre_.apprenant != apprenant) return false;
  parts_.emplace();
  parts_->apprenant = apprenant;
  return true;
}

void CompteurConfusions::finJournal() {
  // With no journal open there is nothing to add, so termine can call this after a refused learner
  // or on an empty counter.
  if (!parts_) return;
  for (std::size_t k = 0; k < parts_->n.size(); ++k) c_.classe.n[k] += parts_->n[k];
  if (parts_->fausses() > 0) c_.parApprenant.push_back(std::move(*parts_));
  parts_.reset();
  // Series are numbered within a journal: kept entries would tie the next learner's answers to
  // this one's questions. issues_ stays, as it serves the whole period.
  questions_.clear();
}

bool CompteurConfusions::ajoute(std::span<const ReponseLue> lignes, const std::atomic<bool>* annule) {
  if (!parts_) return true;
  PartsParentes& parts = *parts_;
  for (const ReponseLue& r : lignes) {
    // The count runs on from one call to the next, so small pieces still reach the check. Rows the
    // filter drops count too.
    if (++depuisRegard_ == 4096) {
      depuisRegard_ = 0;
      if (annule != nullptr && annule->load(std::memory_order_relaxed)) return false;
    }
    if (!filtre_.garde(r)) continue;
    ++c_.evenements;
    const auto serie = static_cast<std::size_t>(r.serie);
    if (questions_.size() <= serie) questions_.resize(serie + 1);
    auto& numeros = questions_[serie];
    const auto numero = static_cast<std::size_t>(r.question);
    StatTon& t = tons_[static_cast<std::size_t>(r.demande)];
    if (r.genre == GenreEvenement::question) {
      if (numeros.size() <= numero) numeros.resize(numero + 1);
      // Taken before the push, so it is the new entry's index plus 1: the first question stores 1
      // and is found again at issues_[0]. An index stays good when issues_ grows, where a pointer
      // would not.
      numeros[numero] = static_cast<std::uint32_t>(issues_.size() + 1);
      issues_.push_back({r.date, r.demande, 0});
      ++t.questions;
      continue;
    }
    // Replays count among the events kept, but are neither an answer nor a question's first one.
    if (r.genre == GenreEvenement::reecoute) continue;
    const int colonne = r.genre == GenreEvenement::abandon ? colonneAbandon : r.repondu;
    if (colonne < 1) continue;
    ++c_.table.n[static_cast<std::size_t>(r.demande)][static_cast<std::size_t>(colonne)];
    if (r.genre == GenreEvenement::fausse) {
      const std::size_t rang = rangsParentes[static_cast<std::size_t>(r.demande)][static_cast<std::size_t>(r.repondu)];
      if (rang < parts.n.size()) ++parts.n[rang];
    }
    if (r.genre == GenreEvenement::abandon) ++t.abandons;
    // A right answer with a negative time still counts in the table, but stays out of the mean
    // time.
    if (r.genre == GenreEvenement::juste && r.tempsMs >= 0) {
      ++t.justes;
      t.sommeTempsMs += r.tempsMs;
    }
    // The first answer of its question (one whose question row the filter left out has none here).
    if (numero < numeros.size() && numeros[numero] != 0) {
      Issue& q = issues_[numeros[numero] - 1];
      // Only the first answer sets this. A wrong answer followed by the right one leaves 2 here,
      // while the table counts both.
      if (q.premiere == 0)
        q.premiere = r.genre == GenreEvenement::juste ? 1 : r.genre == GenreEvenement::fausse ? 2 : 3;
    }
  }
  return true;
}

Confusions CompteurConfusions::termine() {
  // Must come before c_ is moved out, as it adds the last journal's wrong answers to it.
  finJournal();
  Confusions c = std::move(c_);
  // First answers, over the whole period and in each half of it.
  std::int64_t premiere = INT64_MAX, derniere = INT64_MIN;
  for (const Issue& q : issues_) {
    premiere = std::min(premiere, q.date);
    derniere = std::max(derniere, q.date);
  }
  // No question at all: no period to halve (and the bounds above stay apart).
  const std::int64_t milieu = issues_.empty() ? 0 : premiere + (derniere - premiere) / 2;
  std::array<std::array<std::int64_t, 4>, 25> moities{};  // answered and right, first half then second
  for (const Issue& q : issues_) {
    if (q.premiere == 0) continue;
    StatTon& t = tons_[static_cast<std::size_t>(q.demande)];
    ++t.repondues;
    if (q.premiere == 1) ++t.premiereJuste;
    auto& m = moities[static_cast<std::size_t>(q.demande)];
    const std::size_t base = q.date <= milieu ? 0 : 2;
    ++m[base];
    if (q.premiere == 1) ++m[base + 1];
  }
  for (int k = 1; k <= 24; ++k) {
    StatTon& t = tons_[static_cast<std::size_t>(k)];
    const auto& m = moities[static_cast<std::size_t>(k)];
    // A half without answers gives no rate. When all questions share one date, they all fall in
    // the first half and the second has none.
    t.tauxPremiereMoitie = rapport(static_cast<double>(m[1]), m[0]);
    t.tauxSecondeMoitie = rapport(static_cast<double>(m[3]), m[2]);
    if (t.questions > 0) c.tons.push_back(t);
  }
  // Rates of 0.9, none and 0.4 come out as 0.4, 0.9, none. Two keys without a rate compare as
  // equal, and the stable sort keeps them in key order.
  std::stable_sort(c.tons.begin(), c.tons.end(), [](const StatTon& a, const StatTon& b) {
    const auto ta = a.taux(), tb = b.taux();
    if (ta.has_value() != tb.has_value()) return ta.has_value();
    return ta && *ta < *tb;
  });
  debut();
  return c;
}

Confusions calculeConfusions(std::span<const JournalApprenant> journaux, const FiltreReponses& filtre,
                             const std::atomic<bool>* annule) {
  CompteurConfusions compteur(filtre);
  std::size_t evenements = 0;
  for (const JournalApprenant& j : journaux)
    if (j.journal != nullptr) evenements += j.journal->reponses.size();
  compteur.prevoit(evenements);
  for (const JournalApprenant& j : journaux) {
    if (j.journal == nullptr || !compteur.commence(j.apprenant)) continue;
    // Leaves the loop only: termine still runs and returns the partial counts.
    if (!compteur.ajoute(j.journal->reponses, annule)) break;
  }
  return compteur.termine();
}

std::vector<QuestionListee> questionsDe(std::span<const JournalApprenant> journaux, const FiltreReponses& filtre,
                                        int demande, int repondu) {
  std::vector<QuestionListee> liste;
  for (const JournalApprenant& j : journaux) {
    if (j.journal == nullptr || ecarte(filtre, j)) continue;
    for (const ReponseLue& r : j.journal->reponses) {
      if (r.demande != demande || !filtre.garde(r)) continue;
      // Has to agree with what ajoute counts in a cell. The kind is tested as well as the key, so
      // that question and replay rows are never listed. A question answered twice with the same
      // wrong key is listed twice, as the table counts it twice.
      const bool cellule = repondu == colonneAbandon ? r.genre == GenreEvenement::abandon
                                                     : (r.genre == GenreEvenement::juste || r.genre == GenreEvenement::fausse) &&
                                                           r.repondu == repondu;
      if (!cellule) continue;
      liste.push_back({j.apprenant, j.journal->series[static_cast<std::size_t>(r.serie)], r.question,
                       texteDateJournal(r.date, r.decalage), r.exercice, r.niveau});
    }
  }
  return liste;
}
