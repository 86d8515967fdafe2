#pragma once
// The label a results file is shown under: the learner it belongs to.
#include <filesystem>
#include <string>
#include <vector>

// The file's name without its extension; for a file named like the
// trainer's own (Résultats.txt), the nearest folder above it that is not
// the trainer's folder (Solfegarium): a class kept as one folder per learner
// reads as the learners' names. The same label twice gets " (2)", " (3)"…
std::vector<std::string> etiquettes(const std::vector<std::filesystem::path>& fichiers);
