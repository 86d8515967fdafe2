#pragma once
// The results file: one line appended for every ended series in which at
// least one question was asked. Windows-1252 text, CR LF after every line.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "EtatSerie.h"
#include "Systeme.h"

// ~/Solfegarium, the folder of the results file: under HOME, or else under
// the home folder of the user's account; nothing when neither is an absolute
// path (the file is then never written relative to the current folder).
std::optional<std::filesystem::path> dossierResultats();
// The same from given values: HOME's and the account's home folder (either may be null).
std::optional<std::filesystem::path> dossierResultats(const char* home, const char* dossierDuCompte);

// Appends the line of the series that ends (precondition: questions > 0) to
// dossier/Résultats.txt, creating the folder and the file (with its header
// line) when missing. Returns nothing on success, or the text of the failure
// ("Ne peut créer le fichier <path>." …) with nothing written. Another copy
// of the program appending at the same time is waited for, `attenteVerrou`
// at most. Without a folder (no home), nothing is written.
std::optional<std::string> Sauveresul(const EtatSerie& e, Systeme& s,
                                      const std::optional<std::filesystem::path>& dossier = dossierResultats(),
                                      std::chrono::milliseconds attenteVerrou = std::chrono::seconds(5));
