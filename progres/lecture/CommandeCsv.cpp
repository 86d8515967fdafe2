/*
 * Turns results files into one CSV. Every input is read before the output is opened, so an
 * unreadable one stops the command with the existing output untouched. Labels, read results and
 * paths then go by the same index into the export.
 */
#include "CommandeCsv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Echappe.h"
#include "Etiquette.h"
#include "ExportCsv.h"
#include "Journal.h"
#include "TexteNombre.h"

namespace {
bool ecrit(const std::filesystem::path& chemin, const std::string& texte) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  std::string_view reste = texte;
  bool ok = true;
  while (ok && !reste.empty()) {
    // A write may take only part of the text, so the loop goes on with what remains. A return of 0
    // counts as failure, which keeps the loop from spinning.
    const ssize_t n = ::write(fd, reste.data(), reste.size());
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) reste.remove_prefix(static_cast<std::size_t>(n));
  }
  // Closing comes first in the test so that the descriptor is released even after a failed write.
  return ::close(fd) == 0 && ok;
}
}  // namespace

int commandeCsv(const std::filesystem::path& sortie, const std::vector<std::filesystem::path>& fichiers,
                const OptionsLecture& options) {
  std::vector<FichierLu> lus;
  for (const auto& f : fichiers) {
    lus.push_back(litFichier(f, options));
    if (lus.back().erreur) {
      journal(*lus.back().erreur + " Rien n'est écrit.");
      return 2;
    }
  }
  const auto noms = etiquettes(fichiers);
  std::vector<SeriesApprenant> apprenants;
  for (std::size_t i = 0; i < lus.size(); ++i) {
    apprenants.push_back({noms[i], lus[i].series});
    for (const auto& l : lus[i].ignorees)
      journal(echappe(fichiers[i].string()) + ":" + texteEntier(static_cast<std::int64_t>(l.numero)) +
              ": ligne ignorée (" + l.raison + ") : " + l.texte);  // the text comes escaped
  }
  if (!ecrit(sortie, exportCsv(apprenants))) {
    journal("Ne peut écrire le fichier " + echappe(sortie.string()) + " (" + std::strerror(errno) + ").");
    return 2;
  }
  return 0;
}
