#pragma once
// The document's analysis worker. It owns the interface to an analysis
// module. No analysis module ships with the program: the interface is the
// program's own section property generator, which offers no analysis, so a
// run only reports that analysis is not available.

#include <QThread>
#include <memory>

class analysis_interface;

class analysisThread : public QThread {
  Q_OBJECT
public:
  explicit analysisThread(QObject *parent = nullptr);
  ~analysisThread() override;

  // Owned (deleted with the thread) when it is another module; the
  // section property generator until one is attached, null for none at all.
  analysis_interface *analysisInterface = nullptr;
  // The interface when it offers an analysis, else null.
  analysis_interface *analysisModule() const;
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

private:
  std::unique_ptr<analysis_interface> sectionModule;
};
