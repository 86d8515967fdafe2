#pragma once
// The answers journal's schema, its history, and the writer's side: the
// journal opened for writing (created, or migrated from an older version)
// after its header is checked (EnteteJournal.h), and its one INSERT. The
// reader's side is LectureJournal.h.
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "BaseSQLite.h"
#include "DossierPrive.h"
#include "EvenementReponse.h"

// The journal's name in the results folder.
inline constexpr const char* nomJournal = "Réponses.sqlite";

struct JournalOuvert {
  // A private copy the connection reads (the reader, when the file has a hot
  // journal and cannot be written); declared first, so removed after the connection closes.
  std::optional<DossierPrive> copie;
  BaseSQLite base;                      // open when erreur is empty
  std::optional<std::string> erreur;    // why the journal cannot be used, in French
  std::optional<std::string> remarque;  // what was done to read it (a hot journal), in French
};

// Opens (creating or migrating as needed) the journal at chemin for writing:
// rollback journal (journal_mode=DELETE), synchronous=FULL, a busy timeout
// of attenteMs for another copy's transactions (SQLite polls for the lock: a
// copy writing without a pause can hold it off for a while).
JournalOuvert ouvreJournalEcriture(const std::filesystem::path& chemin, int attenteMs = 10000);

// The journal's INSERT, prepared once for a connection and bound for each event.
class InsertionJournal {
 public:
  explicit InsertionJournal(BaseSQLite& base);
  explicit operator bool() const { return static_cast<bool>(requete_); }
  // Appends one event in the transaction under way (or in one of its own); false with base.erreur() set.
  bool ecrit(const EvenementReponse& e);
  // Appends the events in one transaction (BEGIN IMMEDIATE … COMMIT): all or none.
  bool ecritLot(std::span<const EvenementReponse> lot);

 private:
  BaseSQLite& base_;
  Requete requete_;
};

// Appends one event in a transaction of its own; false with base.erreur() set.
bool ecritEvenement(BaseSQLite& base, const EvenementReponse& e);
