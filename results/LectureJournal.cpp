#include "LectureJournal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "EnteteJournal.h"

namespace fs = std::filesystem;

namespace {
constexpr int drapeauxLecture = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
// Write access for SQLite's rollback only: never SQLITE_OPEN_CREATE.
constexpr int drapeauxReprise = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// Opens and starts one read, which is when SQLite looks for a hot journal
// (and, with write access, rolls it back). SQLite's result code.
int ouvreEtLit(BaseSQLite& base, const fs::path& chemin, int drapeaux, int attenteMs) {
  if (!base.ouvre(chemin, drapeaux)) return SQLITE_CANTOPEN;
  sqlite3_busy_timeout(base.get(), attenteMs);
  sqlite3_extended_result_codes(base.get(), 1);
  if ((drapeaux & SQLITE_OPEN_READWRITE) != 0 && !base.execute("PRAGMA query_only = 1"))
    return sqlite3_extended_errcode(base.get());
  if (!base.valeur("PRAGMA schema_version")) return sqlite3_extended_errcode(base.get());
  return SQLITE_OK;
}

bool peutEcrire(const fs::path& chemin) {
  const fs::path dossier = chemin.has_parent_path() ? chemin.parent_path() : fs::path(".");
  // SQLite writes the file back and deletes the hot journal from the folder.
  return ::access(chemin.c_str(), W_OK) == 0 && ::access(dossier.c_str(), W_OK) == 0;
}

// The file and its hot journal copied into a private folder, the copy open
// with write access and rolled back. Empty when it worked, else why not.
std::optional<std::string> litSurCopie(JournalOuvert& j, const fs::path& chemin, int attenteMs) {
  auto dossier = DossierPrive::cree("tonalites-journal");
  if (!dossier) return std::string("copie privée impossible : ") + std::strerror(errno);
  const fs::path copie = dossier->chemin() / chemin.filename();
  std::error_code ec;
  for (const auto& [de, vers] : {std::pair{chemin, copie}, std::pair{journalChaud(chemin), journalChaud(copie)}}) {
    fs::copy_file(de, vers, ec);
    // A read-only original gives a read-only copy: SQLite must write this one.
    if (!ec) fs::permissions(vers, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (ec) return "copie privée impossible : " + ec.message();
  }
  j.base = BaseSQLite();
  j.copie = std::move(dossier);
  if (ouvreEtLit(j.base, copie, drapeauxReprise, attenteMs) != SQLITE_OK) return j.base.erreur();
  return std::nullopt;
}
}  // namespace

fs::path journalChaud(const fs::path& chemin) {
  fs::path p = chemin;
  p += "-journal";
  return p;
}

JournalOuvert ouvreJournalLecture(const fs::path& chemin, int attenteMs) {
  JournalOuvert j;
  const EnteteJournal e = lisEnteteJournal(chemin);
  if (e.nature == NatureJournal::absent) {
    j.erreur = "pas de journal des réponses";
    return j;
  }
  if (e.nature == NatureJournal::vide) {
    j.erreur = "journal des réponses vide";
    return j;
  }
  if (!accepteLecture(e.nature)) {
    j.erreur = e.raison;
    return j;
  }
  const int rc = ouvreEtLit(j.base, chemin, drapeauxLecture, attenteMs);
  if (rc == SQLITE_OK) return j;
  if (rc != SQLITE_READONLY_ROLLBACK) {
    j.erreur = j.base.erreur();
    j.base = BaseSQLite();
    return j;
  }
  const std::string interrompue = "le programme a été arrêté au milieu d'une écriture";
  // The header again, just before any write access: the file may have been replaced meanwhile.
  if (peutEcrire(chemin) && accepteLecture(lisEnteteJournal(chemin).nature)) {
    j.base = BaseSQLite();
    if (ouvreEtLit(j.base, chemin, drapeauxReprise, attenteMs) == SQLITE_OK) {
      j.remarque = interrompue + " ; SQLite a annulé cette écriture inachevée dans le fichier, aucun événement "
                                 "enregistré n'est perdu";
      return j;
    }
  }
  if (auto echec = litSurCopie(j, chemin, attenteMs)) {
    j.base = BaseSQLite();
    j.copie.reset();
    j.erreur = interrompue + ", et le journal ne peut être remis en état (" + *echec + ")";
    return j;
  }
  j.remarque = interrompue + " ; le fichier ne pouvant être écrit, il est lu sur une copie privée où SQLite a "
                             "annulé cette écriture inachevée (le fichier reste tel quel), aucun événement "
                             "enregistré n'est perdu";
  return j;
}
