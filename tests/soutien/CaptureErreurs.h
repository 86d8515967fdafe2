#pragma once
// Everything written to stderr (file descriptor 2, so the libraries' own
// writes too, and those of child processes started meanwhile) goes to a
// temporary file while the guard lives; stderr is put back after.
#include <string>
#include <vector>

class CaptureErreurs {
 public:
  CaptureErreurs();
  ~CaptureErreurs();
  CaptureErreurs(const CaptureErreurs&) = delete;
  CaptureErreurs& operator=(const CaptureErreurs&) = delete;

  std::string texte() const;                // all written so far
  std::vector<std::string> lignes() const;  // the same, one entry a line

 private:
  int fd_ = -1, avant_ = -1;
  std::string chemin_;
};
