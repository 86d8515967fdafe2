#pragma once
// The charts' legend: every group with its colour and full name. A click,
// Space or Enter on a group asks to pick it out (again: all alike); Escape
// asks for all alike. The groups not picked out are drawn grey.
#include <QListWidget>
#include <optional>
#include <vector>

#include "Courbes.h"

class Legende : public QListWidget {
  Q_OBJECT
 public:
  explicit Legende(QWidget* parent = nullptr);

  void remplit(const std::vector<GroupeCourbe>& groupes, std::optional<std::size_t> misEnAvant);

 signals:
  void basculeGroupe(std::size_t groupe);  // clicked, Space or Enter
  void egalite();                          // Escape

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};
