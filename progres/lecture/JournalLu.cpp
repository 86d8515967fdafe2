#include "JournalLu.h"

#include <algorithm>
#include <fstream>
#include <unordered_map>

#include "Calendrier.h"
#include "EnteteJournal.h"
#include "LectureJournal.h"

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

JournalLu litJournal(const fs::path& chemin, const std::atomic<bool>* annule) {
  JournalLu j;
  completeJournal(j, chemin, annule);
  return j;
}

namespace {
std::string_view texte(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

bool dans(long long v, long long min, long long max) { return v >= min && v <= max; }

// One row as the reader keeps it; nothing when a value does not read.
std::optional<ReponseLue> ligneLue(sqlite3_stmt* s) {
  const auto date = lisDateDecalee(texte(s, 8));
  const auto genre = evenementNomme(texte(s, 5));
  const long long question = sqlite3_column_int64(s, 1), exercice = sqlite3_column_int64(s, 2),
                  niveau = sqlite3_column_int64(s, 3), demande = sqlite3_column_int64(s, 4),
                  repondu = sqlite3_column_int64(s, 6), temps = sqlite3_column_int64(s, 7);
  if (!date || !genre || !dans(question, 1, 32767) || !dans(exercice, 1, 6) || !dans(niveau, 1, 2) ||
      !dans(demande, 1, 24) || !dans(repondu, 0, 24) || !dans(temps, 0, INT32_MAX))
    return std::nullopt;
  ReponseLue l;
  l.date = date->secondesLocales();
  l.decalage = static_cast<std::int16_t>(date->decalageMinutes);
  l.question = static_cast<std::int16_t>(question);
  l.exercice = static_cast<std::int8_t>(exercice);
  l.niveau = static_cast<std::int8_t>(niveau);
  l.demande = static_cast<std::int8_t>(demande);
  l.repondu = static_cast<std::int8_t>(repondu);
  l.genre = *genre;
  l.tempsMs = sqlite3_column_type(s, 7) == SQLITE_NULL ? -1 : static_cast<std::int32_t>(temps);
  return l;
}
}  // namespace

bool completeJournal(JournalLu& j, const fs::path& chemin, const std::atomic<bool>* annule) {
  j.erreur.reset();
  j.absent = false;
  if (lisEnteteJournal(chemin).nature == NatureJournal::absent) {
    j.absent = true;
    return true;
  }
  JournalOuvert o = ouvreJournalLecture(chemin);
  if (o.erreur) {
    j.erreur = chemin.string() + " : " + *o.erreur;
    return true;
  }
  if (o.remarque) j.remarque = chemin.string() + " : " + *o.remarque;
  // The file is read once, in order, straight from its pages.
  o.base.execute("PRAGMA mmap_size = 1073741824");
  // Everything read in one read transaction: rows added meanwhile wait for the next reading.
  if (!o.base.execute("BEGIN")) {
    j.erreur = chemin.string() + " : " + o.base.erreur();
    return true;
  }
  // Room for every row at once, rather than growing (and copying) step by step.
  if (const auto dernier = o.base.valeur("SELECT max(id) FROM reponse"); dernier && *dernier > j.dernierId)
    j.reponses.reserve(j.reponses.size() + static_cast<std::size_t>(std::min<long long>(*dernier - j.dernierId, 1LL << 26)));
  Requete r(o.base,
            "SELECT serie, question, exercice, niveau, ton_demande, evenement, ton_repondu, temps_ms, date, id"
            " FROM reponse WHERE id > ? ORDER BY id");
  if (!r) {
    j.erreur = chemin.string() + " : " + o.base.erreur();
    return true;
  }
  sqlite3_stmt* s = r.get();
  sqlite3_bind_int64(s, 1, j.dernierId);
  const std::size_t avant = j.reponses.size(), seriesAvant = j.series.size(), ignoreesAvant = j.ignorees;
  const std::int64_t dernierAvant = j.dernierId;
  auto& indices = j.indicesSeries;
  std::string derniere;
  std::int32_t derniereIndice = -1;
  bool abandonnee = false;
  int rc;
  for (std::uint32_t n = 1; (rc = sqlite3_step(s)) == SQLITE_ROW; ++n) {
    if (annule != nullptr && n % 4096 == 0 && annule->load(std::memory_order_relaxed)) {
      abandonnee = true;
      break;
    }
    j.dernierId = sqlite3_column_int64(s, 9);
    auto l = ligneLue(s);
    if (!l) {
      ++j.ignorees;
      continue;
    }
    const std::string_view serie = texte(s, 0);
    if (serie != derniere) {  // the events of a series mostly follow each other
      derniere = serie;
      const auto [it, nouvelle] = indices.try_emplace(derniere, static_cast<std::int32_t>(j.series.size()));
      if (nouvelle) j.series.push_back(derniere);
      derniereIndice = it->second;
    }
    l->serie = derniereIndice;
    j.reponses.push_back(*l);
  }
  if (abandonnee || rc != SQLITE_DONE) {
    if (!abandonnee) j.erreur = chemin.string() + " : " + sqlite3_errmsg(o.base.get());
    for (std::size_t i = seriesAvant; i < j.series.size(); ++i) indices.erase(j.series[i]);
    j.reponses.resize(avant);
    j.series.resize(seriesAvant);
    j.ignorees = ignoreesAvant;
    j.dernierId = dernierAvant;
  }
  return !abandonnee;
}
