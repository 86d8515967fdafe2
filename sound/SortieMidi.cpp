/*
 * Each handle is a heap object owning one instrument. midiOutOpen builds it from the chosen
 * device, the sends forward to that instrument, and midiOutClose deletes both. confieSortie
 * replaces the instrument behind an open handle, so the caller keeps the same pointer.
 */
#include "SortieMidi.h"

#include <utility>

#include "FilSortie.h"
#include "Peripheriques.h"

// An open output: the instrument it feeds, released by midiOutClose.
struct SortieMidiOuverte {
  std::unique_ptr<Instrument> instrument;
};

namespace {
constexpr MMRESULT MIDIERR_NODEVICE = 68;  // no instrument to open
}

std::uint32_t midiOutGetNumDevs() { return peripheriqueChoisi() != nullptr ? 1u : 0u; }

MMRESULT midiOutOpen(HMIDIOUT* sortie, std::uint32_t peripherique, std::uintptr_t rappel, std::uintptr_t /*donnees*/,
                     std::uint32_t options) {
  if (sortie == nullptr) return MMSYSERR_INVALHANDLE;
  *sortie = nullptr;
  if (options != CALLBACK_NULL || rappel != 0) return MMSYSERR_INVALFLAG;
  // Index 0 and the mapper lead to the same device. Index 1 is refused here even when no
  // instrument exists, since that is tested afterwards.
  if (peripherique != MIDI_MAPPER && peripherique != 0) return MMSYSERR_BADDEVICEID;
  Peripherique* choisi = peripheriqueChoisi();
  if (choisi == nullptr) return MIDIERR_NODEVICE;
  std::unique_ptr<Instrument> instrument = choisi->ouvre(contexteListe());
  if (!instrument) return MMSYSERR_ERROR;
  *sortie = new SortieMidiOuverte{std::move(instrument)};
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT sortie, std::uint32_t message) {
  if (sortie == nullptr) return MMSYSERR_INVALHANDLE;
  sortie->instrument->envoie(message);
  // Says that the message was handed over, not that it sounded.
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsgPrevu(HMIDIOUT sortie, std::uint32_t message, std::chrono::nanoseconds prevu) {
  if (sortie == nullptr) return MMSYSERR_INVALHANDLE;
  sortie->instrument->envoiePrevu(message, prevu);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutFigure(HMIDIOUT sortie, const Partition& p, std::chrono::nanoseconds debut) {
  if (sortie == nullptr) return MMSYSERR_INVALHANDLE;
  return sortie->instrument->joueFigure(p, debut) ? MMSYSERR_NOERROR : MMSYSERR_NOTSUPPORTED;
}

MMRESULT midiOutCoupe(HMIDIOUT sortie) {
  if (sortie == nullptr) return MMSYSERR_INVALHANDLE;
  sortie->instrument->coupe();
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT sortie) {
  if (sortie == nullptr) return MMSYSERR_INVALHANDLE;
  // The instrument is destroyed with its handle, which must not be used again.
  delete sortie;
  return MMSYSERR_NOERROR;
}

void confieSortie(HMIDIOUT sortie, FilSortie& fil) {
  // Ownership passes to adopte, and what it returns takes the old instrument's place. The sends
  // use that pointer without testing it, so it must not be null.
  if (sortie != nullptr) sortie->instrument = fil.adopte(std::move(sortie->instrument), &ouvreRelais);
}
