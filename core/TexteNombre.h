#pragma once
// The one way a floating-point value becomes text: general notation with at
// most 15 significant digits and the regional decimal separator, cut to its
// first n characters without rounding.
#include <cstddef>
#include <cstdint>
#include <string>

std::string texteNombre(double v, std::size_t n, const std::string& separateur);

// A count in plain decimal: no grouping, whatever the process locale.
std::string texteEntier(std::int64_t v);
