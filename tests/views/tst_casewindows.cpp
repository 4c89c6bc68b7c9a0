// The loadcase and group windows: texts and menus, usage and Sortable
// stored at once, colour choosers behind a scripted dialog, load counts,
// the selection submenu's state, and Apply, Apply Exclusively and Unapply
// over a mixed selection, each undone in one step.
#include "ormotest.h"

#include "app/mainwindow.h"
#include "document/document.h"
#include "document/entityupdate.h"
#include "entities/absresource.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modeldrawing.h"
#include "models/modelsheetshells.h"
#include "entities/abssheet.h"
#include "entities/objdimension.h"
#include "entities/objpoint.h"
#include "entities/objtext.h"
#include "views/membershipops.h"
#include "views/colourchooser.h"
#include "views/viewcases.h"
#include "views/viewloadbase.h"
#include "models/sortfilterproxy.h"
#include "journey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <memory>

namespace {
// The caller owns the window through the returned pointer, so delete-on-close is switched off:
// otherwise closing the window would delete it a second time. Callers declare the document first,
// so the window is destroyed before the document it points to.
template <typename W> std::unique_ptr<W> openWindow(document &doc) {
  std::unique_ptr<W> w(new W(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  return w;
}

// A separator is written as "|", so comparing the list checks where the dividing line stands as
// well as the order of the texts.
QStringList actionTexts(const QMenu *menu) {
  QStringList out;
  for (QAction *a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("|") : a->text());
  return out;
}

// The colour dialog answers with a chosen colour and records its title and
// starting colour; restored when the test ends.
struct scriptedColours_t {
  // A default QColor is invalid, so a test that leaves this unset plays the part of a user who
  // cancels the dialog.
  QColor answer;
  QString title;
  QColor initial;
  int asked = 0;
  // Member initialisers run before the constructor body, so this copy is taken while the former
  // dialog is still installed.
  colourDialog_t saved = colourDialog();
  scriptedColours_t() {
    // The lambda captures this object's address, so the object has to stay where it was built
    // until the destructor puts the saved dialog back.
    colourDialog() = [this](const QColor &start, QWidget *, const QString &t) {
      ++asked;
      initial = start;
      title = t;
      return answer;
    };
  }
  ~scriptedColours_t() { colourDialog() = saved; }
};

// Reads one pixel from the middle of a 32 by 32 rendering, clear of any border drawn at the edge.
QRgb swatchColour(const QIcon &icon) {
  return icon.pixmap(32, 32).toImage().pixel(16, 16);
}
QRgb swatchColour(const QAbstractButton *button) {
  return swatchColour(button->icon());
}
// What a swatch of the colour shows (semi-transparent pixels are stored
// premultiplied, so they read back rounded).
QRgb shownColour(QRgb colour) {
  // The expected colour passes through the same swatch, pixmap and pixel steps as the button's
  // icon, so both sides of a comparison are rounded alike.
  return swatchColour(colourSwatch(QColor::fromRgba(colour)));
}

// A model with three loadcases A, B, C (name order; C made first), a node
// load in all three, a member load in none, a node and a member.
struct loadedModel_t {
  // Declared first, so the document is built before the constructor body fills it. The pointers
  // below refer to its entities and are never deleted here.
  document doc;
  groupLoadcase *a, *b, *c;
  objNode *n1, *n2;
  objMember *m;
  objNodeLoad *load;
  objDistLoad *dist;
  loadedModel_t() {
    // The order of creation, C, A, B, differs from the name order, so code that took the first one
    // made instead of the first by name would be caught.
    c = doc.loadcaseModel->createEntity(QStringLiteral("C"));
    a = doc.loadcaseModel->createEntity(QStringLiteral("A"));
    b = doc.loadcaseModel->createEntity(QStringLiteral("B"));
    n1 = doc.nodeModel->createEntity(QStringLiteral("N1"));
    n2 = doc.nodeModel->createEntity(QStringLiteral("N2"));
    m = doc.memberModel->createEntity(QStringLiteral("M1"));
    m->setNodeA(n1);
    m->setNodeB(n2);
    load = doc.nodeLoadModel->createEntity(QStringLiteral("L1"));
    load->setNode(n1);
    for (groupLoadcase *lc : {a, b, c})
      load->joinLoadcase(lc);
    dist = doc.distLoadModel->createEntity(QStringLiteral("D1"));
    dist->setMember(m);
    // Updates are flushed before the undo history is cleared, so a test starts with settled counts
    // and with nothing to undo.
    entityUpdater().flushPendingUpdates();
    doc.clearUndo();
  }
  QString cases(const objNodeLoad *l) const { return names(l->loadcases); }
  QString cases(const objDistLoad *l) const { return names(l->loadcases); }
  // Sorting makes the result independent of the set's own order: a set holding C and A reads "AC",
  // and an empty set reads as an empty string. The joined text is unambiguous because the names
  // are single letters.
  static QString names(const loadcaseSet_t &set) {
    QStringList out;
    for (const groupLoadcase *lc : set)
      out << lc->name();
    out.sort();
    return out.join(QString());
  }
};
} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for its namesake. The class has no fields, so nothing is carried from one test to the next
// through it.
class tst_caseWindows : public QObject {
  Q_OBJECT
private slots:
  // Test mode moves the standard writable paths to separate locations, so files written there do
  // not mix with the user's own.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void loadcaseTextsAndMenu();
  void groupTextsAndTextures();
  void shellOpensThem();
  void usageAndSortableStoredAtOnce();
  void tabReachesSortable_data();
  void tabReachesSortable();
  void colourChoosers_data();
  void colourChoosers();
  void swatchesFollowTheItem();
  void countsAndSelectionMenu();
  void countsFollowLoadsMadeWhileOpen();
  void clickShowsFirstCaseByName();
  void applyToMixedSelection_data();
  void applyToMixedSelection();
  void groupApplyAndSelect();
  void styleApplyAndUnapply();
  void appliedStyleRedrawsLabels();
};

void tst_caseWindows::loadcaseTextsAndMenu() {
  document doc;
  // Set before the window opens, since the title checked below contains it.
  doc.fileTitle = QStringLiteral("f.ormo");
  auto w = openWindow<viewLoadcase>(doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Loadcase (f.ormo) - ORMO"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("loadcase"));
  QCOMPARE(w->usageField()->count(), 3);
  QCOMPARE(w->usageField()->itemText(1), QStringLiteral("Annotation"));
  QCOMPARE(w->usageField()->toolTip(), QStringLiteral("The purpose of the loadcase"));
  QCOMPARE(w->sortableField()->text(), QStringLiteral("Sortable"));
  const char *texts[5] = {"Node load colour", "Member load colour", "Settlement colour",
                          "Thermal effect colour", "LOF colour"};
  for (int k = 0; k < 5; ++k) {
    QCOMPARE(w->colourButton(k)->text(), QString::fromLatin1(texts[k]));
    // The buttons refuse keyboard focus, which keeps them out of the Tab round that
    // tabReachesSortable walks.
    QCOMPARE(w->colourButton(k)->focusPolicy(), Qt::NoFocus);
  }
  QCOMPARE(w->colourButton(4)->toolTip(),
           QStringLiteral("The rendered colour of lack-of-fits in this loadcase"));
  QStringList labels;
  for (QLabel *l : w->findChildren<QLabel *>())
    labels << l->text();
  for (const char *t : {"Name", "Usage", "Node loads:", "Member loads:", "Settlements:",
                        "Thermal effects:", "LOFs:"})
    QVERIFY2(labels.contains(QString::fromLatin1(t)), t);
  // The selection submenu has to be the last entry of the item menu; an action appended after it
  // would fail here.
  QCOMPARE(w->itemMenu()->actions().last()->menu(), w->selectionSubmenu());
  QCOMPARE(actionTexts(w->selectionSubmenu()),
           QStringList({"Select", "Deselect", "Select uncased loads", "Deselect uncased loads", "|",
                        "Apply", "Apply Exclusively", "Unapply"}));
  QCOMPARE(w->selectNoneAction()->toolTip(),
           QStringLiteral("Add uncased items to the current selection"));
  // With wrapping off, Tab past the last field stays on the same item, as tabReachesSortable
  // checks with real key presses.
  QVERIFY(!w->wrapToNextItem);
}

void tst_caseWindows::groupTextsAndTextures() {
  document doc;
  doc.fileTitle = QStringLiteral("f.ormo");
  const char *flags[4] = {"U", "L", "V", "X"};
  // Makes R0 to R3 with the flags U, L, V and X, one each, so each flag is tested separately by
  // whether its resource is offered.
  for (int k = 0; k < 4; ++k) {
    absResource *r = doc.resourceModel->createEntity(QStringLiteral("R%1").arg(k));
    r->link->flags = QString::fromLatin1(flags[k]);
  }
  doc.groupModel->createEntity(QStringLiteral("G1"));
  auto w = openWindow<viewGroup>(doc);
  QCOMPARE(w->windowTitle(), QStringLiteral("Group (f.ormo) - ORMO"));
  QCOMPARE(w->settingsGroup(), QStringLiteral("group"));
  QCOMPARE(w->usageField()->count(), 4);
  QCOMPARE(w->usageField()->itemText(2), QStringLiteral("Camera"));
  QCOMPARE(w->colourButton(0)->text(), QStringLiteral("Node colour"));
  QCOMPARE(w->colourButton(1)->text(), QStringLiteral("Member colour"));
  QCOMPARE(actionTexts(w->selectionSubmenu()),
           QStringList({"Select", "Deselect", "Select ungrouped items", "Deselect ungrouped items",
                        "|", "Apply", "Apply Exclusively", "Unapply"}));
  // The resources flagged U, L or V, and "<none>"; not the one flagged X.
  QStringList offered;
  for (int i = 0; i < w->textureField()->count(); ++i)
    offered << w->textureField()->itemText(i);
  QVERIFY(offered.contains(QStringLiteral("R0")));
  QVERIFY(offered.contains(QStringLiteral("R1")));
  QVERIFY(offered.contains(QStringLiteral("R2")));
  QVERIFY(!offered.contains(QStringLiteral("R3")));
  // On "<new>" the texture and the colours are disabled.
  w->slot_setCurrentIndex(doc.groupModel->count());
  QVERIFY(!w->textureField()->isEnabled());
  QVERIFY(!w->colourButton(0)->isEnabled());
  w->slot_setCurrentIndex(QStringLiteral("G1"));
  QVERIFY(w->textureField()->isEnabled());
  QVERIFY(w->colourButton(1)->isEnabled());
}

void tst_caseWindows::shellOpensThem() {
  mainWindow shell;
  // A new document is made first, so the two windows have one to open on.
  shell.slot_fileNew();
  shell.openerAction(windowKind::loadcase)->trigger();
  shell.openerAction(windowKind::group)->trigger();
  // findChild gives null when there is no such window, and QVERIFY leaves the test on failure, so
  // the visibility check below never follows a null pointer.
  QVERIFY(shell.findChild<viewLoadcase *>());
  QVERIFY(shell.findChild<viewGroup *>());
  QVERIFY(shell.findChild<viewGroup *>()->isVisible());
  shell.close();
}

void tst_caseWindows::usageAndSortableStoredAtOnce() {
  loadedModel_t m;
  auto w = openWindow<viewLoadcase>(m.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("B"));
  QComboBox *usage = w->usageField();
  usage->setFocus(Qt::OtherFocusReason);
  usage->setCurrentIndex(1);
  // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so the
  // signal is sent by hand to stand for the pick.
  emit usage->activated(1);
  // Checked with no change of item or field in between, which is what shows that the pick was
  // stored at once.
  QCOMPARE(m.b->usage, int(groupLoadcase::usageAnnotation));
  usage->setFocus(Qt::OtherFocusReason);
  // Remembered so that the click can be shown to leave the focus where it was, although the same
  // box does take focus through Tab.
  QWidget *focused = QApplication::focusWidget();
  QCheckBox *box = w->sortableField();
  const QPoint onBox(6, box->height() / 2); // the box, not the empty end of the row
  QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
  QVERIFY(!m.b->sortable);
  QCOMPARE(QApplication::focusWidget(), focused);
  // Neither the edit nor the click may move the window to another loadcase.
  QCOMPARE(w->current(), static_cast<abstractEntity *>(m.b));
  // The second click goes the other way, so both ticking and unticking are seen to reach the
  // entity.
  QTest::mouseClick(box, Qt::LeftButton, {}, onBox);
  QVERIFY(m.b->sortable);
}

// Tab from the name goes to the usage, then to the Sortable box (Space
// ticks it), and round again within the item.
void tst_caseWindows::tabReachesSortable_data() {
  QTest::addColumn<bool>("group");
  QTest::newRow("loadcase") << false;
  QTest::newRow("group") << true;
}

void tst_caseWindows::tabReachesSortable() {
  QFETCH(bool, group);
  loadedModel_t m;
  m.doc.groupModel->createEntity(QStringLiteral("G"));
  // Held by the common base class, so the same key sequence runs against both windows.
  std::unique_ptr<viewCaseBase> w;
  if (group)
    w = openWindow<viewGroup>(m.doc);
  else
    w = openWindow<viewLoadcase>(m.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(group ? QStringLiteral("G") : QStringLiteral("B"));
  const abstractEntity *item = w->current();
  QVERIFY(item);
  // Clicking the line edit inside the name field gives the Tab sequence a known starting point.
  QTest::mouseClick(w->nameField()->lineEdit(), Qt::LeftButton);
  const bool before = w->sortableField()->isChecked();
  // Keys are sent to the window rather than to a widget, so they travel through the window's own
  // focus handling, as typed keys do. Sending them to a fixed widget would not show where the
  // focus went.
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->usageField()));
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->sortableField()));
  QTest::keyClick(w->windowHandle(), Qt::Key_Space);
  QCOMPARE(w->current(), item);
  QCOMPARE(w->sortableField()->isChecked(), !before);
  // The mapper's row counts in the proxy's order, so the cell is read through the proxy too; the
  // same row number in the source model could be another item. Column 2 must already hold the new
  // value while the box still has the focus.
  const QModelIndex stored = w->proxy()->index(w->itemMapper()->currentIndex(), 2);
  QCOMPARE(stored.data(Qt::EditRole).toBool(), !before);
  // The round closes on the usage field, not on the name, and the item is unchanged.
  QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->usageField()));
}

