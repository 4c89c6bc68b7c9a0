#include "document/analysisthread.h"

#include "document/analysisinterface.h"

analysisThread::analysisThread(QObject *parent) : QThread(parent) {}

analysisThread::~analysisThread() {
  if (isRunning()) {
    requestInterruption();
    wait();
  }
  delete analysisInterface;
  analysisInterface = nullptr;
}

QString analysisThread::notAvailableMessage() {
  return QStringLiteral(
      "<p style='color:red; font-weight:bold;'>This version of ORMO cannot perform analysis.</p>");
}

void analysisThread::slot_log(QString html) {
  emit signal_log(html);
}

void analysisThread::slot_setSecondOrder(bool on) {
  secondOrder = on;
}
void analysisThread::slot_setNaturalModes(bool on) {
  naturalModes = on;
}
void analysisThread::slot_setForcing(bool on) {
  forcing = on;
}
void analysisThread::slot_setFootfall(bool on) {
  footfall = on;
}

// A module runs the analysis; only without one is it said that this
// version cannot analyse.
void analysisThread::run() {
  if (analysisInterface)
    analysisInterface->runAnalysis(-3);
  else
    emit signal_log(notAvailableMessage());
}

#include "moc_analysisthread.cpp"
