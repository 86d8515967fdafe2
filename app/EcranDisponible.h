#pragma once
// Whether the window can be shown at all. Without a usable display the window
// toolkit would abort the program (and tell the user to reinstall it); this
// check comes first and ends the start with one clear line instead.

// For the desktop platforms (X11, Wayland: the one chosen by "-platform" or
// QT_QPA_PLATFORM, or none chosen), whether a display answers; true for any
// other platform (offscreen…). When none answers, says so on stderr, in
// French and in English.
bool ecranDisponible(int argc, char** argv);
