/*
 * Waits become deadlines handed to the event pump, and messages become modal boxes that hold the
 * caller until they are dismissed.
 */
#include "SystemeQt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <utility>

#include "AttenteQt.h"

namespace {
void boite(QMessageBox::Icon icone, const std::string& texte) {
  QMessageBox b(icone, QGuiApplication::applicationDisplayName(), QString::fromStdString(texte),
                QMessageBox::Ok);
  // Without this Qt guesses the format, and a message containing tags could be rendered as rich
  // text.
  b.setTextFormat(Qt::PlainText);
  b.exec();
}
}  // namespace

SystemeQt::SystemeQt(std::function<bool()> fenetreFermee, std::function<void()> avantBoite)
    : fenetreFermee_(std::move(fenetreFermee)), avantBoite_(std::move(avantBoite)) {}

void SystemeQt::dormir(int ms) {
  // Zero or a negative duration returns at once, with no event pumped.
  if (ms > 0) dortEnPompant(monotone() + std::chrono::milliseconds(ms));
}

void SystemeQt::dormirJusqua(std::chrono::nanoseconds echeance) { dortEnPompant(echeance); }

void SystemeQt::traiteMessages() { pauseEntreAccords({}, fenetreFermee_); }

void SystemeQt::messageSimple(const std::string& texte) {
  // Tested first because calling an empty std::function throws.
  if (avantBoite_) avantBoite_();
  boite(QMessageBox::NoIcon, texte);
}

void SystemeQt::boiteErreur(const std::string& texte) {
  if (avantBoite_) avantBoite_();
  boite(QMessageBox::Critical, texte);
}