// Each chooser: its dialog title, the column it writes; alpha 0 stays 0,
// Cancel (an invalid colour) changes nothing.
void tst_caseWindows::colourChoosers_data() {
  QTest::addColumn<bool>("group");
  // The number passed to colourButton(), from which the test also works out the column to check.
  QTest::addColumn<int>("button");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QColor>("answer");
  // A fully transparent answer still has red, green and blue parts, so the whole value must be
  // stored, not just the alpha.
  QTest::newRow("node load, transparent")
      << false << 0 << "Node load colour" << QColor(10, 20, 30, 0);
  QTest::newRow("lack of fit") << false << 4 << "Lack-of-fit colour" << QColor(200, 0, 0, 128);
  QTest::newRow("thermal, cancelled") << false << 3 << "Thermal effect colour" << QColor();
  QTest::newRow("group members") << true << 1 << "Member colour" << QColor(0, 0, 255, 255);
  QTest::newRow("group nodes, cancelled") << true << 0 << "Node colour" << QColor();
}

void tst_caseWindows::colourChoosers() {
  QFETCH(bool, group);
  QFETCH(int, button);
  QFETCH(QString, title);
  QFETCH(QColor, answer);
  loadedModel_t m;
  groupGroup *g = m.doc.groupModel->createEntity(QStringLiteral("G"));
  // Making G may leave an undo step, which would spoil the check that a cancelled dialog leaves
  // nothing to undo.
  m.doc.clearUndo();
  scriptedColours_t dialog;
  dialog.answer = answer;
  std::unique_ptr<viewCaseBase> w;
  modelBaseclass_statics *table = nullptr;
  abstractEntity *item = nullptr;
  if (group) {
    w = openWindow<viewGroup>(m.doc);
    w->slot_setCurrentIndex(QStringLiteral("G"));
    table = m.doc.groupModel;
    item = g;
  } else {
    w = openWindow<viewLoadcase>(m.doc);
    w->slot_setCurrentIndex(QStringLiteral("A"));
    table = m.doc.loadcaseModel;
    item = m.a;
  }
  // The colour columns start at 3 in both tables and follow the order of the buttons: lack of fit,
  // button 4, is column 7, and group members, button 1, is column 4.
  const int column = 3 + button;
  // The index is taken from the source table after the last entity is made, so no later row
  // insertion shifts it.
  const QModelIndex cell = table->index(table->rowOf(item), column);
  const QRgb before = cell.data().toUInt();
  const QRgb swatchBefore = swatchColour(w->colourButton(button));
  QCOMPARE(swatchBefore, shownColour(before));
  QTest::mouseClick(w->colourButton(button), Qt::LeftButton);
  QCOMPARE(dialog.asked, 1);
  QCOMPARE(dialog.title, title);
  // The dialog has to open on the stored colour including its alpha, hence the comparison of full
  // RGBA values.
  QCOMPARE(dialog.initial.rgba(), before);
  if (!answer.isValid()) {
    QCOMPARE(QRgb(cell.data().toUInt()), before);
    QCOMPARE(swatchColour(w->colourButton(button)), swatchBefore);
    // A cancelled dialog must not even record an empty step.
    QVERIFY(!m.doc.canUndo());
    return;
  }
  QCOMPARE(QRgb(cell.data().toUInt()), answer.rgba());
  QCOMPARE(qAlpha(cell.data().toUInt()), answer.alpha());
  QCOMPARE(swatchColour(w->colourButton(button)), shownColour(answer.rgba()));
  // One undo restores all four channels, so the colour and its alpha were written as a single
  // step.
  m.doc.undo();
  QCOMPARE(QRgb(cell.data().toUInt()), before);
}

