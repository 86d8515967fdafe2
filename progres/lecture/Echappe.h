#pragma once
// Text from a file, made safe to show on a terminal or in a list: control
// characters (C0, DEL, C1: escape sequences, bells, NULs, line ends) and bytes
// that are not UTF-8 are written as escapes (\x1B, \u009B), a backslash as
// \\; every other character of the UTF-8 text is kept as it is.
#include <string>
#include <string_view>

std::string echappe(std::string_view texte);
