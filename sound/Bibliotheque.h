#pragma once
// A sound library loaded by name when first needed rather than linked to the
// program: what its table of functions holds besides the functions (the
// library's handle, why it could not serve), and the two steps every table
// takes (the library opened, each function looked up). The table's own file
// (FonctionsFluide.h, FonctionsPulse.h) names the functions and keeps the
// program's load.
#include <atomic>
#include <memory>
#include <string>

struct Bibliotheque {
  std::shared_ptr<void> poignee;  // the library, closed when the last copy goes
  std::string pourquoi;           // in French, naming the library; empty when it serves
  explicit operator bool() const { return pourquoi.empty(); }
};

// Opens the library `nom` (bound lazily, as the libraries linked to the
// program are; its symbols kept to itself).
Bibliotheque ouvreBibliotheque(const char* nom);
// The address of `fonction` in b; when b did not open, null; when absent,
// null and b's pourquoi says which (b then no longer serves).
void* trouveFonction(Bibliotheque& b, const char* nom, const char* fonction);

// The outcome of one load of a table of functions: every function, or none
// and why.
template <class Fonctions>
struct Chargement : Bibliotheque {
  Fonctions f;  // complete when loaded, else all null
};

// What a test puts in place of the program's load of a table.
template <class Fonctions>
inline std::atomic<const Chargement<Fonctions>*> remplacantDe{nullptr};

// The program's load of a table, made by `charge` on the first call (the
// calls that come meanwhile wait for it), then kept for the process and never
// destroyed: a library's own threads may still run its code while the
// program's statics go. A test's replacement answers instead while it lives.
template <class Fonctions>
const Chargement<Fonctions>& chargementDuProgramme(Chargement<Fonctions> (*charge)(const char*), const char* nom) {
  if (const auto* r = remplacantDe<Fonctions>.load(std::memory_order_acquire)) return *r;
  static const Chargement<Fonctions>& programme = *new Chargement<Fonctions>(charge(nom));
  return programme;
}

// For a test: the program's load of the table is `autre` while this lives.
template <class Fonctions>
class Remplace {
 public:
  explicit Remplace(const Chargement<Fonctions>& autre) : avant_(remplacantDe<Fonctions>.exchange(&autre)) {}
  ~Remplace() { remplacantDe<Fonctions>.store(avant_); }
  Remplace(const Remplace&) = delete;
  Remplace& operator=(const Remplace&) = delete;

 private:
  const Chargement<Fonctions>* avant_;
};
