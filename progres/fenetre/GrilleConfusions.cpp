#include "GrilleConfusions.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
constexpr int marge = 3;  // each side of a cell's text, in pixels

// The right answers, on the diagonal, in bold.
class DelegueGrille : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() == index.column()) option->font.setBold(true);
  }
};
}  // namespace

GrilleConfusions::GrilleConfusions(QWidget* parent) : QTableView(parent) {
  setItemDelegate(new DelegueGrille(this));
  QFont petite = font();
  petite.setPointSizeF(petite.pointSizeF() * 0.85);
  setFont(petite);
  horizontalHeader()->setFont(petite);
  verticalHeader()->setFont(petite);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // A heading in bold for the current cell would be wider than measured.
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setHighlightSections(false);
  horizontalHeader()->setTextElideMode(Qt::ElideNone);
  setTextElideMode(Qt::ElideNone);
  setWordWrap(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
}

void GrilleConfusions::ajuste() {
  if (model() == nullptr) return;
  // The cells measured in bold, as the diagonal is.
  QFont grasse = font();
  grasse.setBold(true);
  const QFontMetrics fm(grasse), fe(horizontalHeader()->font());
  int largeur = 0;
  for (int c = 0; c < model()->columnCount(); ++c) {
    largeur = std::max(largeur, fe.horizontalAdvance(model()->headerData(c, Qt::Horizontal).toString()));
    for (int l = 0; l < model()->rowCount(); ++l)
      largeur = std::max(largeur, fm.horizontalAdvance(model()->index(l, c).data().toString()));
  }
  // "100" is the widest share; counts may be wider.
  largeur = std::max(largeur, fm.horizontalAdvance("100")) + 2 * marge;
  horizontalHeader()->setMinimumSectionSize(largeur);
  horizontalHeader()->setDefaultSectionSize(largeur);
  const int hauteur = fm.height() + 2;
  verticalHeader()->setMinimumSectionSize(hauteur);
  verticalHeader()->setDefaultSectionSize(hauteur);
  updateGeometry();
}

QSize GrilleConfusions::minimumSizeHint() const {
  if (model() == nullptr) return QTableView::minimumSizeHint();
  const int cadre = 2 * frameWidth();
  return {verticalHeader()->sizeHint().width() + model()->columnCount() * horizontalHeader()->minimumSectionSize() + cadre,
          horizontalHeader()->sizeHint().height() + model()->rowCount() * verticalHeader()->minimumSectionSize() + cadre};
}

QSize GrilleConfusions::sizeHint() const { return minimumSizeHint(); }
