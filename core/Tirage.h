#pragma once
// The program's random draw: a 32-bit linear congruential generator that is
// reseeded from the UTC time of day, in milliseconds, right before it draws.
// Several draws within one millisecond of the clock therefore give the same
// value; the shuffle of the key order relies on that clock moving on.
#include <cstdint>

class Systeme;

// The generator's state, one for the whole program.
extern std::uint32_t graineAleatoire;

// Seeds the generator from the UTC time of day:
// ((hour * 60 + minute) * 60 + second) * 1000 + millisecond.
void reseme(Systeme& s);

// A draw below n (n > 0) from the current seed, without reseeding:
// seed := seed * 134775813 + 1 (mod 2^32), result = high 32 bits of seed * n.
std::int32_t tire(std::int32_t n);

// Reseeds from the clock, then draws once below n.
std::int32_t hasard(Systeme& s, std::int32_t n);
