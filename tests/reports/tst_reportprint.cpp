// Printing and export of a report: the stale preview built first, the PDF
// read back (pages, page size), sheet pages rendered at the printer's
// resolution and turned when that fits better, the title block switching at
// a marker, the file name's ending and the replace question, HTML with its
// pictures, ODF, a missing template reported, and a report printed in
// slices showing the pages it shows printed whole.
#include "ormotest.h"

#include "app/appglobals.h"
#include "app/printers.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absreport.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/groupcombination.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "fileformat/modelfile.h"
#include "models/modelcombination.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "models/modelsheetshells.h"
#include "models/structuremodels.h"
#include "filesizelimit.h"
#include "odfreader.h"
#include "pdfreader.h"
#include "reports/reporthtmlimport.h"
#include "reports/reportpreviewpane.h"
#include "reports/reporttablegenerators.h"
#include "reports/viewreport.h"
#include "scriptedpresenter.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextLayout>
#include <memory>

namespace {
struct pdf_t {
  bool valid = false;
  int pages = 0;
  QSizeF size; // of the first page, points
};
pdf_t readPdf(const QString &path) {
  QFile file(path);
  pdf_t pdf;
  if (!file.open(QIODevice::ReadOnly))
    return pdf;
  const QByteArray bytes = file.readAll();
  pdf.valid = bytes.startsWith("%PDF");
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
  static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[0 0 ([\\d.]+) ([\\d.]+)\\]"));
  const QString text = QString::fromLatin1(bytes);
  pdf.pages = int(text.count(page));
  const auto m = box.match(text);
  pdf.size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
  return pdf;
}

struct fixture_t {
  scriptedPresenter presenter;
  QTemporaryDir dir;
  document doc;
  absReport *report = nullptr;
  std::unique_ptr<viewReport> window;
  QStringList chosen; // names the file dialog gives
  struct render_t {
    QString sheet;
    QSize size;
    int dpi;
  };
  QList<render_t> renders;

  fixture_t() {
    installReportTableGenerators();
    for (int i = 0; i < 3; ++i)
      doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i + 1));
    report = doc.reportModel->createEntity(QStringLiteral("R"));
    window = std::make_unique<viewReport>(&doc, nullptr, nullptr, nullptr);
    window->sheetRenderer = [this](absSheet *sheet, const QSize &size, int dpi) {
      renders.append({sheet->name(), size, dpi});
      QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      image.fill(Qt::red);
      return image;
    };
    viewReport::setExportFileChooser([this](QWidget *, const QString &) {
      return chosen.isEmpty() ? QString() : chosen.takeFirst();
    });
  }
  ~fixture_t() { viewReport::setExportFileChooser(nullptr); }
  void show(const QStringList &contents) {
    report->contents = contents;
    window->slot_setCurrentIndex(QStringLiteral("R"));
  }
  QString path(const QString &name) const { return dir.filePath(name); }
  bool exportAs(const QString &name) {
    chosen << path(name);
    return window->slot_exportPdf();
  }
  // Nodes N4 to N8 beside the three, every node in the group "All" that the
  // report names (a table lists only the groups' items): six nodes or more
  // give the Nodes table in two halves, in narrow columns.
  std::vector<objNode *> nodesInAll(groupGroup **group = nullptr) {
    groupGroup *all = doc.groupModel->createEntity(QStringLiteral("All"));
    if (group)
      *group = all;
    for (int i = 4; i <= 8; ++i)
      doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i));
    const std::vector<objNode *> nodes = doc.nodeModel->container.rows();
    for (objNode *n : nodes)
      n->joinGroup(all);
    return nodes;
  }
};
} // namespace

