#pragma once
// The answers journal's schema, its history, and the two ways to open it:
// for writing (the trainer: created, or migrated from an older version) and
// for reading (the companion: SQLITE_OPEN_READONLY, nothing created beside
// the file). Both look at the file's header first (EnteteJournal.h) and
// never open a file that is not ours or comes from a later version.
#include <filesystem>
#include <optional>
#include <string>

#include "BaseSQLite.h"
#include "EvenementReponse.h"

// The journal's name in the results folder.
inline constexpr const char* nomJournal = "Réponses.sqlite";

struct JournalOuvert {
  BaseSQLite base;                    // open when erreur is empty
  std::optional<std::string> erreur;  // why the journal cannot be used, in French
};

// Opens (creating or migrating as needed) the journal at chemin for writing:
// rollback journal (journal_mode=DELETE), synchronous=FULL, a busy timeout
// of attenteMs for another copy's transactions (SQLite polls for the lock: a
// copy writing without a pause can hold it off for a while).
JournalOuvert ouvreJournalEcriture(const std::filesystem::path& chemin, int attenteMs = 10000);
// Opens the journal at chemin read-only. An older version reads as well as
// the current one (its rows are migrated only when the trainer writes).
JournalOuvert ouvreJournalLecture(const std::filesystem::path& chemin, int attenteMs = 1000);

// Appends one event in a transaction of its own; false with base.erreur() set.
bool ecritEvenement(BaseSQLite& base, const EvenementReponse& e);
