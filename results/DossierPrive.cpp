/*
 * Makes a uniquely named temporary folder and ties its life to one object; a move empties the
 * source's path, so only the last holder deletes the folder.
 */
#include "DossierPrive.h"

#include <cstdlib>
#include <utility>

std::optional<DossierPrive> DossierPrive::cree(const std::string& prefixe) {
  const char* tmp = std::getenv("TMPDIR");
  std::string modele = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefixe + "-XXXXXX";
  // mkdtemp replaces the X's inside modele itself, which then holds the real path.
  if (::mkdtemp(modele.data()) == nullptr) return std::nullopt;  // mkdtemp makes it 0700
  return DossierPrive(modele);
}

DossierPrive::~DossierPrive() { retire(); }

DossierPrive::DossierPrive(DossierPrive&& autre) noexcept : chemin_(std::exchange(autre.chemin_, {})) {}

DossierPrive& DossierPrive::operator=(DossierPrive&& autre) noexcept {
  if (this != &autre) {
    retire();
    chemin_ = std::exchange(autre.chemin_, {});
  }
  return *this;
}

void DossierPrive::retire() {
  if (chemin_.empty()) return;
  std::error_code ec;
  // The error_code overload reports failures without throwing, as the destructor needs.
  std::filesystem::remove_all(chemin_, ec);
  chemin_.clear();
}
