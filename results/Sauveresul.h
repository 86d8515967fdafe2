#pragma once
// The results file: one line appended for every ended series in which at
// least one question was asked. Windows-1252 text, CR LF after every line.
#include <filesystem>
#include <optional>
#include <string>

#include "EtatSerie.h"
#include "Systeme.h"

// ~/Solfegarium, the folder of the results file.
std::filesystem::path dossierResultats();

// Appends the line of the series that ends (precondition: questions > 0) to
// dossier/Résultats.txt, creating the folder and the file (with its header
// line) when missing. Returns nothing on success, or the text of the failure
// ("Ne peut créer le fichier <path>." …) with nothing written.
std::optional<std::string> Sauveresul(const EtatSerie& e, Systeme& s,
                                      const std::filesystem::path& dossier = dossierResultats());
