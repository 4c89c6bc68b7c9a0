#include "document/analysisthread.h"

analysisThread::analysisThread(QObject *parent) : QThread(parent) {}

analysisThread::~analysisThread() {
  if (isRunning()) {
    requestInterruption();
    wait();
  }
}

// Without an analysis module there is nothing to run.
void analysisThread::run() {}
