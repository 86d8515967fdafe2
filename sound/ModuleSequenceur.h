#pragma once
// The external sequencer port's module: what the program and the module agree
// on. The port is reached through RtMidi with the ALSA API, and RtMidi brings
// ALSA's sequencer, JACK and what JACK links; linked to the program, all of
// them were mapped and relocated before the first line of main, for an output
// tried only when the embedded synthesiser has none. So the code that calls
// them is a module of its own (PortSequenceur.cpp), linked to them, loaded by
// its full path when that output is first tried and never unloaded (the
// instrument it returns runs its code).
//
// Where it is: in the package's own library folder, found from the running
// program's location (cheminModuleSequenceur()), so that a program of the
// build tree loads the build tree's module and the installed program the
// installed one; never from the environment or the working folder.
#include <string>

#include "Bibliotheque.h"

class Instrument;

// The program's relay of the libraries' messages (RelaisBibliotheques.h),
// handed to the module: RtMidi's error callback and what the module says go
// there.
using RelaisMessages = void (*)(const char* source, const char* texte, bool grave);

// The module's one entry point, a C symbol of that name: the first output port
// that is not "Midi Through", opened, as an instrument the caller owns; null
// when there is none, and *pourquoi then says why ("absent: …", "présent,
// aucun port de sortie").
#define TONALITES_POINT_ENTREE_SEQUENCEUR tonalites_ouvre_port_sequenceur
using OuvrePortSequenceur = Instrument* (*)(RelaisMessages relais, std::string* pourquoi);

struct FonctionsSequenceur {
  OuvrePortSequenceur ouvre = nullptr;
};
using ChargementSequenceur = Chargement<FonctionsSequenceur>;
using RemplaceSequenceur = Remplace<FonctionsSequenceur>;  // for a test

// The module's file name, and its full path beside the running program.
inline constexpr const char* nomModuleSequenceur = "sequenceur-alsa.so";
std::string cheminModuleSequenceur();

// Loads the module at `chemin` and finds its entry point.
ChargementSequenceur chargeSequenceur(const char* chemin);
// The program's load of the module beside it, made on the first call, then
// kept for the process.
const ChargementSequenceur& chargementSequenceur();