void tst_caseWindows::swatchesFollowTheItem() {
  loadedModel_t m;
  // The two colours are opaque, so their swatches read back exactly and can be compared without
  // shownColour().
  m.a->nodeLoadColour.setRgba(qRgba(1, 2, 3, 255));
  m.b->nodeLoadColour.setRgba(qRgba(200, 100, 50, 255));
  auto w = openWindow<viewLoadcase>(m.doc);
  w->slot_setCurrentIndex(QStringLiteral("A"));
  QCOMPARE(swatchColour(w->colourButton(0)), qRgba(1, 2, 3, 255));
  w->slot_setCurrentIndex(QStringLiteral("B"));
  QCOMPARE(swatchColour(w->colourButton(0)), qRgba(200, 100, 50, 255));
  // On "<new>" the buttons are disabled and keep the last swatches.
  w->slot_setCurrentIndex(m.doc.loadcaseModel->count());
  QVERIFY(!w->colourButton(0)->isEnabled());
  QCOMPARE(swatchColour(w->colourButton(0)), qRgba(200, 100, 50, 255));
}

void tst_caseWindows::countsAndSelectionMenu() {
  loadedModel_t m;
  objNodeLoad *second = m.doc.nodeLoadModel->createEntity(QStringLiteral("L2"));
  second->setNode(m.n2);
  second->joinLoadcase(m.a);
  m.dist->joinLoadcase(m.a);
  m.doc.loadcaseModel->createEntity(QStringLiteral("E"));
  // The counts are brought up to date before the window opens. A then holds the node loads L1 and
  // L2, the member load D1 and no settlement, hence 2, 1 and 0.
  entityUpdater().flushPendingUpdates();
  auto w = openWindow<viewLoadcase>(m.doc);
  w->slot_setCurrentIndex(QStringLiteral("A"));
  QCOMPARE(w->countLabel(0)->text(), QStringLiteral("2"));
  QCOMPARE(w->countLabel(1)->text(), QStringLiteral("1"));
  QCOMPARE(w->countLabel(2)->text(), QStringLiteral("0"));

  // The signal is sent by hand, so the submenu's state is refreshed without opening a menu. "S"
  // means Select is enabled and "D" Deselect: "S-" is a case with loads, none of them selected.
  auto state = [&w]() {
    emit w->itemMenu()->aboutToShow();
    QString s;
    s += w->selectionSubmenu()->actions().at(0)->isEnabled() ? 'S' : '-';
    s += w->selectionSubmenu()->actions().at(1)->isEnabled() ? 'D' : '-';
    return s;
  };
  QCOMPARE(state(), QStringLiteral("S-"));
  // One of A's three loads is selected, so there is something left to select and something to
  // deselect.
  m.doc.selectList({m.load});
  QCOMPARE(state(), QStringLiteral("SD"));
  w->selectionSubmenu()->actions().at(0)->trigger(); // Select
  QVERIFY(m.doc.isSelected(second) && m.doc.isSelected(m.dist));
  QVERIFY(!m.doc.isSelected(m.a)); // the case itself is not selected
  // With L1, L2 and D1 all selected, nothing is left for Select to add.
  QCOMPARE(state(), QStringLiteral("-D"));
  w->selectionSubmenu()->actions().at(1)->trigger(); // Deselect
  QVERIFY(!m.doc.isSelected(m.load));
  // A loadcase without loads: neither.
  w->slot_setCurrentIndex(QStringLiteral("E"));
  QCOMPARE(state(), QStringLiteral("--"));
  // Uncased loads, whichever case is shown.
  objNodeLoad *loose = m.doc.nodeLoadModel->createEntity(QStringLiteral("L3"));
  // D1 was joined to A above and L1 and L2 have cases, so L3 is the uncased load. The window still
  // shows E, which must not matter.
  w->selectNoneAction()->trigger();
  QVERIFY(m.doc.isSelected(loose));
  QVERIFY(!m.doc.isSelected(m.load));
  w->deselectNoneAction()->trigger();
  QVERIFY(!m.doc.isSelected(loose));
}

