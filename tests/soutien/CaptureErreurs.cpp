/*
 * Points descriptor 2 at a temporary file and reads that file back by path, flushing stderr first
 * so buffered text lands on the right side.
 */
#include "CaptureErreurs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

CaptureErreurs::CaptureErreurs() {
  char modele[] = "/tmp/tonalites-stderr-XXXXXX";
  fd_ = mkstemp(modele);
  chemin_ = modele;
  std::fflush(stderr);
  // Keeps the original stderr open, since dup2 closes the old descriptor 2.
  avant_ = dup(STDERR_FILENO);
  if (fd_ >= 0) dup2(fd_, STDERR_FILENO);
}

CaptureErreurs::~CaptureErreurs() {
  std::fflush(stderr);
  if (avant_ >= 0) {
    dup2(avant_, STDERR_FILENO);
    close(avant_);
  }
  if (fd_ >= 0) close(fd_);
  unlink(chemin_.c_str());
}

std::string CaptureErreurs::texte() const {
  std::fflush(stderr);
  std::ifstream f(chemin_);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> CaptureErreurs::lignes() const {
  std::vector<std::string> l;
  std::istringstream s(texte());
  for (std::string x; std::getline(s, x);) l.push_back(x);
  return l;
}
