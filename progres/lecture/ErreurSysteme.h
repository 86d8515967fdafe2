#pragma once
// The system's error numbers in French, for the messages the companion shows:
// the C library's own texts are English wherever its French locale is not
// compiled.
#include <string>

std::string texteErreurSysteme(int numero);
