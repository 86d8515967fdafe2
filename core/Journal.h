#pragma once
// The program's one way to leave a trace on stderr: a line in UTF-8, prefixed
// with the program's name ("tonalites: …"), written with one system call so
// that lines from several threads never interleave. A desktop session keeps
// stderr in its journal, so this is where a user or a helper looks when the
// window cannot say why (a results line that could not be written, no sound).
// Not for signal handlers (it allocates).
#include <string_view>

void journal(std::string_view ligne);
