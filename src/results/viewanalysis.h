#pragma once
// The Analysis window: the analysis log, the option boxes and the Analyse
// and Stop buttons, standing ready for an analysis module. Its signals and
// slots pair by name with the document's analysis signals and slots; the
// opener connects them.

#include "views/inputwidgets.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
class document;

class viewAnalysis : public QWidget {
  Q_OBJECT
public:
  viewAnalysis(::document *doc, QWidget *parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewAnalysis() override;

  ::document *doc = nullptr;
  logWindowWidget *logPane = nullptr;
  QString logText;
  QCheckBox *naturalModesBox = nullptr;
  QCheckBox *forcedDynamicBox = nullptr;
  QCheckBox *footfallBox = nullptr;
  QCheckBox *autoAnalyseBox = nullptr;
  QPushButton *analyseButton = nullptr;
  QPushButton *stopButton = nullptr;
  bool analysisRequested = false;

signals:
  void signal_analyse();
  void signal_cancelAnalysis();

private slots:
  void slot_initiateAnalysis();

public slots:
  bool slot_autoAnalyse();
  void slot_analyse();
  void slot_cancelAnalysis();
  void slot_analysis_completed(int code);
  void slot_analysis_cleared();
  void slot_analysis_log(QString html);

protected:
  void closeEvent(QCloseEvent *event) override;
};