// The counts of the loadcase shown follow the loads made, ticked and
// deleted in the load windows while it stays open.
void tst_caseWindows::countsFollowLoadsMadeWhileOpen() {
  loadedModel_t m;
  auto cases = openWindow<viewLoadcase>(m.doc);
  cases->slot_setCurrentIndex(QStringLiteral("A"));
  QCOMPARE(cases->countLabel(0)->text(), QStringLiteral("1"));
  QCOMPARE(cases->countLabel(1)->text(), QStringLiteral("0"));

  // A node load typed on "<new>" after L1 joins L1's loadcases.
  auto nodeLoads = openWindow<viewNodeLoad>(m.doc);
  QVERIFY(journey::activate(nodeLoads.get()));
  // L1 is shown just before "<new>" because the new load takes its loadcases from the item shown
  // last; starting from another item would give other counts.
  nodeLoads->slot_setCurrentIndex(QStringLiteral("L1"));
  nodeLoads->slot_setCurrentIndex(m.doc.nodeLoadModel->count());
  nodeLoads->valueField(0)->setFocus(Qt::OtherFocusReason);
  journey::fill(QStringLiteral("4"));
  QCOMPARE(m.doc.nodeLoadModel->count(), 2);
  journey::settle();
  // The new load is in A as L1 is, so the count goes from 1 to 2 with no action in the loadcase
  // window.
  QCOMPARE(cases->countLabel(0)->text(), QStringLiteral("2"));

  // The member load D1 ticked into A.
  auto memberLoads = openWindow<viewDistLoad>(m.doc);
  QVERIFY(journey::activate(memberLoads.get()));
  memberLoads->slot_setCurrentIndex(QStringLiteral("D1"));
  QVERIFY(journey::clickListTick(memberLoads->loadcaseField(), QStringLiteral("A")));
  journey::settle();
  // The entity is checked before the label, which tells a tick that was not stored from a count
  // that was not refreshed.
  QVERIFY(m.dist->loadcases.contains(m.a));
  QCOMPARE(cases->countLabel(1)->text(), QStringLiteral("1"));

  // L1 deleted.
  ptrarray<abstractEntity> gone;
  gone.items.push_back(m.load);
  QVERIFY(m.doc.deleteEntities(gone));
  journey::settle();
  // The load typed above remains, so 2 falls to 1, not to 0.
  QCOMPARE(cases->countLabel(0)->text(), QStringLiteral("1"));
}

