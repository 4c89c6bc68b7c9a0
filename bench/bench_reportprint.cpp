// A report of "Members" and "Member end forces" of one combination over
// 100,000 members, exported to PDF through the page template; the floor is
// the same preview document printed by QTextDocument::print on the same PDF
// printer, without template or sheets. A plain timed program: it prints the
// pages, the file sizes, both times and their ratio. Arguments: the members
// (100,000), the rows per printed slice (the window's own) and "preview": then
// the window is shown and only the preview is timed, up to the pane's layout
// of the whole text, as a person waits for it.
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
#include <cstdio>

namespace {
// The pages a PDF file's page tree holds.
int pdfPages(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  return int(QString::fromLatin1(file.readAll()).count(page));
}
} // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const int members = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
  installReportTableGenerators();
  document doc;
  groupGroup *g = doc.groupModel->createEntity(QStringLiteral("All"));
  std::vector<objNode *> nodes;
  for (int i = 0; i < members / 2 + 1; ++i) {
    objNode *n = doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    n->setPosition(vector3(i % 100, (i / 100) % 100, i / 10000));
    n->joinGroup(g);
    nodes.push_back(n);
  }
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("T1"));
  auto *combination = doc.combinationModel->createEntity(QStringLiteral("ULS"));
  for (int i = 0; i < members; ++i) {
    objMember *m = doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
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
  absReport *report = doc.reportModel->createEntity(QStringLiteral("R"));
  report->contents = QStringList{
      viewReport::instructionText(viewReport::instructionGroups, QStringLiteral("All")),
      QStringLiteral("Members"),
      viewReport::instructionText(viewReport::instructionResults, QStringLiteral("ULS")),
      QStringLiteral("Member end forces")};
  viewReport window(&doc, nullptr, nullptr, nullptr);
  if (argc > 2)
    window.printSliceRows = QString::fromLocal8Bit(argv[2]).toInt();
  window.slot_setCurrentIndex(QStringLiteral("R"));
  QElapsedTimer timer;
  if (argc > 3 && QByteArray(argv[3]) == "preview") {
    window.resize(900, 800);
    window.show();
    QCoreApplication::processEvents();
    timer.start();
    window.slot_preview();
    const qint64 htmlMs = timer.elapsed();
    const double height = window.previewText->document()->documentLayout()->documentSize().height();
    std::printf("members %d: preview %lld ms (%lld ms before the pane's layout ends), %lld "
                "characters of HTML, %.0f pixels high\n",
                members, qint64(timer.elapsed()), htmlMs, qint64(window.reportHtml.size()), height);
    return 0;
  }
  QTemporaryDir dir;

  timer.start();
  window.slot_preview();
  const qint64 previewMs = timer.elapsed();

  const QString reportFile = dir.filePath(QStringLiteral("report.pdf"));
  window.pdfPrinter->setOutputFileName(reportFile);
  timer.restart();
  const bool ok = window.printDocument(window.pdfPrinter.get());
  const qint64 printMs = timer.elapsed();

  QPrinter floorPrinter(QPrinter::ScreenResolution);
  floorPrinter.setOutputFormat(QPrinter::PdfFormat);
  floorPrinter.setPageSize(QPageSize(QPageSize::A4));
  floorPrinter.setResolution(600);
  const QString floorFile = dir.filePath(QStringLiteral("floor.pdf"));
  floorPrinter.setOutputFileName(floorFile);
  std::unique_ptr<QTextDocument> copy(window.previewText->document()->clone());
  timer.restart();
  copy->print(&floorPrinter);
  const qint64 floorMs = timer.elapsed();

  std::printf(
      "members %d: preview %lld ms; export %s, %d pages (%d slices), %lld bytes, %lld ms; floor "
      "(QTextDocument::print) %d pages, %lld bytes, %lld ms; ratio %.2f\n",
      members, previewMs, ok ? "ok" : "FAILED", pdfPages(reportFile), window.printedSlices,
      QFileInfo(reportFile).size(), printMs, pdfPages(floorFile), QFileInfo(floorFile).size(),
      floorMs, floorMs > 0 ? double(printMs) / double(floorMs) : 0.0);
  return ok ? 0 : 1;
}
