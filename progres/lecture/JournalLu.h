#pragma once
// The answers journal as the companion reads it (LectureJournal.h: after its
// header is checked; a journal left by a killed trainer is rolled back first),
// every event kept in a compact row. The functions share nothing between
// calls: any thread may call them, each on journals of its own.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "DateLue.h"
#include "EvenementReponse.h"
#include "PagesLarges.h"

// 24 bytes: a journal of a million events is read and kept whole.
struct ReponseLue {
  std::int64_t date = 0;         // the event's local date-time, as DateHeure::cle
  std::int32_t serie = 0;        // index in JournalLu::series
  std::int32_t tempsMs = -1;     // since the question began to wait; -1 when none
  std::int16_t question = 0;
  std::int16_t decalage = 0;     // the event's UTC offset, minutes
  std::int8_t demande = 0;       // 1..24
  std::int8_t repondu = 0;       // 1..24, 0 when none
  GenreEvenement genre = GenreEvenement::question;
  std::uint8_t exercice : 4 = 0;  // 1..6
  std::uint8_t niveau : 4 = 0;    // 1..2
};
static_assert(sizeof(ReponseLue) == 24);

// A journal's rows: filled once, tens of megabytes for a large journal.
using LignesJournal = std::vector<ReponseLue, AllocateurPagesLarges<ReponseLue>>;

struct JournalLu {
  std::optional<std::string> erreur;  // cannot be read: why, in French
  std::optional<std::string> remarque;  // read after a write left unfinished: what was done, in French
  bool absent = false;                // no journal at all (a results file played before this version)
  std::vector<std::string> series;    // each series' start as stored
  LignesJournal reponses;             // in the order they were written
  std::size_t ignorees = 0;           // rows whose values do not read
  std::int64_t dernierId = 0;         // the last row read: a later reading goes on from there
  std::unordered_map<std::string, std::int32_t> indicesSeries;  // series start -> index in series
};

// The journal of a file given to the companion: the file itself when it is a
// SQLite database, Réponses.sqlite beside it for a results file named
// Résultats.txt, nothing otherwise.
std::optional<std::filesystem::path> journalDe(const std::filesystem::path& fichier);

// The reading stops early when *annule turns true (looked at every few
// thousand rows): j is then left as it was and completeJournal returns false.
// `suite`, when given, is called after each part of the rows is added, with
// the journal and the rank of the part's first row, so that the rows can be
// counted while the next ones are read; after an error or a stop they are
// taken back from j.
using SuiteLecture = std::function<void(const JournalLu& j, std::size_t premiere)>;
JournalLu litJournal(const std::filesystem::path& chemin, const std::atomic<bool>* annule = nullptr,
                     const SuiteLecture& suite = {});
// Adds the rows written since j was read (the trainer only appends); an
// error leaves j as it was, with erreur set.
bool completeJournal(JournalLu& j, const std::filesystem::path& chemin, const std::atomic<bool>* annule = nullptr,
                     const SuiteLecture& suite = {});

// "2026-03-14T10:05:09+01:00" read back; nothing when it does not read.
std::optional<DateHeure> dateJournal(std::string_view texte, std::int16_t* decalage = nullptr);
// The local date-time and offset written back in the same form.
std::string texteDateJournal(std::int64_t cle, std::int16_t decalage);
