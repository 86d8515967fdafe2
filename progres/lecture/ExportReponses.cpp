/*
 * Exports answer journals in two passes. The first checks each input and opens its journal,
 * keeping the results in lists that share the index of the input; the second runs one query per
 * open journal and writes its rows straight to the output file. Problems are reported through
 * journal and end the command with 2.
 */
#include "ExportReponses.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Etiquette.h"
#include "Exercices.h"
#include "ExportCsv.h"
#include "EnteteJournal.h"
#include "JournalLu.h"
#include "Journal.h"
#include "LectureJournal.h"

namespace fs = std::filesystem;

// Replaces a journal's name with Résultats.txt in the same folder, so that etiquettes names it
// after the folder: Ana/Réponses.sqlite gives Ana. One label comes back per input, in the same
// order.
std::vector<std::string> etiquettesReponses(const std::vector<fs::path>& fichiers) {
  std::vector<fs::path> commeResultats;
  for (const auto& f : fichiers)
    commeResultats.push_back(f.filename() == fs::path(nomJournal) ? f.parent_path() / "Résultats.txt" : f);
  return etiquettes(commeResultats);
}

namespace {
// unique_ptr does not call this for a null pointer, so a failed fopen is never closed.
struct Fermeture {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The view points into SQLite's own memory and lasts only until the next step, so it must be
// copied into the row before then. The text is fetched before its byte count, since fetching it
// may convert the value. NULL gives an empty view.
std::string_view colonne(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p == nullptr ? std::string_view() : std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

std::string libelle(sqlite3_stmt* s, int i, bool estNiveau) {
  const int n = sqlite3_column_int(s, i);
  // Only numbers in these ranges are looked up; others are exported as stored, so level 3 comes
  // out as 3.
  if (estNiveau ? (n >= 1 && n <= 2) : (n >= 1 && n <= 6))
    return std::string(estNiveau ? niveau(n).libelle : exercice(n).libelle);
  return std::string(colonne(s, i));
}
}  // namespace

int commandeCsvReponses(const fs::path& sortie, const std::vector<fs::path>& fichiers) {
  // Every input is checked, and its journal opened, before anything is written.
  std::vector<std::optional<fs::path>> journaux;
  std::vector<JournalOuvert> ouverts;
  for (const auto& f : fichiers) {
    std::error_code ec;
    if (!fs::is_regular_file(f, ec) || ::access(f.c_str(), R_OK) != 0) {
      journal("Ne peut lire le fichier " + f.string() + ". Rien n'est écrit.");
      return 2;
    }
    auto j = journalDe(f);
    if (j && !fs::exists(*j, ec)) {
      journal(f.string() + " : pas de journal des réponses (séries jouées avant cette version).");
      // Without a journal the input adds no rows but is not an error.
      j.reset();
    } else if (j && lisEnteteJournal(*j).nature == NatureJournal::vide) {
      j.reset();  // the trainer opened its journal and wrote nothing yet: no rows
    }
    JournalOuvert o;
    if (j) {
      o = ouvreJournalLecture(*j);
      if (o.erreur) {
        journal("Ne peut lire le journal " + j->string() + " : " + *o.erreur + ". Rien n'est écrit.");
        return 2;
      }
      if (o.remarque) journal(j->string() + " : " + *o.remarque + ".");
    }
    // Pushed even when there is no journal, so that index i means the same input in journaux,
    // ouverts and noms.
    journaux.push_back(j);
    ouverts.push_back(std::move(o));
  }
  const auto noms = etiquettesReponses(fichiers);
  const std::unique_ptr<std::FILE, Fermeture> out(std::fopen(sortie.c_str(), "wb"));
  // When the file did not open, ok is false from the start: the loop is skipped and the write
  // error below is reported.
  bool ok = out != nullptr && std::fputs(enteteCsvReponses, out.get()) >= 0;
  std::string ligne;
  for (std::size_t i = 0; ok && i < journaux.size(); ++i) {
    if (!journaux[i]) continue;
    JournalOuvert& o = ouverts[i];
    // The column numbers read below, 0 to 8, follow this list, which also matches the header after
    // apprenant; change them together.
    Requete r(o.base,
              "SELECT serie, question, date, exercice, niveau, ton_demande, evenement, ton_repondu, temps_ms"
              " FROM reponse ORDER BY id");
    if (o.erreur || !r) {
      journal("Ne peut lire le journal " + journaux[i]->string() + " : " + (o.erreur ? *o.erreur : o.base.erreur()));
      return 2;
    }
    int rc;
    while (ok && (rc = sqlite3_step(r.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = r.get();
      ligne.clear();
      champ(ligne, noms[i]);
      ligne += ',';
      champ(ligne, colonne(s, 0));
      ligne += ',';
      ligne += colonne(s, 1);
      ligne += ',';
      champ(ligne, colonne(s, 2));
      ligne += ',';
      champ(ligne, libelle(s, 3, false));
      ligne += ',';
      champ(ligne, libelle(s, 4, true));
      ligne += ',';
      ligne += colonne(s, 5);
      ligne += ',';
      champ(ligne, colonne(s, 6));
      ligne += ',';
      ligne += colonne(s, 7);  // empty when NULL
      ligne += ',';
      ligne += colonne(s, 8);
      ligne += '\n';
      ok = std::fwrite(ligne.data(), 1, ligne.size(), out.get()) == ligne.size();
    }
    // A failed write also leaves the loop, with rc still SQLITE_ROW, so ok is tested first to keep
    // it from being reported as a read error.
    if (ok && rc != SQLITE_DONE) {
      journal("Ne peut lire le journal " + journaux[i]->string() + " : " + sqlite3_errmsg(o.base.get()));
      return 2;
    }
  }
  // Flushed here because buffered data may fail only when it reaches the disk, and Fermeture
  // ignores the result of fclose.
  if (ok) ok = std::fflush(out.get()) == 0 && std::ferror(out.get()) == 0;
  if (!ok) {
    journal("Ne peut écrire le fichier " + sortie.string() + " (" + std::strerror(errno) + ").");
    return 2;
  }
  return 0;
}
