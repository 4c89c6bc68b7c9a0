// The HTML report window: name lists in paragraphs of five, mapping tables
// of 25 rows, case-sensitive order, escaped names and titles, the scroll
// position kept on append, and how the document obtains a window.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/objnode.h"
#include "models/modelnode.h"
#include "reports/widgetreport.h"
#include "scriptedpresenter.h"
#include "entities/groupgroup.h"
#include "entities/objdof.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "document/entityupdate.h"
#include "views/viewnode.h"

#include <QMenu>

#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <memory>

namespace {
// The texts of the document's blocks after the title, each block's lines
// (a "<br>" is a line separator inside its paragraph).
QList<QStringList> paragraphs(widgetReport &w) {
  QList<QStringList> out;
  // The first block holds the window title, so reading starts at the one after it. Empty blocks
  // are skipped, which means the result shows no blank paragraphs.
  QTextBlock b = w.document()->begin();
  for (b = b.next(); b.isValid(); b = b.next())
    if (!b.text().isEmpty())
      out << b.text().split(QChar::LineSeparator);
  return out;
}

// Only tables directly under the root frame are counted, and the row count includes the heading
// row.
QList<int> tableRows(widgetReport &w) {
  QList<int> rows;
  for (QTextFrame *f : w.document()->rootFrame()->childFrames())
    if (auto *t = qobject_cast<QTextTable *>(f))
      rows << t->rows();
  return rows;
}
} // namespace

// Most tests build a report window on the stack, feed its slots and read the resulting text
// document back through the two helpers above, so they check what is displayed rather than the
// HTML source.
class tst_reportWindow : public QObject {
  Q_OBJECT
private slots:
  // Runs once before the other tests. Test mode sends the standard paths to separate locations, so
  // the tests do not touch the user's own files.
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    installReportWindow();
  }
  void windowProperties();
  void nameListsInParagraphsOfFive();
  void mappingTablesOf25();
  void namesAndTitlesAreEscaped();
  void appendKeepsTheScrollPosition();
  void documentObtainsAWindow();
  void consolidationFailureReport();
};

void tst_reportWindow::windowProperties() {
  document doc;
  widgetReport w(&doc, QStringLiteral("Deletion failure report"), nullptr);
  QCOMPARE(w.windowTitle(), QStringLiteral("Deletion failure report"));
  // The window deletes itself when closed. The windows that tests create on the stack must
  // therefore go out of scope and never be closed.
  QVERIFY(w.testAttribute(Qt::WA_DeleteOnClose));
  QVERIFY(w.windowFlags() & Qt::Dialog);
  QVERIFY(!w.openLinks());
  QCOMPARE(w.sizeHint(), QSize(480, 320));
  QCOMPARE(w.doc, &doc);
  QVERIFY(w.document()->defaultStyleSheet().startsWith(QStringLiteral(" h1 { margin-top:0px;")));
  QVERIFY(w.document()->defaultStyleSheet().contains(QStringLiteral("font-family:'SanSerif'")));
  QCOMPARE(w.document()->begin().text(), QStringLiteral("Deletion failure report"));
  QCOMPARE(w.document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
           Qt::AlignHCenter);
  // Slots in the order of the class.
  const QMetaObject *m = w.metaObject();
  QStringList methods;
  // Starting at methodOffset leaves out inherited methods. A signal, slot or invokable added to
  // the class, or a changed order, alters this list.
  for (int i = m->methodOffset(); i < m->methodCount(); ++i)
    methods << QString::fromLatin1(m->method(i).name());
  QCOMPARE(methods,
           QStringList({"slot_nameMappingTable", "slot_nameListTable", "slot_entityListTable"}));
}

