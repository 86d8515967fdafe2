#pragma once
// What a file at the journal's path is, and the one rule that says what may
// be done with it. The facts come from the file's first 100 bytes read
// without SQLite (opening a database that is not ours could roll back its own
// journal, which writes to it), and again from SQLite inside the writer's
// transaction (another copy may have created the file in between): both go
// through regleEntete. A SQLite file stores, big-endian, the schema version
// (user_version) at byte 60 and the application id at 68.
//
// The rule: nothing at the path, or an empty file, becomes the journal. A
// SQLite file is ours only when it carries our application id and a version
// from 1 to this program's: at this version it is written and read, at an
// older one it is read and migrated when written. Every other file is never
// written: a later version of ours, our id with version 0 (no version of the
// program writes that: the id and the version are set in the transaction that
// creates the table), and any SQLite file without our id, a bare one with id
// 0, version 0 and no table included (whoever made it may be about to fill
// it).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// "Tonr" in ASCII: the file is a journal of this program.
constexpr std::uint32_t idApplicationJournal = 0x546F6E72;
// The schema this program writes (SchemaJournal.cpp holds its history).
constexpr std::uint32_t versionJournal = 1;

enum class NatureJournal {
  absent,    // nothing at the path: the journal is created there
  vide,      // an empty file: it becomes the journal
  courant,   // our journal at this program's version
  ancien,    // our journal at an older version: read, and migrated when written
  futur,     // our journal from a later version: never changed
  etranger,  // something else (another database, text, a folder…): never changed
  illisible, // cannot be read (permissions): told as such
};

struct EnteteJournal {
  NatureJournal nature = NatureJournal::absent;
  std::uint32_t version = 0;
  std::string raison;  // for etranger, futur and illisible: why, in French
};

// What is known of a file that exists and could be read.
struct FaitsJournal {
  std::uint64_t taille = 0;  // bytes (or pages: only zero matters)
  bool sqlite = false;       // a SQLite header
  std::uint32_t version = 0, id = 0;
};

// The rule, for the program at version `courante` (versionJournal but in tests).
EnteteJournal regleEntete(const FaitsJournal& f, std::uint32_t courante = versionJournal);

// Whether the writer may write to a file of this nature (after migrating an older one).
bool accepteEcriture(NatureJournal n);
// Whether the reader may read it (an empty or absent file reads as no events).
bool accepteLecture(NatureJournal n);

EnteteJournal lisEnteteJournal(const std::filesystem::path& chemin);
// The same on the bytes themselves (the whole file or at least its first 100 bytes).
EnteteJournal natureDesOctets(std::string_view debut, std::uint64_t taille);

// Whether these bytes open a SQLite database: the companion tells a journal
// given on its command line from a results file this way.
bool debutSQLite(std::string_view debut);
