// The analysis worker and the Analysis window: what a run reports with and
// without a module, the window as built, its log (appended, scrolled to the
// end, washed grey when cleared) and its Stop button and geometry.
#include "ormotest.h"
#include "fakeanalysismodule.h"
#include "scriptedpresenter.h"

#include "document/analysisthread.h"
#include "document/document.h"
#include "results/viewanalysis.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

namespace {
const QString notAvailable = QStringLiteral(
    "<p style='color:red; font-weight:bold;'>This version of ORMO cannot perform analysis.</p>");

// The colour of a pixel of the log pane's viewport as shown.
QColor paneColour(viewAnalysis &w, QPoint at) {
  return w.logPane->viewport()->grab().toImage().pixelColor(at);
}
} // namespace

class tst_analysis : public QObject {
  Q_OBJECT
  QTemporaryDir settingsDir;

private slots:
  void initTestCase() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
  }
  void init() { QSettings().clear(); }

  // Without a module the run says so once; with one the module runs (on
  // the worker's thread) and nothing is said for it.
  void workerRun() {
    {
      analysisThread worker;
      QSignalSpy log(&worker, &analysisThread::signal_log);
      worker.start();
      QVERIFY(worker.wait(10000));
      QCOMPARE(log.count(), 1);
      QCOMPARE(log.at(0).at(0).toString(), notAvailable);
    }
    analysisThread worker;
    auto *module = new fakeAnalysisModule; // the worker owns it
    worker.analysisInterface = module;
    QSignalSpy log(&worker, &analysisThread::signal_log);
    worker.start();
    QVERIFY(worker.wait(10000));
    QCOMPARE(module->runRequests, std::vector<int>{-3});
    QCOMPARE(module->runThread.load(), static_cast<QThread *>(&worker));
    QCOMPARE(log.count(), 0);
    // Options are held as set; the log slot passes its text on.
    worker.slot_setSecondOrder(true);
    worker.slot_setFootfall(true);
    QVERIFY(worker.secondOrder && !worker.naturalModes && !worker.forcing && worker.footfall);
    worker.slot_log(QStringLiteral("<p>x</p>"));
    QCOMPARE(log.count(), 1);
  }

  // The document passes the worker's reports on; its own stage says that
  // this version cannot analyse only when no module is present.
  void documentLog() {
    scriptedPresenter presenter;
    document doc;
    QSignalSpy log(&doc, &document::signal_analysis_log);
    doc.analysisWorker->start();
    QVERIFY(doc.analysisWorker->wait(10000));
    QTRY_COMPARE(log.count(), 1);
    QCOMPARE(log.at(0).at(0).toString(), notAvailable);
    fakeAnalysisModule module;
    doc.analysisWorker->analysisInterface = &module;
    QMetaObject::invokeMethod(&doc, "slot_analyse_stage3");
    QCOMPARE(log.count(), 1);
    doc.analysisWorker->analysisInterface = nullptr;
    QMetaObject::invokeMethod(&doc, "slot_analyse_stage3");
    QCOMPARE(log.count(), 2);
  }

  // A module that never stops is asked a bounded number of times, then the
  // user is told; one that stops is asked until it has.
  void stopWaitIsBounded() {
    scriptedPresenter presenter;
    document doc;
    const int polls = document::analysisStopPolls;
    document::analysisStopPolls = 3;
    fakeAnalysisModule busy;
    busy.idle = false;
    busy.stopAfter = 1000;
    doc.analysisWorker->analysisInterface = &busy;
    QSignalSpy log(&doc, &document::signal_analysis_log);
    doc.slot_cancelAnalysis();
    QCOMPARE(busy.stopRequests.load(), 3);
    QCOMPARE(log.count(), 1);
    QCOMPARE(presenter.texts(), QStringList{"The analysis did not stop when asked to."});
    busy.idle = true;
    doc.analysisWorker->analysisInterface = nullptr;
    document::analysisStopPolls = polls;
  }

  void windowAsBuilt() {
    scriptedPresenter presenter;
    document doc;
    doc.fileTitle = QStringLiteral("frame.ormo");
    viewAnalysis w(&doc);
    QCOMPARE(w.windowTitle(),
             QStringLiteral("Analysis (frame.ormo) - %1").arg(QCoreApplication::applicationName()));
    QCOMPARE(w.logPane->toPlainText(), QStringLiteral("Analysis log"));
    QCOMPARE(w.logPane->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QVERIFY(w.logPane->isReadOnly());
    QVERIFY(w.logPane->pale);
    QCOMPARE(w.logPane->toolTip(),
             QStringLiteral("Reports and any warnings from the analysis will appear here"));
    QVERIFY(w.logText.isEmpty());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    struct box_t {
      QCheckBox *box;
      const char *text;
      const char *tip;
      bool shown;
    };
    const box_t boxes[] = {
        {w.naturalModesBox, "Natural modes", "Determine natural oscillation modes", true},
        {w.forcedDynamicBox, "Forced dynamic", "Determine effects of time-variant forces", true},
        {w.footfallBox, "Footfall", "Determine effects of footfall", true},
        {w.autoAnalyseBox, "Auto analyse",
         "Automatically analyse after changes are made to the model.", false}};
    int left = -1;
    for (const box_t &b : boxes) {
      QCOMPARE(b.box->text(), QString::fromLatin1(b.text));
      QCOMPARE(b.box->toolTip(), QString::fromLatin1(b.tip));
      QVERIFY(!b.box->isChecked());
      QCOMPARE(b.box->isVisible(), b.shown);
      QCOMPARE(b.box->isEnabled(), b.shown);
      if (b.shown) {
        QVERIFY(b.box->x() > left); // one row, in this order
        left = b.box->x();
      }
    }
    QCOMPARE(w.analyseButton->text(), QStringLiteral("Analyse"));
    QCOMPARE(w.analyseButton->toolTip(), QStringLiteral("Analyse structure"));
    QCOMPARE(w.stopButton->toolTip(), QStringLiteral("Stop a running analysis"));
    QVERIFY(!w.analyseButton->isEnabled() && !w.stopButton->isEnabled());
    QVERIFY(w.stopButton->x() < w.analyseButton->x());
    QVERIFY(w.logPane->y() + w.logPane->height() <= w.naturalModesBox->y());
    QVERIFY(w.naturalModesBox->y() + w.naturalModesBox->height() <= w.stopButton->y());

    const QMetaObject *m = w.metaObject();
    QStringList methods;
    for (int i = m->methodOffset(); i < m->methodCount(); ++i)
      methods << QString::fromLatin1(m->method(i).name());
    QCOMPARE(methods, QStringList({"signal_analyse", "signal_cancelAnalysis",
                                   "slot_initiateAnalysis", "slot_autoAnalyse", "slot_analyse",
                                   "slot_cancelAnalysis", "slot_analysis_completed",
                                   "slot_analysis_cleared", "slot_analysis_log"}));
    // Analyse, once enabled, only records the request.
    w.analyseButton->setEnabled(true);
    QTest::mouseClick(w.analyseButton, Qt::LeftButton);
    QVERIFY(w.analysisRequested);
  }

  // Entries are appended below each other and the view follows the newest;
  // clearing keeps the text and the place and washes the pane grey.
  void logAppendsAndWashes() {
    scriptedPresenter presenter;
    document doc;
    viewAnalysis w(&doc);
    w.resize(480, 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.logPane->slot_clearPale();
    w.slot_analysis_log(QStringLiteral("<p>first</p>"));
    w.slot_analysis_log(notAvailable);
    QCOMPARE(w.logPane->toPlainText(),
             QStringLiteral("first\nThis version of ORMO cannot perform analysis."));
    QScrollBar *bar = w.logPane->verticalScrollBar();
    for (int k = 0; k < 60; ++k)
      w.slot_analysis_log(QStringLiteral("<p>entry %1</p>").arg(k));
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(w.logPane->toPlainText().endsWith(QStringLiteral("entry 59")));

    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    // A spot right of the short texts: white before, washed grey after.
    const QPoint blank(w.logPane->viewport()->width() - 5, 5);
    QCOMPARE(paneColour(w, blank), QColor(Qt::white));
    const QString text = w.logPane->toPlainText();
    w.slot_analysis_cleared();
    QCOMPARE(w.logPane->toPlainText(), text);
    QCOMPARE(bar->value(), place);
    QVERIFY(w.logPane->pale);
    const QColor washed = paneColour(w, blank);
    QVERIFY2(qAbs(washed.red() - 240) <= 2 && washed.red() == washed.green() &&
                 washed.green() == washed.blue(),
             qPrintable(washed.name()));
  }

  void stopEmitsOnceAndGeometryIsKept() {
    scriptedPresenter presenter;
    document doc;
    {
      viewAnalysis w(&doc);
      w.show();
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      QSignalSpy cancel(&w, &viewAnalysis::signal_cancelAnalysis);
      w.stopButton->setEnabled(true);
      QTest::mouseClick(w.stopButton, Qt::LeftButton);
      QCOMPARE(cancel.count(), 1);
      QVERIFY(!w.stopButton->isEnabled());
      QTest::mouseClick(w.stopButton, Qt::LeftButton);
      QCOMPARE(cancel.count(), 1);
      w.resize(555, 333);
      w.close();
    }
    QVERIFY(QSettings().contains(QStringLiteral("analysis/geometry")));
    viewAnalysis again(&doc);
    QCOMPARE(again.size(), QSize(555, 333));
  }
};

ORMO_TEST(tst_analysis)
#include "tst_analysis.moc"
