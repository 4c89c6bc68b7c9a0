/*
 * Runs an analysis module on a worker thread, or logs that none is available. The interface
 * pointer starts at the built-in section module, which the unique_ptr owns, and may be pointed at
 * another module, which the destructor deletes.
 */
#include "document/analysisthread.h"

#include "document/analysisinterface.h"
#include "entities/sectionproperties.h"

analysisThread::analysisThread(QObject *parent)
    : QThread(parent), sectionModule(std::make_unique<sectionPropertyModule>()) {
  analysisInterface = sectionModule.get();
}

analysisThread::~analysisThread() {
  if (isRunning()) {
    // The request only sets a flag; wait() then blocks until run() returns, so the module is not
    // deleted while still in use.
    requestInterruption();
    wait();
  }
  // The built-in module is freed by its unique_ptr; deleting it here too would free it twice.
  if (analysisInterface != sectionModule.get())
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
analysis_interface *analysisThread::analysisModule() const {
  return analysisInterface && analysisInterface->offersAnalysis() ? analysisInterface : nullptr;
}

void analysisThread::run() {
  if (analysis_interface *module = analysisModule())
    module->runAnalysis(-3);
  else
    emit signal_log(notAvailableMessage());
}

#include "moc_analysisthread.cpp"
