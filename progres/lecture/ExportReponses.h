#pragma once
// `tonalites-progres --csv-reponses SORTIE.csv FICHIER…`: every event of the
// answers journals as CSV, one UTF-8 row each, without any window. FICHIER is
// a results file (its journal beside it) or a journal. An input that cannot
// be read writes nothing and returns 2; a results file without a journal is
// told on stderr and adds no row.
#include <filesystem>
#include <vector>

constexpr const char* enteteCsvReponses =
    "apprenant,serie,question,date,exercice,niveau,ton_demande,evenement,ton_repondu,temps_ms\n";

int commandeCsvReponses(const std::filesystem::path& sortie, const std::vector<std::filesystem::path>& fichiers);

// The learner a journal or results file belongs to, as the companion labels
// it: a journal named Réponses.sqlite reads as the Résultats.txt beside it.
std::vector<std::string> etiquettesReponses(const std::vector<std::filesystem::path>& fichiers);
