#include "JournalLu.h"

#include <algorithm>
#include <fstream>
#include <thread>
#include <unordered_map>

#include "Calendrier.h"
#include "EnteteJournal.h"
#include "LectureJournal.h"
#include "TranchesJournal.h"

namespace fs = std::filesystem;

std::optional<fs::path> journalDe(const fs::path& fichier) {
  char debut[16] = {};
  {
    std::ifstream f(fichier, std::ios::binary);
    f.read(debut, sizeof debut);
    if (debutSQLite(std::string_view(debut, static_cast<std::size_t>(f.gcount())))) return fichier;
  }
  if (fichier.filename() == fs::path("Résultats.txt")) return fichier.parent_path() / nomJournal;
  return std::nullopt;
}

std::optional<DateHeure> dateJournal(std::string_view t, std::int16_t* decalage) {
  const auto d = lisDateDecalee(t);
  if (!d) return std::nullopt;
  if (decalage != nullptr) *decalage = static_cast<std::int16_t>(d->decalageMinutes);
  return DateHeure{d->annee, d->mois, d->jour, d->heure, d->minute, d->seconde};
}

std::string texteDateJournal(std::int64_t cle, std::int16_t decalage) {
  return texteDateDecalee(DateDecalee::depuisSecondesLocales(cle, decalage));
}

JournalLu litJournal(const fs::path& chemin, const std::atomic<bool>* annule, const SuiteLecture& suite) {
  JournalLu j;
  completeJournal(j, chemin, annule, suite);
  return j;
}

bool completeJournal(JournalLu& j, const fs::path& chemin, const std::atomic<bool>* annule, const SuiteLecture& suite) {
  j.erreur.reset();
  j.absent = false;
  const NatureJournal nature = lisEnteteJournal(chemin).nature;
  if (nature == NatureJournal::absent) {
    j.absent = true;
    return true;
  }
  // An empty file: the trainer opened its journal and wrote nothing yet.
  if (nature == NatureJournal::vide) return true;
  JournalOuvert o = ouvreJournalLecture(chemin);
  if (o.erreur) {
    j.erreur = chemin.string() + " : " + *o.erreur;
    return true;
  }
  if (o.remarque) j.remarque = chemin.string() + " : " + *o.remarque;
  // The last row now: rows added meanwhile wait for the next reading.
  const auto dernier = o.base.valeur("SELECT max(id) FROM reponse");
  if (!dernier) {
    j.erreur = chemin.string() + " : " + o.base.erreur();
    return true;
  }
  if (*dernier <= j.dernierId) return true;
  // Room for every row at once, rather than growing (and copying) step by step,
  // and an eighth more for the rows the trainer appends later: a journal read
  // again after an answer keeps its memory instead of being copied whole into
  // a larger one. Pages never written take no memory (nor do the gaps of a
  // file whose ids skip).
  const auto nouvelles = static_cast<std::size_t>(std::min<long long>(*dernier - j.dernierId, 1LL << 24));
  if (j.reponses.capacity() < j.reponses.size() + nouvelles)
    j.reponses.reserve(j.reponses.size() + nouvelles + (j.reponses.size() + nouvelles) / 8);
  const std::size_t avant = j.reponses.size(), seriesAvant = j.series.size(), ignoreesAvant = j.ignorees;
  auto& indices = j.indicesSeries;
  std::vector<std::int32_t> globales;
  // The connection that checked the file (or its private copy) names the file the readers open.
  const fs::path lu = sqlite3_db_filename(o.base.get(), "main");
  constexpr std::int64_t taille = 32768;
  const unsigned fils = *dernier - j.dernierId > 2 * taille ? std::min(4u, std::thread::hardware_concurrency()) : 0;
  const bool fini = lisEnTranches(lu, j.dernierId, *dernier, taille, fils, annule, [&](TrancheJournal& t) {
    if (t.erreur) {
      j.erreur = chemin.string() + " : " + *t.erreur;
      return false;
    }
    globales.clear();
    for (std::string& serie : t.series) {
      const auto [it, nouvelle] = indices.try_emplace(serie, static_cast<std::int32_t>(j.series.size()));
      if (nouvelle) j.series.push_back(std::move(serie));
      globales.push_back(it->second);
    }
    const std::size_t debutPart = j.reponses.size();
    for (ReponseLue& l : t.lignes) l.serie = globales[static_cast<std::size_t>(l.serie)];
    j.reponses.insert(j.reponses.end(), t.lignes.begin(), t.lignes.end());
    j.ignorees += t.ignorees;
    if (suite) suite(j, debutPart);
    return true;
  });
  if (!fini) {
    for (std::size_t i = seriesAvant; i < j.series.size(); ++i) indices.erase(j.series[i]);
    j.reponses.resize(avant);
    j.series.resize(seriesAvant);
    j.ignorees = ignoreesAvant;
    return j.erreur.has_value();  // an error is an answer; a stop asked is not
  }
  j.dernierId = *dernier;
  return true;
}
