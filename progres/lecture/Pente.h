#pragma once
// The longer run of a learner's grades: the slope of the least-squares line
// through them, in points out of 20 per month.
#include <optional>
#include <span>

#include "Courbe.h"

// Average length of a month, in seconds.
constexpr double secondesParMois = 30.436875 * 86400;
// Shorter than this, a slope per month would be a guess from a few days.
constexpr double dureeMinimalePente = 7 * 86400.0;

// Points with x in seconds (DateHeure::cle) and y a grade; gaps (NaN) are
// left out. Nothing for fewer than two grades or a span under a week.
std::optional<double> penteParMois(std::span<const PointCourbe> points);
