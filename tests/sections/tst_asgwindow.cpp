// The cross-section template window: drawing on "<new>" creates a template,
// a main-window Undo reloads the previous drawing, a library template is
// read only, and an empty template shows the default drawing.
#include "ormotest.h"
#include "asg_fixture.h"
#include "journey.h"

#include "document/document.h"
#include "entities/absreport.h"
#include "models/modelasg.h"
#include "sections/advancedgenerator.h"
#include "sections/advancedgeneratorscene.h"
#include "sections/viewasg.h"

#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QStandardPaths>
#include <memory>

using namespace asg;

namespace {
std::unique_ptr<viewASG> openWindow(document &doc) {
  std::unique_ptr<viewASG> w(new viewASG(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  return w;
}

QString rectangleDrawing(double w, double h) {
  return drawing({element("K", {point(0, 0), point(w, 0), point(w, h), point(0, h)})});
}

QString normalised(const QString &text) {
  advancedGeneratorScene scene(nullptr);
  scene.loadState(text);
  return scene.stateText();
}
} // namespace

class tst_asgWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void titleAndLayout();
  void drawingOnNewCreatesTemplate();
  void undoReloadsTheDrawing();
  void libraryAndEmptyTemplates();
  void tabReachesEveryField_data();
  void tabReachesEveryField();
  void returnInFormulaStays();
};

void tst_asgWindow::titleAndLayout() {
  document doc;
  doc.fileTitle = QStringLiteral("frame.ormo");
  auto w = openWindow(doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Cross-sections (frame.ormo) - ORMO"));
  QCOMPARE(w->whatsThis(),
           QStringLiteral("Cross-sections can be drawn and used with the advanced section "
                          "generator."));
  QCOMPARE(w->settingsGroup(), QStringLiteral("asg"));
  QCOMPARE(w->sizeHint(), QSize(480, 480));
  QVERIFY(!w->drawing()->generateButton && !w->drawing()->resetButton);
}

void tst_asgWindow::drawingOnNewCreatesTemplate() {
  document doc;
  auto w = openWindow(doc);
  QVERIFY(!w->current());
  // "<new>" shows the default drawing.
  QCOMPARE(w->drawing()->stateText(), normalised(QString()));
  QCOMPARE(doc.asgModel->count(), 0);
  w->drawing()->replaceDrawing(rectangleDrawing(60, 30));
  QTRY_COMPARE(doc.asgModel->count(), 1);
  auto *created = static_cast<absASG *>(doc.asgModel->entityAt(0));
  QCOMPARE(created->content, w->drawing()->stateText());
  QTRY_COMPARE(w->current(), static_cast<abstractEntity *>(created));
  QCOMPARE(w->nameField()->currentText(), created->name());
}

void tst_asgWindow::undoReloadsTheDrawing() {
  document doc;
  absASG *templ = doc.asgModel->createEntity(QStringLiteral("plate"));
  templ->setContent(rectangleDrawing(60, 30));
  auto w = openWindow(doc);
  w->slot_setCurrentIndex(QStringLiteral("plate"));
  QCOMPARE(w->drawing()->stateText(), normalised(templ->content));
  const QString first = templ->content;
  w->drawing()->replaceDrawing(rectangleDrawing(90, 30));
  QTRY_COMPARE(templ->content, w->drawing()->stateText());
  QVERIFY(templ->content != first);
  doc.undo();
  QCOMPARE(templ->content, first);
  QTRY_COMPARE(w->drawing()->stateText(), normalised(first));
  // The reload does not write back.
  QTest::qWait(50);
  QCOMPARE(templ->content, first);
}

void tst_asgWindow::libraryAndEmptyTemplates() {
  document doc;
  absASG *library = doc.asgModel->createEntity(QStringLiteral("lib"));
  library->setContent(rectangleDrawing(60, 30));
  library->link->flags = QStringLiteral("L");
  doc.asgModel->createEntity(QStringLiteral("empty"));
  auto w = openWindow(doc);
  w->slot_setCurrentIndex(QStringLiteral("lib"));
  QVERIFY(!w->drawing()->isEnabled());
  w->slot_setCurrentIndex(QStringLiteral("empty"));
  QVERIFY(w->drawing()->isEnabled());
  QCOMPARE(w->drawing()->stateText(), normalised(QString()));
}

// Tab from the name goes down the variables table (each variable's name
// and formula, then the entry for a new one) and on to the Formula field,
// on a template named on "<new>" and on an existing one; only Tab past the
// Formula field goes on to the next template. A drawing loaded with its
// variables leaves the caret where it was.
void tst_asgWindow::tabReachesEveryField_data() {
  QTest::addColumn<QString>("item"); // empty: named T1 on "<new>"
  QTest::addColumn<QStringList>("variables");
  QTest::addColumn<QString>("after");
  // "<new>" shows the default drawing, with its one variable.
  QTest::newRow("named on <new>") << QString() << QStringList{"Angle"} << "<new>";
  QTest::newRow("existing") << "plate" << QStringList{"w", "h"} << "web";
}

void tst_asgWindow::tabReachesEveryField() {
  QFETCH(QString, item);
  QFETCH(QStringList, variables);
  QFETCH(QString, after);
  document doc;
  absASG *plate = doc.asgModel->createEntity(QStringLiteral("plate"));
  plate->setContent(drawing({element("K", {point(0, 0), point(60, 0), point(60, 30)})},
                            QStringLiteral("m;[;w;60;];m;[;h;30;]")));
  doc.asgModel->createEntity(QStringLiteral("web"));
  doc.clearUndo();
  auto w = openWindow(doc);
  QVERIFY(journey::activate(w.get()));
  const bool onNew = item.isEmpty();
  if (!onNew) {
    w->slot_setCurrentIndex(item);
    QTest::mouseClick(w->nameField()->lineEdit(), Qt::LeftButton);
  }
  journey::settle(20);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->nameField()));
  const int count = doc.asgModel->count();
  if (onNew)
    for (char c : {'T', '1'})
      QTest::keyClick(w->windowHandle(), c);
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  journey::settle(20);
  const QString name = onNew ? QStringLiteral("T1") : item;
  advancedGeneratorWidget *d = w->drawing();
  QList<QWidget *> fields;
  for (const QString &v : variables) {
    QVERIFY(d->variableRows.contains(v));
    fields << d->variableRows.value(v).nameEdit << d->variableRows.value(v).valueEdit;
  }
  fields << d->newNameEdit << d->formulaEdit;
  for (int k = 0; k < fields.size(); ++k) {
    QVERIFY2(QApplication::focusWidget() == fields[k],
             qPrintable(
                 QStringLiteral("field %1 of %2 has not the caret").arg(k + 1).arg(fields.size())));
    QCOMPARE(w->current() ? w->current()->name() : QString(), name);
    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
    journey::settle(20);
  }
  QComboBox *names = w->nameField();
  QCOMPARE(names->model()->index(names->currentIndex(), names->modelColumn()).data().toString(),
           after);
  QCOMPARE(doc.asgModel->count(), count + (onNew ? 1 : 0));
  // The next template's table has the caret on its first field.
  QVERIFY(QApplication::focusWidget() &&
          d->variablesBox->isAncestorOf(QApplication::focusWidget()));
}

// Return in the Formula field gives the drawing its value and keeps the
// caret there, on the same template, for the next value.
void tst_asgWindow::returnInFormulaStays() {
  document doc;
  doc.asgModel->createEntity(QStringLiteral("plate"));
  doc.asgModel->createEntity(QStringLiteral("web"));
  auto w = openWindow(doc);
  QVERIFY(journey::activate(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("plate"));
  QLineEdit *formula = w->drawing()->formulaEdit;
  QTest::mouseClick(formula, Qt::LeftButton);
  QTest::keyClicks(formula, QStringLiteral("5"));
  QTest::keyClick(w->windowHandle(), Qt::Key_Return);
  journey::settle(20);
  QCOMPARE(w->current() ? w->current()->name() : QString(), QStringLiteral("plate"));
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(formula));
}

ORMO_TEST(tst_asgWindow)
#include "tst_asgwindow.moc"
