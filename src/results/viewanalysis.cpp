/*
 * Builds a window with a log pane, option boxes and two buttons, and keeps its geometry in the
 * settings between uses. The log gathers as HTML in logText, and the pane is filled again from
 * that string when an entry arrives or the analysis is cleared. No analysis runs here: a click on
 * Analyse sets a flag, and Stop emits a signal for whoever is connected.
 */
#include "results/viewanalysis.h"

#include "document/document.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>

namespace {
const char *const geometryKey = "analysis/geometry";
}

viewAnalysis::viewAnalysis(::document *owner, QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), doc(owner) {
  setWindowTitle(QStringLiteral("Analysis (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));

  logPane = new logWindowWidget(this);
  logPane->setWindowTitle(QStringLiteral("Analysis log"));
  logPane->setReadOnly(true);
  logPane->resize(480, 256);
  logPane->setToolTip(
      QStringLiteral("Reports and any warnings from the analysis will appear here"));
  // This greeting is not part of logText, so the first entry or a clear replaces it.
  logPane->setHtml(QStringLiteral("<html><p align=\"center\">Analysis log</p></html>"));
  logPane->pale = true;

  auto box = [this](const QString &text, const QString &tip) {
    auto *b = new QCheckBox(text, this);
    b->setToolTip(tip);
    return b;
  };
  naturalModesBox =
      box(QStringLiteral("Natural modes"), QStringLiteral("Determine natural oscillation modes"));
  forcedDynamicBox = box(QStringLiteral("Forced dynamic"),
                         QStringLiteral("Determine effects of time-variant forces"));
  footfallBox = box(QStringLiteral("Footfall"), QStringLiteral("Determine effects of footfall"));
  autoAnalyseBox =
      box(QStringLiteral("Auto analyse"),
          QStringLiteral("Automatically analyse after changes are made to the model."));
  autoAnalyseBox->setEnabled(false);
  autoAnalyseBox->hide();

  analyseButton = new QPushButton(QStringLiteral("Analyse"), this);
  analyseButton->setToolTip(QStringLiteral("Analyse structure"));
  connect(analyseButton, &QPushButton::clicked, this, &viewAnalysis::slot_initiateAnalysis);
  analyseButton->setEnabled(false);
  stopButton = new QPushButton(QStringLiteral("Stop"), this);
  stopButton->setToolTip(QStringLiteral("Stop a running analysis"));
  connect(stopButton, &QPushButton::clicked, this, &viewAnalysis::slot_cancelAnalysis);
  stopButton->setEnabled(false);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(logPane, 1);
  auto *options = new QHBoxLayout;
  for (QCheckBox *b : {naturalModesBox, forcedDynamicBox, footfallBox, autoAnalyseBox})
    options->addWidget(b);
  layout->addLayout(options);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(stopButton);
  buttons->addWidget(analyseButton);
  layout->addLayout(buttons);

  // QSettings without arguments finds its place from the application and organisation names, so
  // these must be set before the window is built.
  const QSettings settings;
  if (settings.contains(QLatin1String(geometryKey)))
    restoreGeometry(settings.value(QLatin1String(geometryKey)).toByteArray());
}

viewAnalysis::~viewAnalysis() = default;

// The geometry is stored on close and not in the destructor, so a window destroyed without a close
// event leaves the stored one as it was.
void viewAnalysis::closeEvent(QCloseEvent *event) {
  QSettings().setValue(QLatin1String(geometryKey), saveGeometry());
  QWidget::closeEvent(event);
}

void viewAnalysis::slot_initiateAnalysis() {
  analysisRequested = true;
}

bool viewAnalysis::slot_autoAnalyse() {
  return autoAnalyseBox->isChecked();
}

void viewAnalysis::slot_analyse() {}

void viewAnalysis::slot_cancelAnalysis() {
  // Greyed before the signal goes out, so that a second click cannot ask for the same stop again.
  stopButton->setEnabled(false);
  emit signal_cancelAnalysis();
}

void viewAnalysis::slot_analysis_completed(int) {}

// The text stays: a clear only shows it pale. setHtml moves the view, so the scroll position is
// read first and put back last.
void viewAnalysis::slot_analysis_cleared() {
  QScrollBar *bar = logPane->verticalScrollBar();
  const int position = bar->value();
  logPane->slot_setPale();
  logPane->setHtml(logText);
  logPane->viewport()->repaint();
  bar->setValue(position);
}

// The log only grows; each entry carries its own markup.
void viewAnalysis::slot_analysis_log(QString html) {
  logText += html;
  logPane->setHtml(logText);
  logPane->viewport()->repaint();
  // Unlike a clear, a new entry scrolls to the end, even when the reader had scrolled up.
  logPane->verticalScrollBar()->setValue(logPane->verticalScrollBar()->maximum());
}

#include "moc_viewanalysis.cpp"