// A load in B and C clicked from the name field shows B, the first by
// name, however the set is ordered in memory.
void tst_caseWindows::clickShowsFirstCaseByName() {
  loadedModel_t m;
  // Leaves L1 in B and C, so the A shown beforehand cannot be mistaken for the right answer.
  m.load->leaveLoadcase(m.a);
  entityUpdater().flushPendingUpdates();
  auto w = openWindow<viewLoadcase>(m.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("A"));
  w->nameField()->setFocus(Qt::OtherFocusReason);
  // The click is built by hand and given straight to the slot, so no drawing and no hit test are
  // involved.
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  nearestObject_t nearest;
  nearest.entity = m.load;
  bool taken = false;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(m.b));
  // A load of no case, or a node, is not taken.
  nearest.entity = m.dist;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(m.b));
  nearest.entity = m.n1;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(m.b));
}

// The node load is in A, B and C, the member load in none; the selection
// also holds a node and a member, which the loadcase window leaves alone.
void tst_caseWindows::applyToMixedSelection_data() {
  QTest::addColumn<QString>("shown");
  // The number is an index into the test's array of actions, so the two must keep the same order.
  QTest::addColumn<int>("command"); // 0 apply, 1 exclusively, 2 unapply
  QTest::addColumn<QString>("loadAfter");
  QTest::addColumn<QString>("distAfter");
  QTest::newRow("apply A") << "A" << 0 << "ABC"
                           << "A";
  // L1 goes from A, B, C to A alone, while D1, which had no case, gains A: an exclusive apply both
  // adds and removes.
  QTest::newRow("exclusively A: the last case C goes") << "A" << 1 << "A"
                                                       << "A";
  QTest::newRow("exclusively C") << "C" << 1 << "C"
                                 << "C";
  // D1 was never in C, so unapplying C must leave it empty; L1 keeps A and B.
  QTest::newRow("unapply C, the last case") << "C" << 2 << "AB"
                                            << "";
}

