#pragma once
// What a file at the journal's path is, told from its first 100 bytes read
// without SQLite: opening a database that is not ours could roll back its
// own journal, which writes to it. A SQLite file stores, big-endian, the
// schema version (user_version) at byte 60 and the application id at 68.
#include <cstdint>
#include <filesystem>
#include <string>

// "Tonr" in ASCII: the file is a journal of this program.
constexpr std::uint32_t idApplicationJournal = 0x546F6E72;
// The schema this program writes (SchemaJournal.cpp holds its history).
constexpr std::uint32_t versionJournal = 1;

enum class NatureJournal {
  absent,    // nothing at the path: the journal is created there
  vide,      // an empty file: it becomes the journal
  courant,   // our journal at this program's version
  ancien,    // our journal at an older version: migrated when written
  futur,     // our journal from a later version: never changed
  etranger,  // something else (another database, text, a folder…): never changed
  illisible, // cannot be read (permissions): told as such
};

struct EnteteJournal {
  NatureJournal nature = NatureJournal::absent;
  std::uint32_t version = 0;
  std::string raison;  // for etranger, futur and illisible: why, in French
};

EnteteJournal lisEnteteJournal(const std::filesystem::path& chemin);
// The same on the bytes themselves (the whole file or at least its first 100 bytes).
EnteteJournal natureDesOctets(std::string_view debut, std::uint64_t taille);

// Whether these bytes open a SQLite database: the companion tells a journal
// given on its command line from a results file this way.
bool debutSQLite(std::string_view debut);
