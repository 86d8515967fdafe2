#pragma once
// The series as CSV for other programs: UTF-8, a header row, commas, fields
// quoted only when they must be, LF line ends, numbers with a full stop.
#include <span>
#include <string>

#include "Synthese.h"

std::string exportCsv(std::span<const SeriesApprenant> apprenants, const Filtre& filtre = {});

// A field as RFC 4180 writes it: in double quotes, doubled inside, when it
// holds a comma, a quote or a line end.
void champ(std::string& sortie, std::string_view texte);

// A value in the shortest plain decimal that reads back to it ("8.66", "0.00001").
std::string decimal(double v);
