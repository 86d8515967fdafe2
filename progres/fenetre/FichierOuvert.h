#pragma once
// A results file the window shows: where it is, the learner's label, and
// what it read the last time.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "FichierResultats.h"

struct FichierOuvert {
  std::filesystem::path chemin;
  std::string etiquette;
  std::optional<OrdreDate> ordreImpose;  // the user's choice; automatic when empty
  std::size_t couleur = 0;               // the learner's colour, kept while the file is open
  FichierLu lu;
  // What the file was when read: a change of any of these reads it again.
  // The answers journals are followed the same way.
  struct Signature {
    ino_t inode = 0;
    off_t taille = -1;
    std::int64_t modifieNs = 0;
    bool operator==(const Signature&) const = default;
  } signature;
};

FichierOuvert::Signature signatureDe(const std::filesystem::path& chemin);
