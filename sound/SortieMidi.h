#pragma once
// The MIDI output calls the player is written against: device count, open,
// one short message, close. They reach whichever instrument the list of
// Peripheriques.h chose (the embedded synthesiser, an ALSA port, the test
// recorder); with none, there is no device and every send fails quietly.
#include <chrono>
#include <cstdint>

struct SortieMidiOuverte;
using HMIDIOUT = SortieMidiOuverte*;
using MMRESULT = std::uint32_t;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;        // the device would not open
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;  // no such device
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;  // null or closed handle
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;   // only CALLBACK_NULL is known

constexpr std::uint32_t MIDI_MAPPER = 0xFFFFFFFFu;  // the default output (-1)
constexpr std::uint32_t CALLBACK_NULL = 0;

// 1 when an instrument is available, else 0.
std::uint32_t midiOutGetNumDevs();
// Opens the default output (MIDI_MAPPER or device 0) into *sortie; on failure
// *sortie is null and the result says why.
MMRESULT midiOutOpen(HMIDIOUT* sortie, std::uint32_t peripherique, std::uintptr_t rappel,
                     std::uintptr_t donnees, std::uint32_t options);
// Status byte in the lowest byte, then the two data bytes.
MMRESULT midiOutShortMsg(HMIDIOUT sortie, std::uint32_t message);
// The same, for a message due at `prevu` on systeme().monotone() (at most
// now): see Instrument::envoiePrevu.
MMRESULT midiOutShortMsgPrevu(HMIDIOUT sortie, std::uint32_t message, std::chrono::nanoseconds prevu);
MMRESULT midiOutClose(HMIDIOUT sortie);
// A fixed figure due at `debut`: MMSYSERR_NOERROR when the output took it
// whole (Instrument::joueFigure), MMSYSERR_NOTSUPPORTED when its messages
// must be sent one by one.
struct Partition;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
MMRESULT midiOutFigure(HMIDIOUT sortie, const Partition& p, std::chrono::nanoseconds debut);
// What a taken figure still has to sound stops with a short fade.
MMRESULT midiOutCoupe(HMIDIOUT sortie);

class FilSortie;
// Hands an open output's instrument to fil (FilSortie::adopte), which from
// then on runs its audio output's life, if it has one.
void confieSortie(HMIDIOUT sortie, FilSortie& fil);
