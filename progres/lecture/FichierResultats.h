#pragma once
// A results file read back: its series, the lines that did not read, and the
// order of the day, month and year its dates were taken in. The file is only
// ever opened for reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DateLue.h"

struct SerieLue {
  std::size_t ligne = 0;  // line number in the file, from 1 (the header is line 1)
  DateHeure quand;
  std::int32_t exercice = 0, niveau = 0;
  std::int64_t questions = 0, justes = 0, fausses = 0, abandons = 0;
  std::optional<double> rapidite;  // mean reflection time, seconds; none when written negative
  std::optional<double> note;  // none for "Pas de notation"
};

struct LigneIgnoree {
  std::size_t numero = 0;
  std::string texte;   // in UTF-8, control characters escaped, cut when very long
  std::string raison;  // why it was skipped, in French
};

// When several orders read as many lines, the first of these that is among
// them decides: dates written the day-first way (dots, or hyphens with the
// year last), then the order of ordreMachine, then that of ordreRegion, then
// day first.
struct OptionsLecture {
  int anneeCourante = 2026;  // places two-digit years; the latest plausible year is the next one
  std::optional<OrdreDate> ordreMachine;  // of the dates the trainer writes on this machine
  std::optional<OrdreDate> ordreRegion;   // of the user's regional formats as named by the environment
  std::optional<OrdreDate> ordreImpose;   // the user's choice for this file
};

struct FichierLu {
  std::optional<std::string> erreur;  // the file could not be read at all
  bool vide = false;                  // no line but perhaps the header
  std::vector<SerieLue> series;       // in the order of the file
  std::vector<LigneIgnoree> ignorees;
  OrdreDate ordre = OrdreDate::jourMoisAnnee;  // the order the dates were read in
  bool ordreImpose = false;
  std::array<std::size_t, 3> lisiblesParOrdre{};  // lines read in sequence under each order of ordresDate
  std::size_t heuresIncertaines = 0;  // series whose morning or afternoon is unknown
};

// Reads the bytes of a results file.
FichierLu litOctets(std::string_view octets, const OptionsLecture& options);

// Reads the file at chemin: a missing file, a folder, a device, an unreadable
// or a binary file gives erreur and nothing else.
FichierLu litFichier(const std::filesystem::path& chemin, const OptionsLecture& options);

class Systeme;
// The options of the user running the program: this year, the order of the
// dates the trainer writes here (the C library's short date format) and the
// order of the regional formats the environment names, read by the caller
// (the window toolkit knows them without compiled C-library locales).
OptionsLecture optionsDuSysteme(Systeme& s, std::optional<OrdreDate> ordreRegion);
