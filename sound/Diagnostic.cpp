#include "Diagnostic.h"

namespace {
thread_local Diagnostic* collecte = nullptr;
// Errors said on threads with no collection (a driver's thread), kept for the
// next line about the output; the first few only. Never destroyed: a worker
// left behind at the end may still report here after main has returned.
std::mutex& verrouOrphelins = *new std::mutex;
std::vector<std::string>& orphelins = *new std::vector<std::string>;

std::string uneLigne(std::string_view texte) {
  std::string s(texte);
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void Diagnostic::etape(std::string_view texte) {
  std::lock_guard<std::mutex> l(verrou_);
  etape_ = texte;
}

std::string Diagnostic::etapeEnCours() const {
  std::lock_guard<std::mutex> l(verrou_);
  return etape_;
}

void Diagnostic::echec(std::string_view etape, std::string_view raison) {
  std::lock_guard<std::mutex> l(verrou_);
  echecs_.push_back(uneLigne(etape) + ": " + uneLigne(raison));
}

void Diagnostic::message(std::string_view texte) {
  std::lock_guard<std::mutex> l(verrou_);
  enAttente_.push_back(uneLigne(texte));
}

std::string Diagnostic::messages() {
  std::lock_guard<std::mutex> l(verrou_);
  std::string s;
  for (const auto& m : enAttente_) s += (s.empty() ? "" : " / ") + m;
  enAttente_.clear();
  return s;
}

std::vector<std::string> Diagnostic::echecs() const {
  std::lock_guard<std::mutex> l(verrou_);
  return echecs_;
}

void Diagnostic::efface() {
  std::lock_guard<std::mutex> l(verrou_);
  etape_.clear();
  echecs_.clear();
  enAttente_.clear();
}

void Diagnostic::reprend(const Diagnostic& autre) {
  const auto e = autre.echecs();
  std::lock_guard<std::mutex> l(verrou_);
  echecs_.insert(echecs_.end(), e.begin(), e.end());
}

std::string Diagnostic::ligne() const {
  std::lock_guard<std::mutex> l(verrou_);
  std::string s;
  for (const auto& e : echecs_) s += (s.empty() ? "" : "; ") + e;
  return s;
}

CollecteDiagnostic::CollecteDiagnostic(Diagnostic& d) : avant_(collecte) { collecte = &d; }

CollecteDiagnostic::~CollecteDiagnostic() { collecte = avant_; }

Diagnostic* diagnosticEnCours() { return collecte; }

void messageBibliotheque(std::string_view source, std::string_view texte, bool grave) {
  if (collecte != nullptr) {
    collecte->message(std::string(source) + ": " + std::string(texte));
  } else if (grave) {
    std::lock_guard<std::mutex> l(verrouOrphelins);
    if (orphelins.size() < 4) orphelins.push_back(uneLigne(std::string(source) + ": " + std::string(texte)));
  }
}

std::string messagesSansCollecte() {
  std::lock_guard<std::mutex> l(verrouOrphelins);
  std::string s;
  for (const auto& m : orphelins) s += (s.empty() ? "" : " / ") + m;
  orphelins.clear();
  return s;
}
