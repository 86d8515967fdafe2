#include "GrilleConfusions.h"

#include <QHeaderView>
#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
constexpr int marge = 3;  // each side of a cell's text, in pixels

// Each cell drawn directly: its colour, its text centred (in bold on the
// diagonal, the right answers) and the focus frame. The style's generic item
// lays out every cell's text anew (with room for an icon, a check box and
// elision) at each paint, and the table's 624 cells are all painted again
// whenever the counts change; here each text's layout is kept.
class DelegueGrille : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QStyle::State etat = option.state;
    const bool choisie = (etat & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup groupe = !(etat & QStyle::State_Enabled) ? QPalette::Disabled
                                        : (etat & QStyle::State_Active) ? QPalette::Normal
                                                                        : QPalette::Inactive;
    if (choisie)
      p->fillRect(option.rect, option.palette.brush(groupe, QPalette::Highlight));
    else if (const QVariant fond = index.data(Qt::BackgroundRole); fond.canConvert<QBrush>())
      p->fillRect(option.rect, qvariant_cast<QBrush>(fond));
    if (const QString texte = index.data(Qt::DisplayRole).toString(); !texte.isEmpty()) {
      const bool diagonale = index.row() == index.column();
      QFont police = option.font;
      police.setBold(diagonale);
      p->setFont(police);
      const QVariant encre = index.data(Qt::ForegroundRole);
      p->setPen(choisie || !encre.canConvert<QColor>()
                    ? option.palette.color(groupe, choisie ? QPalette::HighlightedText : QPalette::Text)
                    : qvariant_cast<QColor>(encre));
      const QStaticText& t = texteMisEnPage(texte, diagonale, police);
      const QSizeF taille = t.size();
      p->drawStaticText(QPointF(option.rect.x() + (option.rect.width() - taille.width()) / 2,
                                option.rect.y() + (option.rect.height() - taille.height()) / 2),
                        t);
    }
    if (etat & QStyle::State_HasFocus) {
      QStyleOptionFocusRect cadre;
      cadre.QStyleOption::operator=(option);
      cadre.rect = option.rect;
      cadre.state |= QStyle::State_KeyboardFocusChange;
      cadre.backgroundColor = option.palette.color(groupe, choisie ? QPalette::Highlight : QPalette::Window);
      const QWidget* w = option.widget;
      (w != nullptr ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &cadre, p, w);
    }
  }

 protected:
  // The size asked for is measured as the diagonal's, in bold.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() == index.column()) option->font.setBold(true);
  }

 private:
  // A text laid out once per font: counts and shares repeat from cell to cell and from paint to paint.
  const QStaticText& texteMisEnPage(const QString& texte, bool grasse, const QFont& police) const {
    auto& textes = textes_[grasse ? 1 : 0];
    if (police != polices_[grasse ? 1 : 0] || textes.size() > 4096) {
      textes.clear();
      polices_[grasse ? 1 : 0] = police;
    }
    auto it = textes.find(texte);
    if (it == textes.end()) {
      QStaticText t(texte);
      t.setTextFormat(Qt::PlainText);
      t.prepare(QTransform(), police);
      it = textes.insert(texte, t);
    }
    return *it;
  }

  mutable QHash<QString, QStaticText> textes_[2];  // in the regular font, in bold
  mutable QFont polices_[2];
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
