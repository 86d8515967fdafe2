#pragma once
// The window's small dialogs: the lines of a file that did not read, and the
// keyboard shortcuts. Each deletes itself once closed.
class QDialog;
class QMainWindow;
class QWidget;
struct FichierOuvert;

// The skipped lines of the file, with their numbers; empty without a file.
QDialog* dialogueIgnorees(QWidget* parent, const FichierOuvert* fichier);
// Every shortcut of the window's menus, and the keys of its lists.
QDialog* dialogueRaccourcis(QMainWindow& fenetre);