void tst_reportWindow::nameListsInParagraphsOfFive() {
  scriptedPresenter presenter;
  document doc;
  widgetReport w(&doc, QStringLiteral("Report"), nullptr);
  QStringList names;
  // The names are passed in descending order, so the ascending groups below can only come from
  // sorting. The zero padding makes text order equal number order.
  for (int k = 12; k >= 1; --k)
    names << QStringLiteral("n%1").arg(k, 2, 10, QLatin1Char('0'));
  w.slot_nameListTable(QStringLiteral("Unselected items"), QStringLiteral("These."), names);
  const QList<QStringList> p = paragraphs(w);
  QCOMPARE(p.size(), 5); // heading, text, three groups
  QCOMPARE(p[0], QStringList{"Unselected items"});
  QCOMPARE(p[1], QStringList{"These."});
  QCOMPARE(p[2], QStringList({"n01", "n02", "n03", "n04", "n05"}));
  QCOMPARE(p[3], QStringList({"n06", "n07", "n08", "n09", "n10"}));
  QCOMPARE(p[4], QStringList({"n11", "n12"}));
  QCOMPARE(presenter.cursorDepth, 0);

  // Capitals first; empty lists and sets add nothing.
  widgetReport v(&doc, QStringLiteral("Report"), nullptr);
  // The comparison is by character code, where capitals come before small letters. This differs
  // from the table views, which ignore case.
  v.slot_nameListTable(QStringLiteral("T"), QString(), {"beam", "Beam", "apex"});
  QCOMPARE(paragraphs(v).last(), QStringList({"Beam", "apex", "beam"}));
  // Comparing the complete HTML also catches a heading or text written for an empty list.
  const QString before = v.toHtml();
  v.slot_nameListTable(QStringLiteral("T"), QStringLiteral("x"), {});
  v.slot_entityListTable(QStringLiteral("T"), QStringLiteral("x"), {});
  v.slot_nameMappingTable(QStringLiteral("T"), QStringLiteral("x"), {});
  QCOMPARE(v.toHtml(), before);

  // Entities by type and name, duplicates kept.
  objNode *n2 = doc.nodeModel->createEntity(QStringLiteral("N2"));
  objNode *n1 = doc.nodeModel->createEntity(QStringLiteral("N1"));
  // N2 goes in twice and ahead of N1. The output is sorted by the label, type and then name, but
  // not reduced to unique entries.
  ptrarray<abstractEntity> set;
  set.append(n2);
  set.append(n1);
  set.append(n2);
  v.slot_entityListTable(QStringLiteral("Coincident nodes"), QStringLiteral("x"), set);
  QCOMPARE(paragraphs(v).last(), QStringList({"Node N1", "Node N2", "Node N2"}));
}

void tst_reportWindow::mappingTablesOf25() {
  scriptedPresenter presenter;
  document doc;
  widgetReport w(&doc, QStringLiteral("Import report"), nullptr);
  QMap<QString, QString> map;
  // The map keeps its keys in text order, so the padded keys run from a00 to a59 and the table
  // rows can be predicted.
  for (int k = 0; k < 60; ++k)
    map.insert(QStringLiteral("a%1").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("b%1").arg(k));
  w.slot_nameMappingTable(QStringLiteral("Renamed items"),
                          QStringLiteral("The following items have been renamed."), map);
  // The 60 entries split into 25, 25 and 10, and each table adds its own heading row, hence 26, 26
  // and 11.
  QCOMPARE(tableRows(w), QList<int>({26, 26, 11}));
  const auto tables = w.document()->rootFrame()->childFrames();
  auto *first = qobject_cast<QTextTable *>(tables.first());
  QCOMPARE(first->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("From"));
  QCOMPARE(first->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("To"));
  QCOMPARE(first->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("a00"));
  QCOMPARE(first->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("b0"));
  auto *last = qobject_cast<QTextTable *>(tables.last());
  // The last table holds entries a50 to a59 in rows 1 to 10, below the heading in row 0.
  QCOMPARE(last->cellAt(10, 0).firstCursorPosition().block().text(), QStringLiteral("a59"));
  QVERIFY(w.toPlainText().contains(QStringLiteral("Renamed items")));
}

void tst_reportWindow::namesAndTitlesAreEscaped() {
  scriptedPresenter presenter;
  document doc;
  // The title contains markup, an ampersand and a placeholder; each would change or vanish if it
  // were inserted unescaped or scanned by a second arg call.
  widgetReport w(&doc, QStringLiteral("<i>R</i> & %2"), nullptr);
  QCOMPARE(w.document()->begin().text(), QStringLiteral("<i>R</i> & %2"));
  w.slot_nameListTable(QStringLiteral("Title %2"), QStringLiteral("text <b>"),
                       {QStringLiteral("<b>M&1</b>")});
  const QList<QStringList> p = paragraphs(w);
  QCOMPARE(p[0], QStringList{"Title %2"}); // substituted once: shown literally
  QCOMPARE(p[1], QStringList{"text <b>"});
  QCOMPARE(p[2], QStringList{"<b>M&1</b>"});
  // The value already looks like an escaped ampersand. It must be escaped once more, otherwise the
  // window would show a bare ampersand instead of the typed text.
  QMap<QString, QString> map{{QStringLiteral("<a href=x>"), QStringLiteral("&amp;")}};
  w.slot_nameMappingTable(QStringLiteral("T"), QString(), map);
  QVERIFY(w.toPlainText().contains(QStringLiteral("<a href=x>")));
  QVERIFY(w.toPlainText().contains(QStringLiteral("&amp;")));
}

