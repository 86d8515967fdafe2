#pragma once
// A sound library loaded by name when first needed rather than linked to the
// program: what its table of functions holds besides the functions (the
// library's handle, why it could not serve), and the two steps every table
// takes (the library opened, each function looked up). The table's own file
// (FonctionsFluide.h, FonctionsPulse.h) names the functions and keeps the
// program's load.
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
