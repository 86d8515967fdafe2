/*
 * Lists the chart's groups with a colour square each and turns clicks and keys into signals. It
 * doesn't keep which group is picked out: the look changes only when remplit is called with the
 * new choice, which rebuilds every item. Row numbers double as group indices, so the items must
 * stay in the order of the vector received.
 */
#include "Legende.h"

#include <QKeyEvent>
#include <QPixmap>

#include "Graphiques.h"

Legende::Legende(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::NoSelection);
  setWordWrap(true);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setMinimumWidth(170);
  setMaximumWidth(240);
  setTabKeyNavigation(false);
  setAccessibleName("Légende");
  setAccessibleDescription(
      "Un clic ou Espace met en avant la courbe de cette ligne et grise les autres ; à nouveau, toutes à égalité.");
  connect(this, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { emit basculeGroupe(static_cast<std::size_t>(row(item))); });
}

void Legende::remplit(const std::vector<GroupeCourbe>& groupes, std::optional<std::size_t> avant) {
  const int courant = currentRow();
  clear();
  const QFont normale = font();
  QFont grasse = normale;
  grasse.setBold(true);
  for (std::size_t g = 0; g < groupes.size(); ++g) {
    QPixmap carre(14, 14);
    carre.fill(avant && g != *avant ? couleurEstompee() : groupes[g].couleur);
    auto* item = new QListWidgetItem(QIcon(carre), groupes[g].nom, this);
    item->setToolTip(groupes[g].nom + (avant == g ? " (mis en avant)" : ""));
    item->setFont(avant == g ? grasse : normale);
    if (avant && g != *avant) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  }
  // clear() has lost the current row, so it is restored for keyboard users to go on from the same
  // place, unless the list is now too short.
  if (courant >= 0 && courant < count()) setCurrentRow(courant, QItemSelectionModel::NoUpdate);
}

void Legende::keyPressEvent(QKeyEvent* e) {
  const int touche = e->key();
  // These keys stop here even when no row is current; the base class never sees them.
  if (touche == Qt::Key_Space || touche == Qt::Key_Return || touche == Qt::Key_Enter) {
    if (currentRow() >= 0) emit basculeGroupe(static_cast<std::size_t>(currentRow()));
    return;
  }
  if (touche == Qt::Key_Escape) {
    emit egalite();
    return;
  }
  QListWidget::keyPressEvent(e);
}
