#pragma once
// Why there is no sound. While the output is looked for, each back end is
// handed a Diagnostic and says there which step it tried and how it failed
// ("soundfont …: No such file or directory", "sortie audio pulseaudio: …");
// the libraries it goes through (FluidSynth, ALSA, RtMidi) report into the
// same place through their log callbacks (JournauxSon.h) instead of writing
// to stderr themselves. When no output works, the steps make one stderr line.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// texte on one line: line breaks and tabs become spaces, trailing spaces go.
std::string uneLigne(std::string_view texte);

// Safe to read from another thread while it is being filled (the start reads
// the step in progress of a preparation that does not answer).
class Diagnostic {
 public:
  // The step now being tried ("synthétiseur intégré: sortie audio pulseaudio").
  void etape(std::string_view texte);
  std::string etapeEnCours() const;
  // A step failed: "what was tried: why".
  void echec(std::string_view etape, std::string_view raison);
  // A message of a library, kept until the step that caused it ends.
  void message(std::string_view texte);
  // The library messages said since the last call, joined, then forgotten.
  std::string messages();
  // A step failed, with the library messages said meanwhile: "what: why (messages)".
  void echecAvecMessages(std::string_view etape, const std::string& raison);
  // Forgets the library messages of a step that went well.
  void oublieMessages() { messages(); }

  std::vector<std::string> echecs() const;
  // Every failed step, in order, on one line: "a: x; b: y".
  std::string ligne() const;
  void efface();
  // Adds the failed steps of another (a search made on another thread).
  void reprend(const Diagnostic& autre);

 private:
  mutable std::mutex verrou_;
  std::string etape_;
  std::vector<std::string> echecs_;
  std::vector<std::string> enAttente_;
};
