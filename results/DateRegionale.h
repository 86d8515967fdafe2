#pragma once
// The local date and time as the results file writes them: the regional
// short date, a space and the regional time with its seconds; the date alone
// at 00:00:00.
#include <string>

#include "Systeme.h"

std::string texteDateHeure(const HeureLocale& h, const FormatsRegionaux& f);

// One regional format (strftime conversions) filled in with h.
std::string formateHeureLocale(const std::string& format, const HeureLocale& h, const FormatsRegionaux& f);
