/*
 * Builds two read-only table dialogs and returns them without showing them, which is left to the
 * caller. One is filled from the skipped lines kept with an open file, the other from the window's
 * menus and a fixed list of keys. Both are filled once, when built, and do not follow later
 * changes. Their Close button leads to close(), which also deletes the dialog, so a caller must
 * not keep the plain pointer beyond that.
 */
#include "Dialogues.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "FichierOuvert.h"
#include "Formats.h"
#include "TableSynthese.h"

QDialog* dialogueIgnorees(QWidget* parent, const FichierOuvert* fichier) {
  auto* dialogue = new QDialog(parent);
  dialogue->setAttribute(Qt::WA_DeleteOnClose);
  auto* colonne = new QVBoxLayout(dialogue);
  auto* table = new QTableWidget(0, 3);
  table->setHorizontalHeaderLabels({"Ligne", "Raison", "Texte"});
  table->horizontalHeader()->setStretchLastSection(true);
  table->setTabKeyNavigation(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setAccessibleName("Lignes ignorées");
  // A null fichier leaves the table with its headers and no row, and the dialog without a title.
  if (fichier != nullptr) {
    const auto& f = *fichier;
    dialogue->setWindowTitle("Lignes ignorées — " + QString::fromStdString(f.etiquette));
    // The rows must exist before the cells are set: QTableWidget does not take an item placed
    // outside its range. Once set, the cells belong to the table.
    table->setRowCount(static_cast<int>(f.lu.ignorees.size()));
    for (std::size_t k = 0; k < f.lu.ignorees.size(); ++k) {
      const auto& l = f.lu.ignorees[k];
      table->setItem(static_cast<int>(k), 0, new CelluleNombre(entierLocal(static_cast<long long>(l.numero)),
                                                               static_cast<double>(l.numero)));
      table->setItem(static_cast<int>(k), 1, celluleTexte(QString::fromStdString(l.raison)));
      table->setItem(static_cast<int>(k), 2, celluleTexte(QString::fromStdString(l.texte)));
    }
  }
  // Measured after the filling, since the widths come from the cells' contents.
  table->resizeColumnsToContents();
  colonne->addWidget(table);
  auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close);
  // The Close button has the reject role, hence rejected and not accepted.
  QObject::connect(boutons, &QDialogButtonBox::rejected, dialogue, &QDialog::close);
  colonne->addWidget(boutons);
  dialogue->resize(800, 400);
  return dialogue;
}

// The menu bar must be complete before the call, and each of its entries must open a menu, as
// menu() is used without a null test. Actions without a shortcut are passed over. The & marks are
// removed from copies of the texts, so the menus keep their underlined letters.
QDialog* dialogueRaccourcis(QMainWindow& fenetre) {
  auto* dialogue = new QDialog(&fenetre);
  dialogue->setAttribute(Qt::WA_DeleteOnClose);
  dialogue->setWindowTitle("Raccourcis clavier");
  auto* colonne = new QVBoxLayout(dialogue);
  auto* table = new QTableWidget(0, 2);
  table->setHorizontalHeaderLabels({"Touches", "Action"});
  table->setTabKeyNavigation(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->setAccessibleName("Raccourcis clavier");
  const auto ajoute = [table](const QString& touches, const QString& action) {
    const int r = table->rowCount();
    table->insertRow(r);
    table->setItem(r, 0, celluleTexte(touches));
    table->setItem(r, 1, celluleTexte(action));
  };
  // The menus' own shortcuts, as they are.
  for (QAction* menu : fenetre.menuBar()->actions())
    for (QAction* a : menu->menu()->actions())
      if (!a->shortcut().isEmpty())
        ajoute(a->shortcut().toString(QKeySequence::NativeText), menu->text().remove('&') + " > " + a->text().remove('&'));
  // These keys belong to no menu action that could be read, so they are written by hand: whoever
  // changes one of these behaviours has to change its line here too.
  ajoute("Tab, Maj+Tab", "Passer d'un contrôle au suivant, au précédent");
  ajoute("Alt + lettre soulignée", "Aller au contrôle ou à l'onglet de cette lettre");
  ajoute("Ctrl+Tab, Ctrl+Maj+Tab", "Onglet suivant, précédent (dans les onglets)");
  ajoute("Flèches", "Choisir un fichier dans la liste : son apprenant est mis en avant");
  ajoute("F2, double clic", "Renommer l'apprenant choisi dans la liste des fichiers");
  ajoute("Espace, Entrée", "Dans la légende : mettre en avant cette courbe, ou toutes à égalité");
  ajoute("Échap", "Dans la légende : toutes les courbes à égalité");
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  colonne->addWidget(table);
  auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close);
  QObject::connect(boutons, &QDialogButtonBox::rejected, dialogue, &QDialog::close);
  colonne->addWidget(boutons);
  dialogue->resize(640, 420);
  return dialogue;
}
