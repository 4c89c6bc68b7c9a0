#pragma once
// The document's analysis worker. It owns the interface to an analysis
// module, which is null here: no module ships with the program, so a run
// only reports that analysis is not available.

#include <QThread>

class analysis_interface;

class analysisThread : public QThread {
  Q_OBJECT
public:
  explicit analysisThread(QObject *parent = nullptr);
  ~analysisThread() override;

  // Owned (deleted with the thread); null when no module is present.
  analysis_interface *analysisInterface = nullptr;
  bool secondOrder = false;
  bool naturalModes = false;
  bool forcing = false;
  bool footfall = false;

  static QString notAvailableMessage();

signals:
  void signal_log(QString html);

public slots:
  void slot_log(QString html);
  void slot_setSecondOrder(bool on);
  void slot_setNaturalModes(bool on);
  void slot_setForcing(bool on);
  void slot_setFootfall(bool on);

protected:
  void run() override;
};
