// The material window: its fields in display units (a typed E stores SI),
// library materials read only, and values copied from a clicked member's
// section type.
#include "ormotest.h"

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "models/modelmaterial.h"
#include "models/modelmember.h"
#include "models/modelsectiontype.h"
#include "sections/viewmaterial.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <memory>

namespace {
// The caller owns the window. Each test declares its document before the window, so the window is
// destroyed first and never outlives the document it was given.
std::unique_ptr<viewMaterial> openWindow(document &doc) {
  std::unique_ptr<viewMaterial> w(new viewMaterial(&doc, nullptr));
  // Closing must not delete the object, because the unique_ptr deletes it too.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  return w;
}

// The shear modulus follows from E by G = E / (2(1 + v)) with v = 0.3, so 2e11 gives about
// 7.69e10. Values are SI: Pa, kg/m3 and 1/K.
absMaterial *material(document &doc, const QString &name, double E, double alpha) {
  absMaterial *m = doc.materialModel->createEntity(name);
  m->E = E;
  m->G = E / 2.6;
  m->density = 7850;
  m->alpha = alpha;
  return m;
}
} // namespace

// Qt Test runs the private slots as tests, with initTestCase once before the others. A Q_OBJECT
// class in a .cpp file needs the .moc include at the end of the file.
class tst_materialWindow : public QObject {
  Q_OBJECT
private slots:
  // Sends the standard writable locations to test directories before any window exists, so what is
  // stored through them stays apart from the user's own files.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void titleFieldsAndLabels();
  void typedValueIsStoredSI();
  void libraryMaterialIsReadOnly();
  void clickedMember();
};

void tst_materialWindow::titleFieldsAndLabels() {
  document doc;
  doc.fileTitle = QStringLiteral("frame.ormo");
  auto w = openWindow(doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Material (frame.ormo) - ORMO"));
  QCOMPARE(w->whatsThis(),
           QStringLiteral("<p>Definining a material gives a convenient short-hand for specifying "
                          "the properties of section types.</p>"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("material"));
  // This is also the field order the other tests index by: 0 is E, 1 is G, 2 is density and 3 is
  // thermal expansion.
  const QStringList tips = {"Young's Modulus (elasticity)", "Shear Modulus (rigidity)", "Density",
                            "Coefficient of thermal expansivity"};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(w->field(i)->toolTip(), tips[i]);
    // The mask drops the vertical flags, so only the horizontal alignment has to match.
    QCOMPARE(w->field(i)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  }
  QStringList labels;
  for (QLabel *l : w->findChildren<QLabel *>())
    labels << l->text();
  for (const char *text : {"Name", "E", "G", "Density", "CTE", "kN/mm<sup>2</sup>",
                           "kg/m<sup>3</sup>", "x10<sup>-6</sup>/K"})
    QVERIFY2(labels.contains(QString::fromLatin1(text)), text);
  // The list compares whole strings, so the "kN/mm" label found above does not count as a match
  // here.
  QVERIFY(!labels.contains(QStringLiteral("N/mm<sup>2</sup>"))); // no yield stress field
}

// 2e11 Pa is shown as 200 kN/mm2 (divided by 1e9) and 1.2e-5 as 12 (times 1e6). Typing 210 has to
// go back through the same factor and store 2.1e11.
void tst_materialWindow::typedValueIsStoredSI() {
  document doc;
  absMaterial *steel = material(doc, QStringLiteral("steel"), 2e11, 1.2e-5);
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("beam"));
  type->setMaterial(steel);
  auto w = openWindow(doc);
  // Keyboard focus is only given inside an active window, so this wait comes before setFocus and
  // the key events.
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("steel"));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(steel));
  QCOMPARE(w->field(0)->text().toDouble(), 200.0);
  QCOMPARE(w->field(3)->text().toDouble(), 12.0);
  QLineEdit *e = w->field(0);
  e->setFocus(Qt::OtherFocusReason);
  // Without the selection the typed digits would be added to the "200" already there instead of
  // replacing it.
  e->selectAll();
  QTest::keyClicks(e, QStringLiteral("210"));
  // Tab moves the focus away and so finishes the edit. The two checks below need that: the stored
  // value, and the focus now on the next field.
  QTest::keyClick(e, Qt::Key_Tab);
  QCOMPARE(steel->E, 2.1e11);
  QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->field(1)));
  // The linked section type follows once the change has propagated.
  QVERIFY(QTest::qWaitFor([&] { return type->values[absSecType::valueE] == 2.1e11; }));
}

