#pragma once
// Seeds for the program's random draw (Tirage.h), found with the draw itself.
#include <cstdint>

// A seed (a UTC time of day in ms) for which the first two draws below n
// after reseeding with it are a and b. The generator's state is left as it was.
std::int64_t graineDonnant(int a, int b, std::int32_t n = 18);
