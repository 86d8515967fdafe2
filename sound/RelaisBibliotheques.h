#pragma once
// Where the sound libraries' own messages go. FluidSynth's log and
// libasound's error handler are set once for the process (JournauxSon.h),
// RtMidi's error callback by the sequencer port's module, handed this relay
// (ModuleSequenceur.h); all are called on whatever thread the library runs
// (its driver's, our loader's), and libasound's carries no context. So they
// all come here, to one relay:
//   - while an EcouteBibliotheques lives, to its Diagnostic (the latest one
//     when two steps overlap), so that a failed step quotes what the library
//     said about it;
//   - with none, an error is kept for the next line about the output
//     (messagesSansEcoute: a driver's thread after the server went away),
//     the first few only, and a warning is dropped.
// Safe from any thread; it outlives main, as a library's thread may still
// call it then.
#include <string>
#include <string_view>

class Diagnostic;

// Sends the libraries' messages to d while it lives. d must outlive it.
class EcouteBibliotheques {
 public:
  explicit EcouteBibliotheques(Diagnostic& d);
  ~EcouteBibliotheques();
  EcouteBibliotheques(const EcouteBibliotheques&) = delete;
  EcouteBibliotheques& operator=(const EcouteBibliotheques&) = delete;

 private:
  Diagnostic& d_;
};

// A library's message (an error when grave). Line breaks become spaces.
void messageBibliotheque(std::string_view source, std::string_view texte, bool grave);
// The errors kept while nothing listened, joined, then forgotten.
std::string messagesSansEcoute();