class tst_reportPrint : public QObject {
  Q_OBJECT
private slots:
  // The format follows the name's ending, other endings get ".pdf"; the
  // stale preview is built first, so even a first export holds the report.
  void exportByEnding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("format");
    QTest::newRow("pdf") << "a.pdf"
                         << "a.pdf"
                         << "pdf";
    QTest::newRow("capital PDF") << "b.PDF"
                                 << "b.PDF"
                                 << "pdf";
    QTest::newRow("no ending") << "report"
                               << "report.pdf"
                               << "pdf";
    QTest::newRow("other ending") << "notes.txt"
                                  << "notes.txt.pdf"
                                  << "pdf";
    QTest::newRow("html") << "c.html"
                          << "c.html"
                          << "html";
    QTest::newRow("htm in capitals") << "d.HTM"
                                     << "d.HTM"
                                     << "html";
    QTest::newRow("odf") << "e.odf"
                         << "e.odf"
                         << "odf";
    QTest::newRow("odt") << "f.odt"
                         << "f.odt"
                         << "odf";
  }
  void exportByEnding() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    QFETCH(QString, format);
    if (format == "odf" && !QTextDocumentWriter::supportedDocumentFormats().contains("ODF"))
      QSKIP("This Qt writes no ODF");
    fixture_t f;
    f.show({QStringLiteral("Statistics")});
    QVERIFY(!f.window->previewValid);
    QVERIFY(f.exportAs(name));
    QVERIFY(f.window->previewValid);
    QVERIFY(QFile::exists(f.path(written)));
    QFile file(f.path(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (format == "pdf") {
      const pdf_t pdf = readPdf(f.path(written));
      QVERIFY(pdf.valid);
      QCOMPARE(pdf.pages, 1);
      QVERIFY(std::abs(pdf.size.width() - 595.3) < 1 && std::abs(pdf.size.height() - 841.9) < 1);
    } else if (format == "html") {
      QTextBrowser browser;
      browser.setHtml(QString::fromUtf8(bytes));
      QVERIFY(browser.toPlainText().contains(QStringLiteral("Nodes :")));
      QVERIFY(!browser.toPlainText().contains(QStringLiteral("Preview appears here")));
    } else {
      QVERIFY(bytes.startsWith("PK"));
      const odfFile odf(f.path(written));
      QVERIFY(odf.valid);
      QCOMPARE(odf.tables.size(), 1);
      bool found = false;
      for (const QStringList &row : odf.tables[0])
        found = found || row.value(0) == QLatin1String("Nodes :");
      QVERIFY(found);
    }
    QCOMPARE(exportDirectory, f.dir.path());
    QVERIFY(f.presenter.shown.isEmpty());
  }

  // A write that fails, over a report already there, is told and leaves
  // the old file byte for byte, for PDF and ODF alike: bytes that do not
  // read back as written (the hook File > Save is tested with), and a disc
  // that fills half-way (a limit on the size of the files this process
  // writes), which Qt's writers tell no one of.
  void failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("discFills");
    QTest::newRow("PDF, bytes read back cut") << "old.pdf" << false;
    QTest::newRow("ODF, bytes read back cut") << "old.odt" << false;
    QTest::newRow("PDF, disc full half-way") << "old.pdf" << true;
    QTest::newRow("ODF, disc full half-way") << "old.odf" << true;
  }
  void failedWriteKeepsTheOldFile() {
    QFETCH(QString, name);
    QFETCH(bool, discFills);
    if (name.endsWith("odf") || name.endsWith("odt"))
      if (!QTextDocumentWriter::supportedDocumentFormats().contains("ODF"))
        QSKIP("This Qt writes no ODF");
    fixture_t f;
    for (int i = 4; i <= 200; ++i)
      f.doc.nodeModel->createEntity(QStringLiteral("N%1").arg(i));
    f.show({QStringLiteral("Nodes"), QStringLiteral("Statistics")});
    const QString path = f.path(name);
    const QByteArray old(20000, 'o'); // larger than the limit below
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(old), old.size());
    }
    f.presenter.answers << messagePresenter::answerYes; // replace it
    bool exported = true;
    if (discFills) {
      fileSizeLimit limit(1024);
      exported = f.exportAs(name);
    } else {
      setSaveFaultForTesting([](QSaveFile &file, int) { QVERIFY(file.resize(file.size() / 2)); });
      exported = f.exportAs(name);
      setSaveFaultForTesting(nullptr);
    }
    QVERIFY(!exported);
    QCOMPARE(
        f.presenter.texts(),
        (QStringList{QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name),
                     QStringLiteral("The report could not be written to %1.").arg(path)}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(file.readAll() == old, "the old report was not kept");
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    // Written again with room, the report replaces the old one whole.
    f.presenter.answers << messagePresenter::answerYes;
    QVERIFY2(f.exportAs(name), qPrintable(f.presenter.texts().join(" | ")));
    file.close();
    if (name.endsWith("pdf"))
      QVERIFY(readPdf(path).pages > 0);
    else
      QVERIFY(odfFile(path).valid);
  }

  // Until the new report is whole, the old one stays where it is: an
  // export ended half-way leaves it (the sheet is rendered while the pages
  // are printed), and none of the export's parts stays beside it.
  void oldFileStaysUntilTheNewIsWhole() {
    fixture_t f;
    f.doc.sheetModel->createEntity(QStringLiteral("S"));
    f.show({QStringLiteral("Statistics"),
            viewReport::instructionText(viewReport::instructionSheets, QStringLiteral("S")),
            QStringLiteral("Statistics")});
    f.window->slot_preview();
    const QString path = f.path(QStringLiteral("r.pdf"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("old report");
    }
    QList<QByteArray> seen;
    f.window->sheetRenderer = [&](absSheet *, const QSize &size, int) {
      QFile file(path);
      seen << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(gone)"));
      QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      image.fill(Qt::red);
      return image;
    };
    f.presenter.answers << messagePresenter::answerYes;
    QVERIFY(f.exportAs(QStringLiteral("r.pdf")));
    QCOMPARE(seen, QList<QByteArray>{"old report"});
    QCOMPARE(readPdf(path).pages, 3);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.pdf"});
  }

  // The question is about the file that would be replaced, after the
  // ending is settled; No keeps it.
  void replaceQuestion() {
    fixture_t f;
    f.show({QStringLiteral("Statistics")});
    QFile old(f.path(QStringLiteral("notes.txt.pdf")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    f.presenter.answers << messagePresenter::answerNo;
    QVERIFY(!f.exportAs(QStringLiteral("notes.txt")));
    QCOMPARE(f.presenter.shown.size(), 1);
    QVERIFY(f.presenter.shown[0].text.contains(QStringLiteral("notes.txt.pdf")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    old.close();
    f.presenter.answers << messagePresenter::answerYes;
    QVERIFY(f.exportAs(QStringLiteral("notes.txt")));
    QVERIFY(readPdf(f.path(QStringLiteral("notes.txt.pdf"))).valid);
    f.chosen << QString(); // no name chosen
    QVERIFY(!f.window->slot_exportPdf());
  }

  void missingTemplateIsReported() {
    fixture_t f;
    f.show({QStringLiteral("Statistics")});
    f.window->pageTemplatePath = f.path(QStringLiteral("none.svg"));
    QVERIFY(!f.exportAs(QStringLiteral("x.pdf")));
    QCOMPARE(f.presenter.shown.size(), 1);
    QVERIFY(!QFile::exists(f.path(QStringLiteral("x.pdf"))));
  }

  // Sheet pages: rendered at the printer's resolution to fill the content
  // frame, turned when the sheet's paper lies the other way; the title
  // block changes at a marker and stays.
  void sheetPagesAndTitles() {
    fixture_t f;
    for (const char *name : {"Default", "T"})
      f.doc.titleModel->createEntity(QString::fromLatin1(name));
    absSheet *wide = f.doc.sheetModel->createEntity(QStringLiteral("Wide"));
    wide->paperWidth = 297;
    wide->paperHeight = 210;
    absSheet *tall = f.doc.sheetModel->createEntity(QStringLiteral("Tall"));
    tall->paperWidth = 210;
    tall->paperHeight = 297;
    f.show({viewReport::instructionText(viewReport::instructionSheets, QStringLiteral("Wide")),
            viewReport::instructionText(viewReport::instructionSheets, QStringLiteral("Tall")),
            QStringLiteral("Statistics"),
            viewReport::instructionText(viewReport::instructionTitles, QStringLiteral("T")),
            QStringLiteral("Statistics")});
    f.window->numberingCombo->setCurrentIndex(2);
    QVERIFY(f.exportAs(QStringLiteral("sheets.pdf")));
    const pdf_t pdf = readPdf(f.path(QStringLiteral("sheets.pdf")));
    const auto &pages = f.window->printedPages;
    QCOMPARE(pdf.pages, int(pages.size()));
    QCOMPARE(int(pages.size()), 4);
    QCOMPARE(pages[0].sheet, wide);
    QVERIFY(pages[0].turned);
    QCOMPARE(pages[1].sheet, tall);
    QVERIFY(!pages[1].turned);
    QVERIFY(!pages[2].sheet && !pages[3].sheet);
    QCOMPARE(pages[2].title->name(), QStringLiteral("Default"));
    QCOMPARE(pages[3].title->name(), QStringLiteral("T"));
    QList<fixture_t::render_t> printed;
    for (const auto &r : f.renders)
      if (r.dpi == 600)
        printed << r;
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed[0].size, pages[0].picture);
    // The turned picture is taller than wide and fills the frame's height.
    QVERIFY(printed[0].size.width() > printed[0].size.height());
    QVERIFY(std::abs(printed[1].size.height() * 210.0 / 297 - printed[1].size.width()) < 2);
  }

  // Long tables are printed in slices of rows; every page stays as the
  // whole report prints it: the same pages, sheets, title blocks and text,
  // across table heads repeated on each page, a two-half table, a sheet
  // and a title marker between cut tables. One row per slice makes every
  // cut retry with more rows.
  void slicesPrintTheSamePages_data() {
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << 1;
    QTest::newRow("40 rows") << 40;
    QTest::newRow("333 rows") << 333;
  }
  void slicesPrintTheSamePages() {
    QFETCH(int, rows);
    fixture_t f;
    groupGroup *all = f.doc.groupModel->createEntity(QStringLiteral("All"));
    std::vector<objNode *> nodes;
    for (int i = 0; i < 300; ++i) {
      objNode *n = f.doc.nodeModel->createEntity(QStringLiteral("P%1").arg(i + 1));
      n->setPosition(vector3(i % 10, i / 10, 0.5 * i));
      n->joinGroup(all);
      nodes.push_back(n);
    }
    auto *combination = f.doc.combinationModel->createEntity(QStringLiteral("ULS"));
    for (int i = 0; i < 400; ++i) {
      objMember *m = f.doc.memberModel->createEntity(QStringLiteral("M%1").arg(i + 1));
      m->setNodeA(nodes[std::size_t(i % 299)]);
      m->setNodeB(nodes[std::size_t(i % 299 + 1)]);
      m->joinGroup(all);
      auto *forces = new abstractFEM;
      forces->member = m;
      forces->actions.assign(3, vector6());
      forces->actions[0][0] = 10.0 * i;
      forces->stress.assign(3, 1e5 * i);
      combination->addMemberForce(forces, false);
    }
    entityUpdater().flushPendingUpdates();
    for (const char *name : {"Default", "T"})
      f.doc.titleModel->createEntity(QString::fromLatin1(name));
    absSheet *sheet = f.doc.sheetModel->createEntity(QStringLiteral("S"));
    f.show({viewReport::instructionText(viewReport::instructionGroups, QStringLiteral("All")),
            QStringLiteral("Nodes"), QStringLiteral("Members"),
            viewReport::instructionText(viewReport::instructionSheets, QStringLiteral("S")),
            viewReport::instructionText(viewReport::instructionTitles, QStringLiteral("T")),
            viewReport::instructionText(viewReport::instructionResults, QStringLiteral("ULS")),
            QStringLiteral("Member end forces"), QStringLiteral("Statistics")});

    f.window->printSliceRows = 1 << 30;
    QVERIFY(f.exportAs(QStringLiteral("whole.pdf")));
    QCOMPARE(f.window->printedSlices, 1);
    const auto whole = f.window->printedPages;
    f.window->printSliceRows = rows;
    QVERIFY(f.exportAs(QStringLiteral("sliced.pdf")));
    QVERIFY(f.window->printedSlices > 3);
    const auto &sliced = f.window->printedPages;
    QCOMPARE(sliced.size(), whole.size());
    QVERIFY(whole.size() > 20);
    int sheets = 0;
    for (std::size_t p = 0; p < whole.size(); ++p) {
      QCOMPARE(sliced[p].sheet, whole[p].sheet);
      QCOMPARE(sliced[p].title, whole[p].title);
      sheets += whole[p].sheet == sheet;
    }
    QCOMPARE(sheets, 1);
    QCOMPARE(whole.back().title->name(), QStringLiteral("T"));
    const pdfFile a(f.path(QStringLiteral("whole.pdf")));
    const pdfFile b(f.path(QStringLiteral("sliced.pdf")));
    QCOMPARE(b.pages.size(), a.pages.size());
    for (int p = 0; p < a.pages.size(); ++p)
      QCOMPARE(b.pages[p].texts, a.pages[p].texts);
  }

  // A number never breaks inside its cell on the printed page: a column
  // too narrow for it widens instead. The nodes lie in the group the
  // report names, as a table lists only the groups' items.
  void numbersStayWhole() {
    fixture_t f;
    const std::vector<objNode *> nodes = f.nodesInAll();
    nodes[0]->setPosition(vector3(1234.568, -2345.679, 3456.789));
    nodes[1]->setPosition(vector3(-0.001234, 98765.43, 1.5));
    entityUpdater().flushPendingUpdates();
    f.show({viewReport::instructionText(viewReport::instructionGroups, QStringLiteral("All")),
            QStringLiteral("Nodes")});
    QVERIFY(f.exportAs(QStringLiteral("numbers.pdf")));
    const pdfFile pdf(f.path(QStringLiteral("numbers.pdf")));
    QCOMPARE(pdf.pages.size(), 1);
    const QStringList &texts = pdf.pages[0].texts;
    QVERIFY2(texts.contains(QStringLiteral("N8")), qPrintable(texts.join('|')));
    for (const char *number : {"1234.568", "-2345.679", "3456.789", "98765.430"})
      QVERIFY2(texts.contains(QLatin1String(number)), qPrintable(texts.join('|')));
    // Nor in the preview, each number on one line of its cell.
    f.window->resize(500, 400);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->slot_preview();
    QTextDocument *shown = f.window->previewText->document();
    shown->size(); // laid out at the pane's width
    for (const char *number : {"1234.568", "-2345.679", "3456.789", "98765.430"}) {
      const QTextCursor at = shown->find(QLatin1String(number));
      QVERIFY2(!at.isNull(), number);
      QCOMPARE(at.block().layout()->lineCount(), 1);
    }
  }

  // Nor does a unit in the narrow unit column of the section types'
  // properties, though a line may break after a slash: not on the printed
  // page (the report's text laid out as its pages lay it out, and the PDF
  // written), nor in the preview; in the widest unit column (one section
  // type) and in the narrowest (five side by side).
  void unitsStayWhole_data() {
    QTest::addColumn<int>("types");
    QTest::newRow("one section type") << 1;
    QTest::newRow("six section types") << 6;
  }
  void unitsStayWhole() {
    QFETCH(int, types);
    fixture_t f;
    for (int i = 0; i < types; ++i) {
      absSecType *t = f.doc.sectionTypeModel->createEntity(QStringLiteral("T%1").arg(i + 1));
      t->setE(2.1e11);
      t->setDensity(7850);
    }
    f.show({QStringLiteral("Section types")});
    QVERIFY(f.exportAs(QStringLiteral("units.pdf")));
    const QStringList units{"kN/mm2", "kg/m3", "x10-6/K", "N/mm2"};
    // Each line of a cell is drawn as runs of one format: the superscripts
    // stand apart, a line broken after the slash would part the rest.
    const pdfFile pdf(f.path(QStringLiteral("units.pdf")));
    QCOMPARE(pdf.pages.size(), 1);
    const QStringList &texts = pdf.pages[0].texts;
    for (const char *run : {"kN/mm", "kg/m", "N/mm", "/K"})
      QVERIFY2(texts.contains(QLatin1String(run)), qPrintable(texts.join('|')));
    // Every cell of a unit lays out on one line.
    auto unitsWhole = [&](QTextDocument &doc) {
      doc.size();
      QMap<QString, int> found;
      for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (units.contains(block.text())) {
          ++found[block.text()];
          if (block.layout()->lineCount() != 1)
            return block.text();
        }
      return found.size() == units.size() ? QString() : QStringLiteral("missing");
    };
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QTextDocument paged;
    paged.setDefaultStyleSheet(viewReport::previewStyleSheet());
    QTextOption option = paged.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    paged.setDefaultTextOption(option);
    paged.documentLayout()->setPaintDevice(&printer);
    paged.setTextWidth(printer.pageRect(QPrinter::DevicePixel).width());
    setReportHtml(paged, f.window->reportHtml);
    QCOMPARE(unitsWhole(paged), QString());
    f.window->resize(500, 400);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->slot_preview();
    QCOMPARE(unitsWhole(*f.window->previewText->document()), QString());
    // The marks are the layout's only: what is written from the preview
    // (a file, the clipboard) reads as the report's HTML set into it.
    const std::unique_ptr<QTextDocument> asSet(f.window->previewText->document()->clone());
    asSet->setHtml(f.window->reportHtml);
    QVERIFY(f.exportAs(QStringLiteral("units.html")));
    QFile html(f.path(QStringLiteral("units.html")));
    QVERIFY(html.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(html.readAll()), asSet->toHtml());
    f.window->previewText->selectAll();
    f.window->previewText->copy();
    QTextCursor all(asSet.get());
    all.select(QTextCursor::Document);
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QCOMPARE(copied->html(), all.selection().toHtml());
    QCOMPARE(copied->data("text/markdown"), all.selection().toMarkdown().toUtf8());
  }

  // Nor does the unit of a header that names its quantity: the material
  // list's "Mass (kg/m)" stands on one line of the printed page and of
  // the preview, however narrow its column.
  void headerUnitsStayWhole() {
    fixture_t f;
    groupGroup *all = f.doc.groupModel->createEntity(QStringLiteral("All"));
    absSecType *type = f.doc.sectionTypeModel->createEntity(QStringLiteral("T1"));
    type->setDensity(7850);
    type->setArea(0.0032);
    const std::vector<objNode *> nodes = f.doc.nodeModel->container.rows();
    nodes[1]->setPosition(vector3(0, 4, 0));
    objMember *member = f.doc.memberModel->createEntity(QStringLiteral("M1"));
    member->setNodeA(nodes[0]);
    member->setNodeB(nodes[1]);
    member->setSectionType(type);
    member->joinGroup(all);
    entityUpdater().flushPendingUpdates();
    f.show({viewReport::instructionText(viewReport::instructionGroups, QStringLiteral("All")),
            QStringLiteral("B.O.M")});
    QVERIFY(f.exportAs(QStringLiteral("header.pdf")));
    const pdfFile pdf(f.path(QStringLiteral("header.pdf")));
    QCOMPARE(pdf.pages.size(), 1);
    QVERIFY2(pdf.pages[0].texts.contains(QStringLiteral("Mass (kg/m)")),
             qPrintable(pdf.pages[0].texts.join('|')));
    f.window->resize(500, 400);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.window->slot_preview();
    QTextDocument *shown = f.window->previewText->document();
    shown->size();
    const QTextCursor at = shown->find(QStringLiteral("Mass (kg/m)"));
    QVERIFY(!at.isNull());
    QCOMPARE(at.block().layout()->lineCount(), 1);
  }

  // The ODF's tables are as wide as the text of the printed pages, and
  // written to fill a word processor's text area between its margins; their
  // columns keep the shares they have on paper (a table in two halves too).
  void odfTablesFillTheTextArea() {
    if (!QTextDocumentWriter::supportedDocumentFormats().contains("ODF"))
      QSKIP("This Qt writes no ODF");
    fixture_t f;
    groupGroup *all = nullptr;
    const std::vector<objNode *> nodes = f.nodesInAll(&all);
    auto *combination = f.doc.combinationModel->createEntity(QStringLiteral("ULS"));
    objMember *m = f.doc.memberModel->createEntity(QStringLiteral("M1"));
    m->setNodeA(nodes[0]);
    m->setNodeB(nodes[1]);
    m->joinGroup(all);
    auto *forces = new abstractFEM;
    forces->member = m;
    forces->actions.assign(3, vector6());
    forces->stress.assign(3, 1e5);
    combination->addMemberForce(forces, false);
    entityUpdater().flushPendingUpdates();
    f.show({viewReport::instructionText(viewReport::instructionGroups, QStringLiteral("All")),
            QStringLiteral("Nodes"),
            viewReport::instructionText(viewReport::instructionResults, QStringLiteral("ULS")),
            QStringLiteral("Member end forces")});
    QVERIFY(f.exportAs(QStringLiteral("widths.odt")));
    const odfFile odf(f.path(QStringLiteral("widths.odt")));
    QVERIFY(odf.valid);
    QCOMPARE(odf.widths.size(), 2);
    const double text = f.window->odfTextWidth();
    // A4 less the page's frame.
    QVERIFY2(text > 400 && text < 595, qPrintable(QString::number(text)));
    for (const odfFile::tableWidths &table : odf.widths) {
      QCOMPARE(table.align, QStringLiteral("margins"));
      QVERIFY2(std::abs(table.width - text) < 0.01, qPrintable(QString::number(table.width)));
      double sum = 0;
      for (double column : table.columns) {
        QVERIFY(column > 0);
        sum += column;
      }
      QVERIFY2(std::abs(sum - text) < 0.1, qPrintable(QString::number(sum)));
    }
    // The end forces' columns: as the report gives them on paper.
    QVERIFY(odf.tables[1].value(0).value(0).startsWith(QStringLiteral("Member End Forces")));
    const QList<double> shares{12, 12, 12, 9, 9, 9, 9, 9, 9, 10};
    const QList<double> &columns = odf.widths[1].columns;
    QCOMPARE(columns.size(), shares.size());
    for (int c = 0; c < columns.size(); ++c)
      QVERIFY2(std::abs(columns[c] - text * shares[c] / 100) < 0.01,
               qPrintable(QStringLiteral("column %1: %2").arg(c).arg(columns[c])));
  }

  // HTML keeps its pictures beside the page, after the window has gone.
  void htmlKeepsPictures() {
    fixture_t f;
    f.doc.sheetModel->createEntity(QStringLiteral("S"));
    f.show({viewReport::instructionText(viewReport::instructionSheets, QStringLiteral("S")),
            QStringLiteral("Statistics")});
    QVERIFY(f.exportAs(QStringLiteral("page.html")));
    f.window.reset();
    const QString picture = f.path(QStringLiteral("page_files/picture1.png"));
    QVERIFY(!QImage(picture).isNull());
    QTextBrowser browser;
    browser.setSource(QUrl::fromLocalFile(f.path(QStringLiteral("page.html"))));
    QVERIFY(browser.toHtml().contains(QStringLiteral("page_files/picture1.png")));
    QVERIFY(!browser.document()
                 ->resource(QTextDocument::ImageResource,
                            QUrl(QStringLiteral("page_files/picture1.png")))
                 .isNull());
  }

  // Print goes through the dialog onto the window's printer.
  void printThroughTheDialog() {
    setPrinterProbe([] { return true; });
    fixture_t f;
    f.show({QStringLiteral("Statistics")});
    const QString out = f.path(QStringLiteral("printed.pdf"));
    bool asked = false;
    QString before = QStringLiteral("-");
    f.window->printer->setOutputFileName(f.path(QStringLiteral("stale.pdf")));
    viewReport::setPrintDialog([&](QPrinter *printer, QWidget *) {
      asked = true;
      before = printer->outputFileName();
      printer->setOutputFormat(QPrinter::PdfFormat);
      printer->setOutputFileName(out);
      return true;
    });
    QVERIFY(f.window->slot_openPrintDialogue());
    viewReport::setPrintDialog(nullptr);
    setPrinterProbe(nullptr);
    QVERIFY(asked);
    QCOMPARE(before, QString()); // printing goes to the device
    QCOMPARE(readPdf(out).pages, 1);
    QCOMPARE(f.window->pageNumberFormat(), QStringLiteral("%1 of %2"));
    f.window->numberingCombo->setCurrentIndex(1);
    QCOMPARE(f.window->pageNumberFormat(), QStringLiteral("%1"));
  }

  // Without a printer, Print... offers a PDF file instead of a dialog with
  // no printer in it; No prints nothing.
  void printWithoutPrinter() {
    setPrinterProbe([] { return false; });
    fixture_t f;
    f.show({QStringLiteral("Statistics")});
    bool asked = false;
    viewReport::setPrintDialog([&](QPrinter *, QWidget *) { return asked = true; });
    f.presenter.answers << messagePresenter::answerNo << messagePresenter::answerYes;
    QVERIFY(f.window->slot_openPrintDialogue());
    f.chosen << f.path(QStringLiteral("instead"));
    QVERIFY(f.window->slot_openPrintDialogue());
    viewReport::setPrintDialog(nullptr);
    setPrinterProbe(nullptr);
    QVERIFY(!asked);
    QCOMPARE(f.presenter.texts(),
             QStringList(2, QStringLiteral("No printer is installed. Do you want to write the "
                                           "report to a PDF file instead?")));
    const pdfFile pdf(f.path(QStringLiteral("instead.pdf")));
    QVERIFY(pdf.isPdf());
    QCOMPARE(pdf.pages.size(), 1);
    QVERIFY(pdf.pages[0].texts.join(' ').contains(QStringLiteral("Nodes :")));
  }
};

ORMO_TEST(tst_reportPrint)
#include "tst_reportprint.moc"
