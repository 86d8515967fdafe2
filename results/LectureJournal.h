#pragma once
// The reader's side of the answers journal (the companion): opened after its
// header is checked (EnteteJournal.h), so that a file that is not ours, or is
// from a later version, is never opened by SQLite at all.
//
// A trainer killed in the middle of a write (power lost, a killed session)
// leaves a hot journal beside the file: SQLite must roll it back before
// anything can be read, and a read-only connection cannot. The reader then,
// in this order:
//   - where it may write the file and its folder: opens it with write access
//     (never creating anything: no SQLITE_OPEN_CREATE) and reads, so that
//     SQLite rolls the unfinished write back; the connection is query-only,
//     so nothing else is ever changed;
//   - where it may not (a read-only share, a file of another user): copies
//     the file and its hot journal into a private temporary folder, opens the
//     copy with write access so that SQLite rolls the copy back, reads it,
//     and removes the folder when the journal is closed.
// Either way every committed event reads back, the file as the trainer left
// it in the second case, and JournalOuvert::remarque says what was done.
#include <filesystem>

#include "SchemaJournal.h"

JournalOuvert ouvreJournalLecture(const std::filesystem::path& chemin, int attenteMs = 1000);

// The hot journal's path beside a journal ("…/Réponses.sqlite-journal").
std::filesystem::path journalChaud(const std::filesystem::path& chemin);
