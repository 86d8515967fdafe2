#pragma once
// `tonalites-progres --csv SORTIE.csv FICHIER…`: the series of the files as
// CSV, without any window. A file that cannot be read writes nothing and
// returns 2; skipped lines are told on stderr and the export goes on (0).
#include <filesystem>
#include <vector>

#include "FichierResultats.h"

int commandeCsv(const std::filesystem::path& sortie, const std::vector<std::filesystem::path>& fichiers,
                const OptionsLecture& options);
