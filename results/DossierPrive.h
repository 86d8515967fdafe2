#pragma once
// A folder of this process's own under the temporary folder ($TMPDIR, or
// /tmp), mode 0700, removed with everything in it when the owner goes.
#include <filesystem>
#include <optional>
#include <string>

class DossierPrive {
 public:
  // Nothing, with errno set, when the folder cannot be made.
  static std::optional<DossierPrive> cree(const std::string& prefixe);
  ~DossierPrive();
  DossierPrive(DossierPrive&& autre) noexcept;
  DossierPrive& operator=(DossierPrive&& autre) noexcept;
  DossierPrive(const DossierPrive&) = delete;
  DossierPrive& operator=(const DossierPrive&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  explicit DossierPrive(std::filesystem::path chemin) : chemin_(std::move(chemin)) {}
  void retire();
  std::filesystem::path chemin_;  // empty once moved from
};
