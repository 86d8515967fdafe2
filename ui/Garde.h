#pragma once
// Runs one event handler so that an error escaping it is shown in the
// standard error box and the program goes on.
#include <functional>

void sousGarde(const std::function<void()>& gestionnaire);