void tst_caseWindows::applyToMixedSelection() {
  QFETCH(QString, shown);
  QFETCH(int, command);
  QFETCH(QString, loadAfter);
  QFETCH(QString, distAfter);
  loadedModel_t m;
  groupGroup *g = m.doc.groupModel->createEntity(QStringLiteral("G"));
  // The node is given a group so that a loadcase command that wrongly cleared its groups would
  // show.
  m.n1->joinGroup(g);
  m.doc.clearUndo();
  auto w = openWindow<viewLoadcase>(m.doc);
  w->slot_setCurrentIndex(shown);
  m.doc.selectList({m.n1, m.load, m.m, m.dist});
  // Cleared again after the selection is made, so that the single undo below can only be the
  // command's own.
  m.doc.clearUndo();
  // Sent as if the menu were opening, so the actions are brought up to date with the selection
  // before they are tested and triggered.
  emit w->itemMenu()->aboutToShow();
  QAction *actions[3] = {w->applyItemAction(), w->applyItemExclusivelyAction(),
                         w->unapplyItemAction()};
  QVERIFY(actions[command]->isEnabled());
  actions[command]->trigger();
  QCOMPARE(m.cases(m.load), loadAfter);
  QCOMPARE(m.cases(m.dist), distAfter);
  QCOMPARE(m.n1->groups.size(), 1); // nodes and members untouched
  QVERIFY(m.m->groups.isEmpty());
  // The loadcase's own count follows.
  const QModelIndex count =
      m.doc.loadcaseModel->index(m.doc.loadcaseModel->rowOf(m.c), modelLoadcase::firstCountColumn);
  // Only L1 is counted in this column, and C is read whichever case is shown: "ABC" gives 1, while
  // "A" and "AB" give 0.
  QCOMPARE(count.data().toInt(), loadAfter.contains('C') ? 1 : 0);
  m.doc.undo();
  QCOMPARE(m.cases(m.load), QStringLiteral("ABC"));
  QCOMPARE(m.cases(m.dist), QString());
  // One undo has emptied the history, so changing both loads took one step.
  QVERIFY(!m.doc.canUndo());
}

