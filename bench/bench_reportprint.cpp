// A report of "Members" and "Member end forces" of one combination over
// 10,000 and 100,000 members (half as many nodes, one group), each beside
// its floor in the same run:
// - the preview up to the pane's layout of the whole text, as a person
//   waits for it, against setting the same text into the same pane alone;
//   also of a report of "Nodes" alone, one table in two halves;
// - the export to PDF through the page template, against the same preview
//   document printed by QTextDocument::print on the same PDF printer,
//   without template or sheets.
// The pages, slices, file sizes, the processor time of all threads over the
// export and the growth of the peak memory (VmHWM) over it are counters.
// The 100,000-member export takes minutes: --benchmark_filter=/10000/ keeps
// to the small model. With names of 38 characters every row of 10,000
// members runs to several lines (1,875 pages). With ORMO_BENCH_PDF set, the
// exported file is copied there, so that the pages of two builds can be
// compared.
#include "support/filebench.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absreport.h"
#include "entities/abssectype.h"
#include "entities/groupcombination.h"
#include "entities/groupgroup.h"
#include "entities/resultrows.h"
#include "models/messagepresenter.h"
#include "models/modelcombination.h"
#include "models/modelmiscshells.h"
#include "models/structuremodels.h"
#include "reports/reporttablegenerators.h"
#include "reports/viewreport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <ctime>
#include <memory>

namespace {
// The pages a PDF file's page tree holds.
int pdfPages(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  return int(QString::fromLatin1(file.readAll()).count(page));
}

struct model_t {
  document doc;
  // With a name length, every name is padded with "x" to it: long names
  // run to several lines in their column.
  explicit model_t(int members, int nameLength = 0) {
    auto name = [nameLength](const char *prefix, int i) {
      const QString text = QLatin1String(prefix) + QString::number(i);
      return text + QString(std::max<qsizetype>(0, nameLength - text.size()), QChar(u'x'));
    };
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("All"));
    std::vector<objNode *> nodes;
    for (int i = 0; i < members / 2 + 1; ++i) {
      objNode *n = doc.nodeModel->createEntity(name("N", i + 1));
      n->setPosition(vector3(i % 100, (i / 100) % 100, i / 10000));
      n->joinGroup(g);
      nodes.push_back(n);
    }
    absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T1"));
    auto *combination = doc.combinationModel->createEntity(QStringLiteral("ULS"));
    for (int i = 0; i < members; ++i) {
      objMember *m = doc.memberModel->createEntity(name("M", i + 1));
      m->setNodeA(nodes[std::size_t(i / 2)]);
      m->setNodeB(nodes[std::size_t(i / 2 + 1)]);
      m->setSectionType(type);
      m->joinGroup(g);
      auto *f = new abstractFEM;
      f->member = m;
      f->actions.assign(3, vector6());
      f->stress.assign(3, 1e6 * i);
      combination->addMemberForce(f, false);
    }
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
    absReport *report = doc.reportModel->createEntity(QStringLiteral("R"));
    report->contents = QStringList{
        viewReport::instructionText(viewReport::instructionGroups, QStringLiteral("All")),
        QStringLiteral("Members"),
        viewReport::instructionText(viewReport::instructionResults, QStringLiteral("ULS")),
        QStringLiteral("Member end forces")};
    doc.reportModel->createEntity(QStringLiteral("N"))->contents =
        QStringList{QStringLiteral("Nodes")};
  }
};

// The preview of report R, or of N (the nodes alone: one table in two
// halves beside each other).
void preview(benchmark::State &state, const QString &report) {
  const int members = int(state.range(0));
  model_t m(members);
  viewReport window(&m.doc, nullptr, nullptr, nullptr);
  window.resize(900, 800);
  window.show();
  window.slot_setCurrentIndex(report);
  QCoreApplication::processEvents();
  double previewS = 0, floorS = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    window.slot_preview();
    window.previewText->document()->documentLayout()->documentSize();
    previewS += t.nsecsElapsed() / 1e9;
    state.PauseTiming();
    const QString text = window.reportHtml;
    window.previewText->clear();
    t.restart();
    window.previewText->setHtml(text);
    window.previewText->document()->documentLayout()->documentSize();
    floorS += t.nsecsElapsed() / 1e9;
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["preview_s"] = previewS / n;
  state.counters["setHtml_floor_s"] = floorS / n;
  state.counters["ratio"] = previewS / floorS;
  state.counters["html_MB"] = double(window.reportHtml.size()) * 2 / 1e6;
}

void BM_preview(benchmark::State &state) {
  preview(state, QStringLiteral("R"));
}
BENCHMARK(BM_preview)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_previewNodes(benchmark::State &state) {
  preview(state, QStringLiteral("N"));
}
BENCHMARK(BM_previewNodes)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

// The second argument: the names' length (0: short names).
void BM_pdf(benchmark::State &state) {
  const int members = int(state.range(0));
  model_t m(members, int(state.range(1)));
  viewReport window(&m.doc, nullptr, nullptr, nullptr);
  window.slot_setCurrentIndex(QStringLiteral("R"));
  window.slot_preview();
  QTemporaryDir dir;
  const QString reportFile = dir.filePath(QStringLiteral("report.pdf"));
  const QString floorFile = dir.filePath(QStringLiteral("floor.pdf"));
  double printS = 0, floorS = 0, growthMB = 0, cpuS = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const long long before = statusKb("VmRSS");
    window.pdfPrinter->setOutputFileName(reportFile);
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu = std::clock();
    if (!window.printDocument(window.pdfPrinter.get()))
      state.SkipWithError("the export failed");
    cpuS += double(std::clock() - cpu) / CLOCKS_PER_SEC;
    printS += t.nsecsElapsed() / 1e9;
    growthMB = double(statusKb("VmHWM") - before) / 1024.0;
    state.PauseTiming();
    QPrinter floorPrinter(QPrinter::ScreenResolution);
    floorPrinter.setOutputFormat(QPrinter::PdfFormat);
    floorPrinter.setPageSize(QPageSize(QPageSize::A4));
    floorPrinter.setResolution(600);
    floorPrinter.setOutputFileName(floorFile);
    // The whole text: a long report's pane holds only slices of it.
    std::unique_ptr<QTextDocument> copy = window.previewText->wholeDocument();
    if (!copy)
      copy.reset(window.previewText->document()->clone());
    t.restart();
    copy->print(&floorPrinter);
    floorS += t.nsecsElapsed() / 1e9;
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  state.counters["export_s"] = printS / n;
  // The processor time of all threads over the export: the workers' share
  // does not show in the wall time of a busy machine.
  state.counters["export_cpu_s"] = cpuS / n;
  state.counters["print_floor_s"] = floorS / n;
  state.counters["ratio"] = printS / floorS;
  state.counters["pages"] = pdfPages(reportFile);
  state.counters["floor_pages"] = pdfPages(floorFile);
  state.counters["slices"] = window.printedSlices;
  state.counters["export_MB"] = double(QFileInfo(reportFile).size()) / 1e6;
  if (qEnvironmentVariableIsSet("ORMO_BENCH_PDF"))
    QFile::copy(reportFile, qEnvironmentVariable("ORMO_BENCH_PDF"));
  state.counters["peak_growth_MB"] = growthMB;
}
BENCHMARK(BM_pdf)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000, 38})
    ->Args({10000, 38})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silentPresenter presenter;
  messagePresenter::install(&presenter);
  installReportTableGenerators();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  messagePresenter::install(nullptr);
  return 0;
}
