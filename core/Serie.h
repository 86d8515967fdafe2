#pragma once
// The key order and the reset of a series.
#include <cstdint>

#include "EtatSerie.h"

class Systeme;

// Keys in one pass of the key order.
constexpr std::int32_t taillePasse = 24;

// Shuffles the first count slots of ordre (all 40 first set to empty) and
// sets rang to 1. Each value i = 1..count starts probing upward from a slot
// drawn at random, drawn again while it repeats the previous value's start
// slot; every draw reseeds from the clock, so the shuffle waits for the
// clock to move on between two values.
void permute(EtatSerie& e, Systeme& s, std::int32_t count);

// The state part of a reset: counters 0, no grade (21), no question waiting,
// a new key order, reflexion 0. Everything else is kept.
void initSerie(EtatSerie& e, Systeme& s);
// The same without the new key order (given by an OrdreEnFond instead).
void initCompteurs(EtatSerie& e);

// Takes the key of the next question from the order at the series' level
// into ton (keys outside armure3 used up at level 1; a new shuffle when rang
// passes 24) and returns it.
std::int32_t prendTon(EtatSerie& e, Systeme& s);