void tst_caseWindows::groupApplyAndSelect() {
  loadedModel_t m;
  groupGroup *roof = m.doc.groupModel->createEntity(QStringLiteral("roof"));
  groupGroup *wall = m.doc.groupModel->createEntity(QStringLiteral("wall"));
  groupGroup *base = m.doc.groupModel->createEntity(QStringLiteral("base"));
  // The node joins wall before base, and wall was also created first, so showing base can only
  // come from the name order.
  m.n1->joinGroup(wall);
  m.n1->joinGroup(base);
  entityUpdater().flushPendingUpdates();
  m.doc.clearUndo();
  auto w = openWindow<viewGroup>(m.doc);
  QVERIFY(QTest::qWaitForWindowActive(w.get()));

  // A node in two groups shows the first by name.
  w->slot_setCurrentIndex(QStringLiteral("roof"));
  w->nameField()->setFocus(Qt::OtherFocusReason);
  mouseClicked_t click;
  click.buttons = Qt::LeftButton;
  nearestObject_t nearest;
  nearest.entity = m.n1;
  bool taken = false;
  w->slot_objectClickedReference(&click, &nearest, &taken);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(base));

  w->slot_setCurrentIndex(QStringLiteral("roof"));
  // A load is included in the selection to show that the group window passes over it, as the
  // loadcase window passes over nodes and members.
  m.doc.selectList({m.n1, m.n2, m.m, m.load});
  m.doc.clearUndo();
  emit w->itemMenu()->aboutToShow();
  w->applyItemExclusivelyAction()->trigger();
  QCOMPARE(m.n1->groups.size(), 1);
  QVERIFY(m.n1->groups.contains(roof));
  QVERIFY(m.m->groups.contains(roof));
  QCOMPARE(m.cases(m.load), QStringLiteral("ABC")); // loads untouched
  m.doc.undo();
  // The one undo takes roof away and brings back both wall and base, not only the group left last.
  QCOMPARE(m.n1->groups.size(), 2);
  QVERIFY(m.n1->groups.contains(wall) && m.n1->groups.contains(base));
  QVERIFY(m.m->groups.isEmpty() && m.n2->groups.isEmpty());

  // Select the group's items; ungrouped ones.
  m.doc.clearSelection();
  w->slot_setCurrentIndex(QStringLiteral("wall"));
  emit w->itemMenu()->aboutToShow();
  w->selectionSubmenu()->actions().at(0)->trigger();
  QVERIFY(m.doc.isSelected(m.n1));
  QVERIFY(!m.doc.isSelected(m.n2));
  // The undo left N2 and M1 without a group, so these are the ungrouped items to be added.
  w->selectNoneAction()->trigger();
  QVERIFY(m.doc.isSelected(m.n2) && m.doc.isSelected(m.m));
  Q_UNUSED(wall);
}

