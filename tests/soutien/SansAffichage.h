#pragma once
// Runs a program with no display at all (an export must not need one) and
// gives its exit status and what it wrote on stderr.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

struct SortieProgramme {
  int statut;  // the exit status, or -1 when it did not exit
  std::string erreurs;
};

inline SortieProgramme lanceSansAffichage(const std::string& programme, const std::vector<std::string>& arguments) {
  std::string commande = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " + programme;
  for (const auto& a : arguments) commande += " '" + a + "'";
  commande += " 2>&1 >/dev/null";
  FILE* p = popen(commande.c_str(), "r");
  if (p == nullptr) return {-1, "popen"};
  std::string erreurs;
  char tampon[512];
  for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, p)) > 0;) erreurs.append(tampon, n);
  const int statut = pclose(p);
  return {WIFEXITED(statut) ? WEXITSTATUS(statut) : -1, erreurs};
}
