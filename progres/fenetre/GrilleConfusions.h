#pragma once
// The confusions table drawn as a heat map: every column as wide as the
// widest text it may show (its heading, a count, a share, in bold for the
// diagonal), so that nothing is cut, and all of them sharing the room left.
// The table asks for the room its 24 rows and 26 columns need.
#include <QTableView>

class GrilleConfusions : public QTableView {
  Q_OBJECT
 public:
  explicit GrilleConfusions(QWidget* parent = nullptr);

  // Sizes the columns and rows to the model's texts (call after a change).
  void ajuste();

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
};