// The style pair: unapplying another style leaves it, yet the row is
// announced.
void tst_caseWindows::styleApplyAndUnapply() {
  document doc;
  absStyle *thin = doc.styleModel->createEntity(QStringLiteral("thin"));
  absStyle *bold = doc.styleModel->createEntity(QStringLiteral("bold"));
  objPoint *p = doc.pointModel->createEntity(QStringLiteral("P1"));
  // The spy starts after the point is made, so it counts only the row changes that follow.
  QSignalSpy rows(doc.pointModel, &QAbstractItemModel::dataChanged);
  membershipOps::applyStyleToItem(doc.pointModel, p, thin);
  QCOMPARE(p->style, thin);
  membershipOps::unapplyStyleFromItem(doc.pointModel, p, bold);
  QCOMPARE(p->style, thin);
  // One signal comes from applying thin and one from unapplying bold, even though the latter
  // changed nothing in the point.
  QCOMPARE(rows.count(), 2);
  membershipOps::unapplyStyleFromItem(doc.pointModel, p, thin);
  QVERIFY(!p->style);
}

// A style applied to a text and a dimension: their label images take the
// style's font and colour at once, as their lines take its colour.
void tst_caseWindows::appliedStyleRedrawsLabels() {
  document doc;
  absStyle *red = doc.styleModel->createEntity(QStringLiteral("red"));
  red->textColour.setColor(QColor(255, 0, 0));
  red->textFont = QFont(QStringLiteral("Sans"), 24, QFont::Bold);
  objText *text = doc.textModel->createEntity(QStringLiteral("T"));
  text->text = QStringLiteral("Truss T1");
  text->setExpressionText(QStringLiteral("2.63,4.85,0"));
  objDimension *dim = doc.dimensionModel->createEntity(QStringLiteral("D"));
  dim->setExpressionText(QStringLiteral("1, -2,2,0, 2,2,0, 0,2.5,0, 1,0,0"));
  // Lets the label images be made with the old look first, so there is something to be redrawn.
  entityUpdater().flushPendingUpdates();
  QVERIFY(text->image.valid() && dim->image.valid());
  // Without this difference the colour check at the end would pass even if nothing were redrawn.
  QVERIFY(text->imageColour != red->textColour.color);
  doc.selectList({text, dim});
  // The result is the number of items the style was applied to, here the text and the dimension.
  QCOMPARE(membershipOps::applyStyle(&doc, red, membershipOps::command_t::apply), 2);
  // Runs the events waiting in the queue, so the labels are compared only after any redraw posted
  // there.
  QCoreApplication::processEvents();
  // A braced list needs a single element type, so both pointers are cast to the label base class
  // they share.
  for (const labelImage_t *label :
       {static_cast<labelImage_t *>(text), static_cast<labelImage_t *>(dim)}) {
    QCOMPARE(label->imageColour, red->textColour.color);
    QCOMPARE(label->imageFont, red->textFont);
  }
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORMO_TEST(tst_caseWindows)
#include "tst_casewindows.moc"