void tst_reportWindow::appendKeepsTheScrollPosition() {
  scriptedPresenter presenter;
  document doc;
  widgetReport w(&doc, QStringLiteral("Report"), nullptr);
  w.resize(480, 320);
  w.show();
  // The scroll range depends on the laid-out size, so the window has to be on screen before the
  // bar is read.
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QStringList names;
  for (int k = 0; k < 400; ++k)
    names << QStringLiteral("name%1").arg(k);
  w.slot_nameListTable(QStringLiteral("A"), QStringLiteral("first"), names);
  QScrollBar *bar = w.verticalScrollBar();
  QVERIFY(bar->maximum() > 100);
  // The middle is used because a jump to either the top or the end after appending would then
  // change the value.
  const int middle = bar->maximum() / 2;
  bar->setValue(middle);
  w.slot_nameListTable(QStringLiteral("B"), QStringLiteral("second"), names);
  QCOMPARE(bar->value(), middle);
  QVERIFY(!w.grab().isNull());
}

void tst_reportWindow::documentObtainsAWindow() {
  scriptedPresenter presenter;
  // Without a receiver the document makes a window of its own.
  {
    document doc;
    // A QPointer becomes null when its window is deleted, which is how the end of this block
    // detects the deletion.
    QPointer<widgetReport> w = doc.reportWidget(QStringLiteral("Deletion failure report"));
    QVERIFY(w);
    QVERIFY(!w->parentWidget());
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("Deletion failure report"));
    // A new window per call.
    QPointer<widgetReport> second = doc.reportWidget(QStringLiteral("Deletion failure report"));
    QVERIFY(second && second != w);
    document::reportEntityList(second, QStringLiteral("Unselected items"), QStringLiteral("x"), {});
    w->close(); // deleted when closed
    second->close();
    // Closing only schedules the deletion, and no event loop is running here to carry it out, so
    // the deferred deletes are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w && !second);
  }
  // The main window supplies it as its child.
  mainWindow shell;
  shell.slot_fileNew();
  // The spy must be in place before the request, as it counts only signals sent after its
  // creation.
  QSignalSpy asked(shell.doc, &document::signal_openReportWidget);
  QPointer<widgetReport> w = shell.doc->reportWidget(QStringLiteral("Import report"));
  QCOMPARE(asked.count(), 1);
  QVERIFY(w);
  QCOMPARE(w->parentWidget(), static_cast<QWidget *>(&shell));
  QVERIFY(w->isVisible());
  QMap<QString, QString> map{{QStringLiteral("a"), QStringLiteral("b")}};
  document::reportNameMapping(w, QStringLiteral("Renamed items"), QStringLiteral("x"), map);
  // One heading row and one mapping.
  QCOMPARE(tableRows(*w), QList<int>{2});
  shell.close();
}

// The node window's failure report: its own window, no parent, listing
// the later node of each pair that could not merge.
void tst_reportWindow::consolidationFailureReport() {
  scriptedPresenter presenter;
  document doc;
  groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
  objDOF *pin = doc.dofModel->createEntity(QStringLiteral("pin"));
  // Both nodes get the same position and group, so they are coincident. Giving a DOF to just one
  // of them, below, leaves a pair that differs.
  for (const char *name : {"A", "B"}) {
    objNode *n = doc.nodeModel->createEntity(QString::fromLatin1(name));
    n->setPosition(vector3(1, 1, 1));
    n->joinGroup(g);
  }
  static_cast<objNode *>(doc.nodeModel->entityAt(0))->setDOF(pin);
  entityUpdater().flushPendingUpdates();
  viewNode w(&doc, nullptr);
  // The command is found by position: it must remain the last action of the item menu, or this
  // triggers something else.
  w.itemMenu()->actions().last()->trigger();
  widgetReport *report = nullptr;
  // The report has no parent and the action hands back no pointer, so it is searched for by type
  // and title among the top-level windows.
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *r = qobject_cast<widgetReport *>(top))
      if (r->windowTitle() == QStringLiteral("Consolidation failure report"))
        report = r;
  QVERIFY(report);
  QVERIFY(report->isVisible());
  QVERIFY(!report->parentWidget());
  const QList<QStringList> p = paragraphs(*report);
  // Heading, text and a single group. The pair contributes one line, not two, because only the
  // node that failed to merge is listed.
  QCOMPARE(p.size(), 3);
  QCOMPARE(p[0], QStringList{"Coincident nodes"});
  QCOMPARE(p[1], QStringList{"The following nodes are coincident but could not be consolidated."});
  QCOMPARE(p[2], QStringList{"Node B"});
  QCOMPARE(presenter.texts(), QStringList{"Some coincident nodes could not be consolidated."});
  report->close();
}

ORMO_TEST(tst_reportWindow)
#include "tst_reportwindow.moc"
