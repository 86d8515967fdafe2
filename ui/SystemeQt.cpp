#include "SystemeQt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace {
void boite(QMessageBox::Icon icone, const std::string& texte) {
  QMessageBox b(icone, QGuiApplication::applicationDisplayName(), QString::fromStdString(texte),
                QMessageBox::Ok);
  b.setTextFormat(Qt::PlainText);
  b.exec();
}
}  // namespace

void SystemeQt::traiteMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void SystemeQt::messageSimple(const std::string& texte) { boite(QMessageBox::NoIcon, texte); }

void SystemeQt::boiteErreur(const std::string& texte) { boite(QMessageBox::Critical, texte); }
