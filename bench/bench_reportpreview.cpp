// The Report Manager's preview of "Nodes" and "Members" over 50,000 nodes
// and 100,000 members, with stand-in generators that write one table row
// per entity through the report table blocks: the time the generators take
// to build the HTML, the whole preview (HTML and the pane's layout), the
// same pane's setHtml and layout of the same text alone, the whole
// preview's ratio to that, and the peak memory of the process. Then a
// person paging through that preview and jumping about in it (the pane
// holds only slices of it near what is shown), each step painted, beside
// the same steps in a pane holding a short report whole.
#include "document/document.h"
#include "entities/absreport.h"
#include "entities/objnode.h"
#include "models/modelmember.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "reports/reportgenerators.h"
#include "reports/viewreport.h"

#include "support/filebench.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>

namespace {

double htmlSeconds = 0;

// One row per user entity of the table, in name order.
reportTableGenerator rowPerEntity(modelBaseclass_statics *(*table)(document &)) {
  return [table](reportTableContext &context, abstractEntity *, const reportGroupFilter &) {
    QElapsedTimer t;
    t.start();
    const QList<abstractEntity *> entities = context.tableEntities(table(*context.doc), true, true);
    QString html =
        reportTableWriter::tableOpen(QStringLiteral("Rows"), {"Name", "X", "Y"}, {40, 30, 30});
    int i = 0;
    for (abstractEntity *e : entities) {
      html += reportTableWriter::tableRow({reportTableWriter::nameCell(e),
                                           reportTableWriter::numericCell(i * 0.5),
                                           reportTableWriter::numericCell(-i * 0.25)},
                                          reportTableWriter::spacedRow(i));
      ++i;
    }
    html += reportTableWriter::tableClose();
    htmlSeconds += t.nsecsElapsed() / 1e9;
    return html;
  };
}

double layoutOf(QTextBrowser &pane) {
  return pane.document()->documentLayout()->documentSize().height();
}

// A Report Manager over the document, showing its report "R" of "Nodes"
// and "Members" through the stand-in generators.
std::unique_ptr<viewReport> nodesAndMembersWindow(document &doc) {
  setReportTableGenerator(
      2, rowPerEntity([](document &d) -> modelBaseclass_statics * { return d.nodeModel; }));
  setReportTableGenerator(
      3, rowPerEntity([](document &d) -> modelBaseclass_statics * { return d.memberModel; }));
  absReport *report = doc.reportModel->createEntity(QStringLiteral("R"));
  report->contents = QStringList{"Nodes", "Members"};
  auto window = std::make_unique<viewReport>(&doc, nullptr, nullptr, nullptr);
  window->resize(800, 800);
  window->show();
  window->slot_setCurrentIndex(QStringLiteral("R"));
  return window;
}

void BM_previewNodesAndMembers(benchmark::State &state) {
  silentPresenter quiet;
  messagePresenter::install(&quiet);
  auto doc = std::make_unique<document>();
  fillFrame(*doc);
  const std::unique_ptr<viewReport> owned = nodesAndMembersWindow(*doc);
  viewReport &window = *owned;
  QCoreApplication::processEvents();

  double previewSeconds = 0, aloneSeconds = 0;
  htmlSeconds = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    window.slot_preview();
    layoutOf(*window.previewText);
    previewSeconds += t.nsecsElapsed() / 1e9;

    state.PauseTiming();
    // The same text set into the same pane, on its own.
    const QString text = window.reportHtml;
    window.previewText->clear();
    t.restart();
    window.previewText->setHtml(text);
    layoutOf(*window.previewText);
    aloneSeconds += t.nsecsElapsed() / 1e9;
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["html_ms"] = htmlSeconds * 1000.0 / n;
  state.counters["preview_ms"] = previewSeconds * 1000.0 / n;
  state.counters["setHtml_alone_ms"] = aloneSeconds * 1000.0 / n;
  state.counters["ratio"] = previewSeconds / aloneSeconds;
  state.counters["html_MB"] = double(window.reportHtml.size()) * 2 / 1e6;
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_previewNodesAndMembers)->Unit(benchmark::kMillisecond)->Iterations(2);

// The milliseconds of each step: the step, then the pane painted.
std::vector<double> stepTimes(reportPreviewPane &pane, int steps,
                              const std::function<void(int)> &step) {
  std::vector<double> ms;
  for (int i = 0; i < steps; ++i) {
    QElapsedTimer t;
    t.start();
    step(i);
    pane.viewport()->repaint();
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms;
}

void pageDown(reportPreviewPane &pane) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(&pane, &press);
  if (pane.verticalScrollBar()->value() >= pane.verticalScrollBar()->maximum())
    pane.verticalScrollBar()->setValue(0);
}

void BM_scrollThePreview(benchmark::State &state) {
  silentPresenter quiet;
  messagePresenter::install(&quiet);
  auto doc = std::make_unique<document>();
  fillFrame(*doc);
  const std::unique_ptr<viewReport> owned = nodesAndMembersWindow(*doc);
  viewReport &window = *owned;
  // The model's news first: they make the preview stale.
  QCoreApplication::processEvents();
  window.slot_preview();
  QCoreApplication::processEvents();
  reportPreviewPane &pane = *window.previewText;

  // The floor: a short report, whole in a pane of the same size.
  auto shortDoc = std::make_unique<document>();
  fillFrame(*shortDoc, 2000);
  const std::unique_ptr<viewReport> shortOwned = nodesAndMembersWindow(*shortDoc);
  viewReport &shortWindow = *shortOwned;
  shortWindow.previewText->wholeSlices = 1 << 30;
  QCoreApplication::processEvents();
  shortWindow.slot_preview();
  reportPreviewPane &shortPane = *shortWindow.previewText;
  shortPane.document()->documentLayout()->documentSize();
  QCoreApplication::processEvents();

  std::vector<double> pages, jumps, floorPages;
  for (auto _ : state) {
    pages = stepTimes(pane, 300, [&](int) { pageDown(pane); });
    QRandomGenerator random(68);
    jumps = stepTimes(pane, 50, [&](int) {
      pane.verticalScrollBar()->setValue(random.bounded(pane.verticalScrollBar()->maximum() + 1));
    });
    floorPages = stepTimes(shortPane, 300, [&](int) { pageDown(shortPane); });
  }
  auto median = [](const std::vector<double> &v) { return v[v.size() / 2]; };
  state.counters["page_median_ms"] = median(pages);
  state.counters["page_worst_ms"] = pages.back();
  state.counters["jump_median_ms"] = median(jumps);
  state.counters["jump_worst_ms"] = jumps.back();
  state.counters["floor_page_median_ms"] = median(floorPages);
  state.counters["floor_page_worst_ms"] = floorPages.back();
  state.counters["slices"] = pane.sliceCount();
  messagePresenter::install(nullptr);
}
BENCHMARK(BM_scrollThePreview)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
