#pragma once
// What a screen reader is told of the window's own kinds of widget, which Qt
// would otherwise show as unnamed fillers: a label (Etiquette) is static text
// named by its text, and a top-level plain widget (the main window) is a
// window named by its title.
void installeAccessibilite();  // once is enough; later calls do nothing
