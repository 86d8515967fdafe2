#pragma once
// Text in the results file's character set, Windows-1252.
#include <string>
#include <string_view>

// UTF-8 to Windows-1252 bytes. A character the code page lacks, and any
// malformed UTF-8 sequence, becomes "?".
std::string versWindows1252(std::string_view utf8);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// become U+FFFD.
std::string depuisWindows1252(std::string_view octets);
// The same, appended to utf8.
void ajouteDepuisWindows1252(std::string_view octets, std::string& utf8);

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate).
bool estUtf8(std::string_view octets);
