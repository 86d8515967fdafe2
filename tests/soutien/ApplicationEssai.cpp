/*
 * Prepares Qt's platform and message filter before building the Application, which reads the
 * platform choice as it is constructed.
 */
#include "ApplicationEssai.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

#include "Application.h"

ApplicationEssai::ApplicationEssai(int& argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says, at every menu, what it cannot do.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  app_ = std::make_unique<Application>(argc, argv);
}

ApplicationEssai::~ApplicationEssai() {
  // Done by hand because members die after the destructor's body: the filter must outlast the
  // Application.
  app_.reset();
  qInstallMessageHandler(nullptr);
}
