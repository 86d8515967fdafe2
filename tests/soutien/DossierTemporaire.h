#pragma once
// A fresh folder under /tmp for one test, removed with everything in it when
// the guard goes; and the one way tests write a file's exact bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

struct DossierTemporaire {
  explicit DossierTemporaire(const std::string& prefixe = "tonalites") {
    std::string modele = "/tmp/" + prefixe + "-XXXXXX";
    if (mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp: " + modele);
    chemin = modele;
  }
  ~DossierTemporaire() {
    std::error_code e;
    std::filesystem::remove_all(chemin, e);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  std::filesystem::path chemin;
};

inline void ecritOctets(const std::filesystem::path& p, const std::string& octets) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << octets;
}