void tst_materialWindow::libraryMaterialIsReadOnly() {
  document doc;
  absMaterial *lib = material(doc, QStringLiteral("S355"), 2.05e11, 1.2e-5);
  // The flag that marks a library entry sits on the link, not on the material itself. It is set
  // before the window opens.
  lib->link->flags = QStringLiteral("L");
  material(doc, QStringLiteral("own"), 2e11, 1.2e-5);
  auto w = openWindow(doc);
  w->slot_setCurrentIndex(QStringLiteral("S355"));
  QCOMPARE(w->field(0)->text().toDouble(), 205.0);
  for (int i = 0; i < 4; ++i)
    QVERIFY(!w->field(i)->isEnabled());
  // Going from the library material to an ordinary one shows that the fields are enabled again,
  // not merely left as they were built.
  w->slot_setCurrentIndex(QStringLiteral("own"));
  for (int i = 0; i < 4; ++i)
    QVERIFY(w->field(i)->isEnabled());
}

void tst_materialWindow::clickedMember() {
  document doc;
  absMaterial *steel = material(doc, QStringLiteral("steel"), 2e11, 1.2e-5);
  absMaterial *other = material(doc, QStringLiteral("other"), 7e10, 2.3e-5);
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("beam"));
  // The type gets the material that is not selected later, and its E and alpha differ from the
  // steel's, so a copied value can be told from an untouched one.
  type->setMaterial(other);
  objMember *m = doc.memberModel->createEntity(QStringLiteral("m1"));
  m->setSectionType(type);
  absSecType *bare = doc.sectionTypeModel->createEntity(QStringLiteral("bare"));
  objMember *plain = doc.memberModel->createEntity(QStringLiteral("m2"));
  plain->setSectionType(bare);
  auto w = openWindow(doc);
  mouseClicked_t click;
  nearestObject_t nearest;
  bool advance = true;

  // With the window or the name focused, the member's material is shown.
  nearest.entity = m;
  QVERIFY(w->objectClickedReference(w.get(), &click, &nearest, &advance));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(other));
  // Back to the steel, so the next click has to change the selection again to pass.
  w->slot_setCurrentIndex(QStringLiteral("steel"));
  QVERIFY(w->objectClickedReference(w->nameField()->lineEdit(), &click, &nearest, &advance));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(other));

  // With a value field focused, the section type's value is copied in size.
  w->slot_setCurrentIndex(QStringLiteral("steel"));
  // The steel stays the current material and only takes the number: 2.3e-5 is stored and shown as
  // 23.
  QVERIFY(w->objectClickedReference(w->field(3), &click, &nearest, &advance));
  QCOMPARE(steel->alpha, 2.3e-5);
  QCOMPARE(w->field(3)->text().toDouble(), 23.0);
  // The focused field decides which value is copied, here E.
  QVERIFY(w->objectClickedReference(w->field(0), &click, &nearest, &advance));
  QCOMPARE(steel->E, 7e10);

  // A member without a material, or another entity, counts for nothing.
  nearest.entity = plain;
  QVERIFY(!w->objectClickedReference(w->field(0), &click, &nearest, &advance));
  nearest.entity = type;
  // The section type does have a material, but the click is still refused because the entity is
  // not a member.
  QVERIFY(!w->objectClickedReference(w.get(), &click, &nearest, &advance));
}

ORMO_TEST(tst_materialWindow)
#include "tst_materialwindow.moc"
