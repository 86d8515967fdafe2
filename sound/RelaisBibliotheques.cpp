#include "RelaisBibliotheques.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Diagnostic.h"

namespace {
struct Relais {
  std::mutex m;
  std::vector<Diagnostic*> ecoutes;  // the latest last
  std::vector<std::string> orphelins;
};
// Never destroyed: a library's thread left behind may report after main.
Relais& relais() {
  static Relais& r = *new Relais;
  return r;
}
}  // namespace

EcouteBibliotheques::EcouteBibliotheques(Diagnostic& d) : d_(d) {
  Relais& r = relais();
  std::lock_guard<std::mutex> l(r.m);
  r.ecoutes.push_back(&d_);
}

EcouteBibliotheques::~EcouteBibliotheques() {
  // Taken under the relay's lock: once this returns, no message reaches d_.
  Relais& r = relais();
  std::lock_guard<std::mutex> l(r.m);
  const auto it = std::find(r.ecoutes.rbegin(), r.ecoutes.rend(), &d_);
  if (it != r.ecoutes.rend()) r.ecoutes.erase(std::next(it).base());
}

void messageBibliotheque(std::string_view source, std::string_view texte, bool grave) {
  const std::string ligne = uneLigne(std::string(source) + ": " + std::string(texte));
  Relais& r = relais();
  std::lock_guard<std::mutex> l(r.m);
  if (!r.ecoutes.empty()) {
    r.ecoutes.back()->message(ligne);  // a Diagnostic takes only its own lock
  } else if (grave && r.orphelins.size() < 4) {
    r.orphelins.push_back(ligne);
  }
}

std::string messagesSansEcoute() {
  Relais& r = relais();
  std::lock_guard<std::mutex> l(r.m);
  std::string s;
  for (const auto& m : r.orphelins) s += (s.empty() ? "" : " / ") + m;
  r.orphelins.clear();
  return s;
}
