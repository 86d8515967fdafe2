#pragma once
// The line that sums up one ended series in the results file, in UTF-8.
#include <string>

#include "EtatSerie.h"
#include "Systeme.h"

// Precondition: e.questions > 0.
std::string ligneResultat(const EtatSerie& e, const HeureLocale& maintenant, const FormatsRegionaux& f);
