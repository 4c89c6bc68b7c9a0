#pragma once
// The document's analysis worker. Its interface to an analysis module is
// null here: no module ships with the program.

#include <QThread>

class analysis_interface;

class analysisThread : public QThread {
  Q_OBJECT
public:
  explicit analysisThread(QObject *parent = nullptr);
  ~analysisThread() override;

  // Not owned; null when no analysis module is present.
  analysis_interface *analysisInterface = nullptr;
  unsigned options = 0;

protected:
  void run() override;
};
