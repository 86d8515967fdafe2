#pragma once
// The companion's application object: the toolkit in French, its settings,
// errors escaping an event handler shown instead of lost, the window and the
// loop.
#include <filesystem>
#include <optional>
#include <vector>

#include "DateLue.h"

class QCoreApplication;
class QTranslator;
class Systeme;

// Loads the toolkit's own French texts (its dialogs, standard buttons, file
// dialogs) from the toolkit's translations folder; the translator belongs
// to app. None when the catalogue is not installed: the toolkit's texts then
// stay in English.
QTranslator* installeTraductionsQt(QCoreApplication& app);

// The whole program with a window: the toolkit, the window with the files, the loop.
// ordreRegion: the order of the dates of the user's regional formats.
int lanceFenetreProgres(int argc, char** argv, const std::vector<std::filesystem::path>& fichiers, Systeme& s,
                        std::optional<OrdreDate> ordreRegion);
