#include "JournalLu.h"

#include <cstdio>
#include <fstream>
#include <unordered_map>

#include "EnteteJournal.h"
#include "SchemaJournal.h"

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
  // 2026-03-14T10:05:09+01:00: 25 characters, fixed places.
  if (t.size() != 25 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
      (t[19] != '+' && t[19] != '-') || t[22] != ':')
    return std::nullopt;
  const auto nombre = [&](std::size_t i, std::size_t n) {
    int v = 0;
    for (std::size_t k = i; k < i + n; ++k) {
      if (t[k] < '0' || t[k] > '9') return -1;
      v = v * 10 + (t[k] - '0');
    }
    return v;
  };
  DateHeure d{nombre(0, 4), nombre(5, 2), nombre(8, 2), nombre(11, 2), nombre(14, 2), nombre(17, 2)};
  const int h = nombre(20, 2), m = nombre(23, 2);
  if (d.annee < 0 || d.mois < 1 || d.mois > 12 || d.jour < 1 || d.jour > 31 || d.heure < 0 || d.heure > 23 ||
      d.minute < 0 || d.minute > 59 || d.seconde < 0 || d.seconde > 60 || h < 0 || h > 14 || m < 0 || m > 59)
    return std::nullopt;
  if (decalage != nullptr) *decalage = static_cast<std::int16_t>((t[19] == '-' ? -1 : 1) * (h * 60 + m));
  return d;
}

std::string texteDateJournal(std::int64_t cle, std::int16_t decalage) {
  // Days since 1970-01-01 to the civil date (H. Hinnant's days_from_civil, inverted).
  std::int64_t jours = cle >= 0 ? cle / 86400 : (cle - 86399) / 86400;
  const std::int64_t secondes = cle - jours * 86400;
  jours += 719468;
  const std::int64_t ere = (jours >= 0 ? jours : jours - 146096) / 146097;
  const std::int64_t jde = jours - ere * 146097;
  const std::int64_t ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const std::int64_t jda = jde - (365 * ade + ade / 4 - ade / 100);
  const std::int64_t mp = (5 * jda + 2) / 153;
  const int jour = static_cast<int>(jda - (153 * mp + 2) / 5 + 1);
  const int mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int annee = static_cast<int>(ade + ere * 400 + (mois <= 2 ? 1 : 0));
  const int absolu = decalage < 0 ? -decalage : decalage;
  char texte[40];
  std::snprintf(texte, sizeof texte, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", annee, mois, jour,
                static_cast<int>(secondes / 3600), static_cast<int>(secondes / 60 % 60),
                static_cast<int>(secondes % 60), decalage < 0 ? '-' : '+', absolu / 60, absolu % 60);
  return texte;
}

JournalLu litJournal(const fs::path& chemin) {
  JournalLu j;
  completeJournal(j, chemin);
  return j;
}

void completeJournal(JournalLu& j, const fs::path& chemin) {
  j.erreur.reset();
  j.absent = false;
  if (lisEnteteJournal(chemin).nature == NatureJournal::absent) {
    j.absent = true;
    return;
  }
  JournalOuvert o = ouvreJournalLecture(chemin);
  if (o.erreur) {
    j.erreur = chemin.string() + " : " + *o.erreur;
    return;
  }
  Requete r(o.base,
            "SELECT serie, question, exercice, niveau, ton_demande, evenement, ton_repondu, temps_ms, date, id"
            " FROM reponse WHERE id > ? ORDER BY id");
  if (!r) {
    j.erreur = chemin.string() + " : " + o.base.erreur();
    return;
  }
  sqlite3_stmt* s = r.get();
  sqlite3_bind_int64(s, 1, j.dernierId);
  // Everything read in one read transaction: rows added meanwhile wait for the next reading.
  const std::size_t avant = j.reponses.size(), seriesAvant = j.series.size(), ignoreesAvant = j.ignorees;
  const std::int64_t dernierAvant = j.dernierId;
  const auto texte = [s](int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
  };
  const auto petit = [](long long v, long long min, long long max) { return v >= min && v <= max; };
  auto& indices = j.indicesSeries;
  std::string derniere;
  std::int32_t derniereIndice = -1;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    j.dernierId = sqlite3_column_int64(s, 9);
    ReponseLue l;
    std::int16_t decalage = 0;
    const auto date = dateJournal(texte(8), &decalage);
    const auto genre = evenementNomme(texte(5));
    const long long question = sqlite3_column_int64(s, 1), exercice = sqlite3_column_int64(s, 2),
                    niveau = sqlite3_column_int64(s, 3), demande = sqlite3_column_int64(s, 4),
                    repondu = sqlite3_column_int64(s, 6), temps = sqlite3_column_int64(s, 7);
    if (!date || !genre || !petit(question, 1, 32767) || !petit(exercice, 1, 6) || !petit(niveau, 1, 2) ||
        !petit(demande, 1, 24) || !petit(repondu, 0, 24) || !petit(temps, 0, INT32_MAX)) {
      ++j.ignorees;
      continue;
    }
    const std::string_view serie = texte(0);
    if (serie != derniere) {  // the events of a series mostly follow each other
      derniere = serie;
      const auto [it, nouvelle] = indices.try_emplace(derniere, static_cast<std::int32_t>(j.series.size()));
      if (nouvelle) j.series.push_back(derniere);
      derniereIndice = it->second;
    }
    l.date = date->cle();
    l.decalage = decalage;
    l.serie = derniereIndice;
    l.question = static_cast<std::int16_t>(question);
    l.exercice = static_cast<std::int8_t>(exercice);
    l.niveau = static_cast<std::int8_t>(niveau);
    l.demande = static_cast<std::int8_t>(demande);
    l.repondu = static_cast<std::int8_t>(repondu);
    l.genre = *genre;
    l.tempsMs = sqlite3_column_type(s, 7) == SQLITE_NULL ? -1 : static_cast<std::int32_t>(temps);
    j.reponses.push_back(l);
  }
  if (rc != SQLITE_DONE) {
    j.erreur = chemin.string() + " : " + sqlite3_errmsg(o.base.get());
    for (std::size_t i = seriesAvant; i < j.series.size(); ++i) indices.erase(j.series[i]);
    j.reponses.resize(avant);
    j.series.resize(seriesAvant);
    j.ignorees = ignoreesAvant;
    j.dernierId = dernierAvant;
  }
}
