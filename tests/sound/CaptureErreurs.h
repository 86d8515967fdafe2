#pragma once
// Everything written to stderr (file descriptor 2, so the libraries' own
// writes too) goes to a temporary file while this lives; texte() reads it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class CaptureErreurs {
 public:
  CaptureErreurs() {
    char modele[] = "/tmp/tonalites-stderr-XXXXXX";
    fd_ = mkstemp(modele);
    chemin_ = modele;
    std::fflush(stderr);
    avant_ = dup(STDERR_FILENO);
    dup2(fd_, STDERR_FILENO);
  }
  ~CaptureErreurs() {
    std::fflush(stderr);
    dup2(avant_, STDERR_FILENO);
    close(avant_);
    close(fd_);
    unlink(chemin_.c_str());
  }
  CaptureErreurs(const CaptureErreurs&) = delete;
  CaptureErreurs& operator=(const CaptureErreurs&) = delete;

  std::string texte() const {
    std::fflush(stderr);
    std::ifstream f(chemin_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::vector<std::string> lignes() const {
    std::vector<std::string> l;
    std::istringstream s(texte());
    for (std::string x; std::getline(s, x);) l.push_back(x);
    return l;
  }

 private:
  int fd_ = -1, avant_ = -1;
  std::string chemin_;
};

// Sets an environment variable for its lifetime, then puts back what was there.
class VariableEnvironnement {
 public:
  VariableEnvironnement(const char* nom, const std::string& valeur) : nom_(nom) {
    if (const char* v = std::getenv(nom)) {
      avant_ = v;
      existait_ = true;
    }
    setenv(nom, valeur.c_str(), 1);
  }
  ~VariableEnvironnement() {
    if (existait_) {
      setenv(nom_.c_str(), avant_.c_str(), 1);
    } else {
      unsetenv(nom_.c_str());
    }
  }
  VariableEnvironnement(const VariableEnvironnement&) = delete;
  VariableEnvironnement& operator=(const VariableEnvironnement&) = delete;

 private:
  std::string nom_, avant_;
  bool existait_ = false;
};
