/*
 * Collects, under one mutex, the step being tried, the failures so far and library messages not
 * yet tied to a failure. Failures and messages are flattened to one line on entry, so the joined
 * results contain no line breaks.
 */
#include "Diagnostic.h"

std::string uneLigne(std::string_view texte) {
  std::string s(texte);
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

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

// Reading empties the queue, so a message is attached to one failure at most.
std::string Diagnostic::messages() {
  std::lock_guard<std::mutex> l(verrou_);
  std::string s;
  for (const auto& m : enAttente_) s += (s.empty() ? "" : " / ") + m;
  enAttente_.clear();
  return s;
}

// Takes no lock itself: messages() and echec() each lock the non-recursive mutex, and holding it
// here would deadlock.
void Diagnostic::echecAvecMessages(std::string_view etape, const std::string& raison) {
  const std::string dit = messages();
  echec(etape, dit.empty() ? raison : raison + " (" + dit + ")");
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

// The other's failures are copied before this lock is taken, so the two mutexes are never held
// together.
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
