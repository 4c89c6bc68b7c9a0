// An entry chosen in a property window's opened combo list, by the arrow
// keys and Return or by a click, is the item's value: stored at once and
// shown again when the item comes back, in every window with combos.
#include "ormotest.h"

#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "journey.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "scriptedpresenter.h"
#include "views/viewcamera.h"
#include "views/viewloadbase.h"
#include "views/viewmember.h"
#include "views/viewnode.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QStandardPaths>
#include <memory>

namespace {
// Nodes N1 and N2 in a group, member M1 between them, the DOFs pin and
// slide, the section types IPE200 and UB, camera C1, node load P1 and
// member load D1.
struct frame_t {
  document doc;
  frame_t() {
    groupGroup *g = doc.groupModel->createEntity(QStringLiteral("G"));
    objNode *n1 = doc.nodeModel->createEntity(QStringLiteral("N1"));
    objNode *n2 = doc.nodeModel->createEntity(QStringLiteral("N2"));
    n2->setPosition(vector3(4, 0, 0));
    n1->joinGroup(g);
    n2->joinGroup(g);
    doc.dofModel->createEntity(QStringLiteral("pin"));
    doc.dofModel->createEntity(QStringLiteral("slide"));
    doc.sectionTypeModel->createEntity(QStringLiteral("IPE200"));
    doc.sectionTypeModel->createEntity(QStringLiteral("UB"));
    objMember *m1 = doc.memberModel->createEntity(QStringLiteral("M1"));
    m1->setNodeA(n1);
    m1->setNodeB(n2);
    m1->joinGroup(g);
    doc.cameraModel->createEntity(QStringLiteral("C1"));
    doc.nodeLoadModel->createEntity(QStringLiteral("P1"))->setNode(n1);
    doc.distLoadModel->createEntity(QStringLiteral("D1"))->setMember(m1);
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
};

// The window of the kind on its item, and the combo of that field.
std::unique_ptr<viewBaseclass> openWindow(document &doc, const QString &kind, const QString &field,
                                          QComboBox **combo) {
  std::unique_ptr<viewBaseclass> w;
  if (kind == "camera") {
    auto *camera = new viewCamera(&doc, doc.cameraModel, nullptr);
    *combo = camera->modeField();
    w.reset(camera);
  } else if (kind == "node") {
    auto *node = new viewNode(&doc, nullptr);
    *combo = node->supportField();
    w.reset(node);
  } else if (kind == "member") {
    auto *member = new viewMember(&doc, nullptr);
    *combo = field == "section type" ? member->sectionTypeField() : member->releaseAField();
    w.reset(member);
  } else if (kind == "node load") {
    auto *load = new viewNodeLoad(&doc, nullptr);
    *combo = load->referenceField();
    w.reset(load);
  } else {
    auto *load = new viewDistLoad(&doc, nullptr);
    *combo = field == "axes" ? load->axesField() : load->shapeField();
    w.reset(load);
  }
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  return w;
}

// What the current item holds in the combo's column.
QString stored(const viewBaseclass *w, QComboBox *combo) {
  const QDataWidgetMapper *m = w->itemMapper();
  return m->model()->index(m->currentIndex(), m->mappedSection(combo)).data().toString();
}
} // namespace

class tst_comboLists : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void choiceFromOpenListIsStored_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("byClick");
    struct row_t {
      const char *kind, *item, *field, *choice;
    };
    const row_t rows[] = {{"camera", "C1", "type", "Dynamic"},
                          {"node", "N1", "support", "slide"},
                          {"member", "M1", "release A", "pin"},
                          {"member", "M1", "section type", "UB"},
                          {"node load", "P1", "node", "N2"},
                          {"member load", "D1", "axes", "Local"},
                          {"member load", "D1", "shape", "Triangle (A to 0)"}};
    for (const row_t &r : rows)
      for (bool byClick : {false, true})
        QTest::addRow("%s %s, %s", r.kind, r.field, byClick ? "clicked" : "keys")
            << r.kind << r.item << r.field << r.choice << byClick;
  }
  void choiceFromOpenListIsStored() {
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(QString, field);
    QFETCH(QString, choice);
    QFETCH(bool, byClick);
    frame_t f;
    scriptedPresenter presenter;
    QComboBox *combo = nullptr;
    std::unique_ptr<viewBaseclass> w = openWindow(f.doc, kind, field, &combo);
    QVERIFY(journey::activate(w.get()));
    w->slot_setCurrentIndex(item);
    QVERIFY(combo->isVisible());
    const int target = combo->findText(choice);
    QVERIFY(target >= 0);
    QVERIFY(combo->currentIndex() != target);

    // Return in the name field has put the caret in the next field, as
    // when a person names an item; then the list opens by a click on the
    // combo's arrow.
    journey::focusField(w->nameField());
    journey::key(Qt::Key_Return);
    QVERIFY(QApplication::focusWidget() != w->nameField());
    journey::click(combo, QPoint(combo->width() - 6, combo->height() / 2));
    QAbstractItemView *list = combo->view();
    QVERIFY(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
    if (byClick) {
      // A pause, as a hand makes, before the entry is clicked: the release
      // of the click that opened the list is no choice.
      QTest::qWait(QApplication::doubleClickInterval() + 50);
      const QPoint at = list->visualRect(list->model()->index(target, 0)).center();
      QTest::mouseMove(list->viewport(), at);
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    } else {
      for (int i = 0; i <= combo->count() && list->currentIndex().row() != target; ++i)
        journey::key(list->currentIndex().row() < target ? Qt::Key_Down : Qt::Key_Up);
      QCOMPARE(list->currentIndex().row(), target);
      journey::key(Qt::Key_Return);
    }
    journey::settle();
    QVERIFY(!list->isVisible());
    QCOMPARE(combo->currentText(), choice);
    QCOMPARE(stored(w.get(), combo), choice);
    // The item shown again still holds it.
    w->slot_setCurrentIndex(QStringLiteral("<new>"));
    w->slot_setCurrentIndex(item);
    QCOMPARE(combo->currentText(), choice);
    QCOMPARE(presenter.shown.size(), 0);
  }
};

ORMO_TEST(tst_comboLists)
#include "tst_combolists.moc"
