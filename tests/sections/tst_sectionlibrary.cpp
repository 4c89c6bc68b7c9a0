// The section library tree (branches from the name prefixes, designations in
// natural order, one level for a label of one part), selecting a name with its companion
// combo, and the read-only browser window.
#include "ormotest.h"

#include "document/document.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "models/modelmember.h"
#include "models/modelsection.h"
#include "models/modelsectiontype.h"
#include "sections/viewsectionlibrary.h"
#include "views/inputwidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <memory>

namespace {
// The tree as text: one line per item, indented by level, column 0.
QStringList treeLines(QTreeWidget *tree) {
  QStringList lines;
  // A std::function, because the lambda has to call itself by name. It writes an item before its
  // children, so an item at level 2 is indented by four blanks below its branch.
  std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int level) {
    for (int i = 0; i < item->childCount(); ++i) {
      lines << QString(level * 2, QLatin1Char(' ')) + item->child(i)->text(0);
      walk(item->child(i), level + 1);
    }
  };
  // The invisible root is the parent of the top-level items and is not listed itself, so those
  // items start at level 0 without an indent.
  walk(tree->invisibleRootItem(), 0);
  return lines;
}

// The names are created in the order given. This matters where the first name met decides how a
// branch is spelled.
void addSections(modelSection *sections, const QStringList &names) {
  for (const QString &n : names) {
    absSection *s = sections->createEntity(n);
    s->link->flags = QStringLiteral("L");
  }
}
} // namespace

class tst_sectionLibrary : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void fillTree_data();
  void fillTree();
  void itemFlagsAndSelection();
  void selectTextWithCombo();
  void browserWindow();
  void browserShowsEveryName_data();
  void browserShowsEveryName();
  void clickedMemberShowsItsSection();
};

void tst_sectionLibrary::fillTree_data() {
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<bool>("withNone");
  QTest::addColumn<QStringList>("lines");
  // The label before the colon is split at the hyphen into two branch levels, and the leaf keeps
  // the full name. Numbers are compared as numbers: 20x10 comes before 100x50, though plain text
  // order would put the "1" first.
  QTest::newRow("natural order, shared branches")
      << QStringList{"UK-UB:100x50", "UK-UB:20x10", "UK-UC:5", "EU-HE:A 100"} << false
      << QStringList{"EU",
                     "  HE",
                     "    EU-HE:A 100",
                     "UK",
                     "  UB",
                     "    UK-UB:20x10",
                     "    UK-UB:100x50",
                     "  UC",
                     "    UK-UC:5"};
  // Branches are matched without regard to letter case, so "UK-UB:b" joins the branch that
  // "Uk-ub:a" opened, and that branch keeps its spelling.
  QTest::newRow("letter case of the first met")
      << QStringList{"Uk-ub:a", "UK-UB:b"} << false
      << QStringList{"Uk", "  ub", "    Uk-ub:a", "    UK-UB:b"};
  // Without a colon the whole name serves as the label, so the same text appears as the branch and
  // as its leaf.
  QTest::newRow("no hyphen, no colon")
      << QStringList{"Plain"} << false << QStringList{"Plain", "  Plain"};
  // "Special" has no hyphen and "Special-" has nothing after it. Both give a single level and
  // share one branch.
  QTest::newRow("one part") << QStringList{"Special: Rigid Link", "Special-:x"} << false
                            << QStringList{"Special", "  Special-:x", "  Special: Rigid Link"};
  QTest::newRow("leading colon") << QStringList{":x"} << false << QStringList{"<unnamed>", "  :x"};
  // "A- B c -C" splits into A, B c and C. The first two make the branches and the third is
  // dropped, while the leaf still shows the name with its blanks.
  QTest::newRow("third part unused, blanks trimmed")
      << QStringList{"A- B c -C:x", "a-b c:y"} << false
      << QStringList{"A", "  B c", "    A- B c -C:x", "    a-b c:y"};
  QTest::newRow("none first") << QStringList{"AA-B:1"} << true
                              << QStringList{"<none>", "AA", "  B", "    AA-B:1"};
}

void tst_sectionLibrary::fillTree() {
  QFETCH(QStringList, names);
  QFETCH(bool, withNone);
  QFETCH(QStringList, lines);
  modelSection sections(nullptr, nullptr);
  addSections(&sections, names);
  QComboBox combo;
  // The tree is declared after the combo and the model, so it is destroyed before both.
  widgetComboTree tree(&combo, &sections, nullptr);
  viewSectionLibrary::fillTree(&sections, &tree, withNone, QString());
  QCOMPARE(treeLines(&tree), lines);
  // Filled again, the same.
  viewSectionLibrary::fillTree(&sections, &tree, withNone, names.last().toUpper());
  QCOMPARE(treeLines(&tree), lines);
  QVERIFY(tree.currentItem());
  // The wanted name was passed in capitals, yet the item made current carries its own spelling:
  // the lookup ignores letter case.
  QCOMPARE(tree.currentItem()->text(0), names.last());
}

void tst_sectionLibrary::itemFlagsAndSelection() {
  modelSection sections(nullptr, nullptr);
  addSections(&sections, {"UK-UB:203x133x25"});
  // Here the tree is built without a combo, and filling it must work all the same.
  widgetComboTree tree(nullptr, &sections, nullptr);
  viewSectionLibrary::fillTree(&sections, &tree, true, QString());
  QTreeWidgetItem *branch = tree.topLevelItem(1);
  QCOMPARE(branch->text(1), QStringLiteral("UK"));
  // Column 1 keeps the text as written and column 2 holds the key for sorting, which for the
  // branch is in lower case.
  QCOMPARE(branch->text(2), QStringLiteral("uk"));
  QCOMPARE(int(branch->flags()), int(Qt::ItemIsEnabled));
  QTreeWidgetItem *leaf = branch->child(0)->child(0);
  QCOMPARE(leaf->text(1), QStringLiteral("UK-UB:203x133x25"));
  QCOMPARE(leaf->text(2), abstractEntity::sortKey(QStringLiteral("UK-UB:203x133x25")));
  QCOMPARE(int(leaf->flags()), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  QCOMPARE(int(tree.topLevelItem(0)->flags()), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  // Only the displayed text loses the prefix up to the colon. The item keeps the full name, which
  // is what lookups go by.
  QCOMPARE(widgetComboTreeDelegate::shownText(leaf->text(0)), QStringLiteral("203x133x25"));
}

void tst_sectionLibrary::selectTextWithCombo() {
  modelSection sections(nullptr, nullptr);
  addSections(&sections, {"UK-UB:1", "UK-UB:2", "UK-UB:3", "UK-UC:9"});
  QComboBox combo;
  // Not deleted here, because the combo takes ownership of the view it is given below.
  auto *tree = new widgetComboTree(&combo, &sections, nullptr);
  viewSectionLibrary::fillTree(&sections, tree, true, QString());
  // Must come before setView: a tree widget brings its own model, and the combo has to use that
  // same model.
  combo.setModel(tree->model());
  combo.setModelColumn(0);
  combo.setView(tree);

  // Everything is opened first, so that the check for a collapsed branch below can fail.
  tree->expandAll();
  QVERIFY(tree->selectText(QStringLiteral("uk-ub:2"), 0));
  // A combo counts rows under its root index. Selecting a leaf makes its branch that root, so
  // "UK-UB:2" has index 1 of 3 and not a position in the whole tree.
  QCOMPARE(combo.currentIndex(), 1); // among its siblings
  QCOMPARE(combo.count(), 3);
  QCOMPARE(combo.currentText(), QStringLiteral("UK-UB:2"));
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("UK-UB:2"));
  QCOMPARE(tree->selectedItems().size(), 1);
  QVERIFY(!tree->isExpanded(tree->model()->index(1, 0)));
  // The combo's root moves to the branch but the tree's own root stays at the top, or the popup
  // would show that one branch only.
  QCOMPARE(tree->rootIndex(), QModelIndex());

  // The static form takes the tree as an argument. The other branch has one leaf, so the combo's
  // count drops to 1.
  QVERIFY(widgetComboTree::selectText(tree, QStringLiteral("UK-UC:9"), 0));
  QCOMPARE(combo.count(), 1);
  QCOMPARE(combo.currentIndex(), 0);

  // "<none>" is top-level: the combo has no current item.
  QVERIFY(tree->selectText(QStringLiteral("<none>"), 0));
  QCOMPARE(combo.currentIndex(), -1);
  QCOMPARE(combo.rootModelIndex(), QModelIndex());
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("<none>"));

  // An unknown name is reported by false and also clears the old choice, in the combo and in the
  // tree, so no earlier section stays shown for it.
  QVERIFY(!tree->selectText(QStringLiteral("missing"), 0));
  QCOMPARE(combo.currentIndex(), -1);
  QVERIFY(!tree->currentItem());
  QVERIFY(tree->selectedItems().isEmpty());

  // A rename is seen at once: the index follows the tree's items.
  tree->findItem(QStringLiteral("UK-UB:3"), 0)->setText(0, QStringLiteral("UK-UB:3a"));
  QVERIFY(!tree->findItem(QStringLiteral("UK-UB:3"), 0));
  QVERIFY(tree->selectText(QStringLiteral("UK-UB:3A"), 0));
  // The renamed item keeps its place as third among its siblings.
  QCOMPARE(combo.currentIndex(), 2);
}

void tst_sectionLibrary::browserWindow() {
  document doc;
  doc.fileTitle = QStringLiteral("frame.ormo");
  addSections(doc.sectionModel, {"UK-UB:203x133x25", "UK-UB:152x89x16"});
  auto *ub = static_cast<absSection *>(doc.sectionModel->findByName("UK-UB:203x133x25"));
  // These three are checked in display units later: 2.34e-5 m4 is 2340 cm4, 0.2032 m is 203.2 mm
  // and 4.62e-5 m3 is 46.2 cm3.
  ub->Ixx = 2.34e-5;
  ub->dX = 0.2032;
  ub->Zyy = 4.62e-5;
  std::unique_ptr<viewSectionLibrary> w(new viewSectionLibrary(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  QCOMPARE(w->windowTitle(), QStringLiteral("Section Library (frame.ormo) - ORMO"));
  QCOMPARE(w->whatsThis(), QStringLiteral("The section library can be browsed in this window."));
  QCOMPARE(w->settingsGroup(), QStringLiteral("sectionlibrary"));
  QCOMPARE(w->contextMenuPolicy(), Qt::NoContextMenu);
  QVERIFY(!w->itemMenu());
  QComboBox *name = w->nameField();
  QVERIFY(!name->isEditable());
  // The tree is the popup list of the name combo itself, not a separate widget beside it.
  QCOMPARE(name->view(), static_cast<QAbstractItemView *>(w->libraryTree()));

  // In field order, which the value checks below rely on: field 0 is Ixx, field 4 the depth and
  // field 7 Zyy.
  const QStringList tips = {"Area moment of inertia (major axis)",
                            "Area moment of inertia (minor axis)",
                            "Torsional constant",
                            "Cross-sectional area",
                            "Cross-sectional depth (major axis)",
                            "Cross-sectional width (minor axis)",
                            "Elastic modulus (major axis)",
                            "Elastic modulus (minor axis)"};
  for (int i = 0; i < 8; ++i) {
    QLineEdit *f = w->field(i);
    QVERIFY(f->isReadOnly());
    QCOMPARE(f->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f->toolTip(), tips[i]);
    QCOMPARE(f->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  }
  QStringList labels;
  for (QLabel *l : w->findChildren<QLabel *>())
    labels << l->text();
  for (const char *text : {"Name", "Ixx", "Iyy", "J", "Area", "Depth", "Width", "Zxx", "Zyy",
                           "cm<sup>4</sup>", "cm<sup>2</sup>", "mm", "cm<sup>3</sup>"})
    QVERIFY2(labels.contains(QString::fromLatin1(text)), text);

  // Choosing a name shows its values in display units, and the tree follows.
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  w->slot_setCurrentIndex(QStringLiteral("UK-UB:203x133x25"));
  QCOMPARE(w->current(), static_cast<abstractEntity *>(ub));
  QCOMPARE(w->field(0)->text().toDouble(), 2340.0);
  QCOMPARE(w->field(4)->text().toDouble(), 203.2);
  QCOMPARE(w->field(7)->text().toDouble(), 46.2);
  QCOMPARE(name->currentText(), QStringLiteral("UK-UB:203x133x25"));
  QCOMPARE(w->libraryTree()->currentItem()->text(0), QStringLiteral("UK-UB:203x133x25"));
  // Typing into a field changes nothing.
  QTest::keyClicks(w->field(0), QStringLiteral("99"));
  QCOMPARE(ub->Ixx, 2.34e-5);

  // A new library section rebuilds the tree.
  addSections(doc.sectionModel, {"EU-HE:100A"});
  // No event is handled between the creation and this lookup, so the rebuild has to happen
  // directly and not on a later turn of the event loop.
  QVERIFY(w->libraryTree()->findItem(QStringLiteral("EU-HE:100A"), 0));
}

void tst_sectionLibrary::browserShowsEveryName_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("no colon, no hyphen") << QStringLiteral("Plain");
  QTest::newRow("colon, no hyphen") << QStringLiteral("Special: Rigid Link");
  QTest::newRow("hyphen, no colon") << QStringLiteral("UK-UB");
  QTest::newRow("both") << QStringLiteral("UK-UB: 203x133x25");
}

// Whatever its name, the section chosen is the one the name combo shows.
void tst_sectionLibrary::browserShowsEveryName() {
  QFETCH(QString, name);
  document doc;
  // The second section gives the tree another branch, so the chosen name is not shown merely
  // because it is the only one.
  addSections(doc.sectionModel, {name, QStringLiteral("Other-Sections: 1")});
  std::unique_ptr<viewSectionLibrary> w(new viewSectionLibrary(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  w->slot_setCurrentIndex(name);
  // The window, the combo and the tree must agree on the name. A name with fewer parts sits at a
  // different depth in the tree, and that must not matter to any of them.
  QCOMPARE(w->current()->name(), name);
  QCOMPARE(w->nameField()->currentText(), name);
  QCOMPARE(w->libraryTree()->currentItem()->text(0), name);
}

void tst_sectionLibrary::clickedMemberShowsItsSection() {
  document doc;
  addSections(doc.sectionModel, {"UK-UB:203x133x25", "UK-UB:152x89x16"});
  auto *ub = static_cast<absSection *>(doc.sectionModel->findByName("UK-UB:152x89x16"));
  absSecType *type = doc.sectionTypeModel->createEntity(QStringLiteral("beam"));
  type->setSection(ub);
  // This type gets no section, so a member using it has nothing for the library to show.
  absSecType *own = doc.sectionTypeModel->createEntity(QStringLiteral("own"));
  objMember *m = doc.memberModel->createEntity(QStringLiteral("m1"));
  m->setSectionType(type);
  objMember *plain = doc.memberModel->createEntity(QStringLiteral("m2"));
  plain->setSectionType(own);
  std::unique_ptr<viewSectionLibrary> w(new viewSectionLibrary(&doc, nullptr));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  mouseClicked_t click;
  nearestObject_t nearest;
  // Starts as true, so the check at the end passes only if a call has cleared it.
  bool advance = true;
  nearest.entity = plain;
  QVERIFY(!w->objectClickedReference(w.get(), &click, &nearest, &advance));
  nearest.entity = type; // not a member
  QVERIFY(!w->objectClickedReference(w.get(), &click, &nearest, &advance));
  nearest.entity = m;
  // The same member is refused while the tree is the focused widget and accepted on the next line
  // for the window itself.
  QVERIFY(!w->objectClickedReference(w->libraryTree(), &click, &nearest, &advance));
  QVERIFY(w->objectClickedReference(w.get(), &click, &nearest, &advance));
  // A click that was used must not also move the focus on to the next field.
  QVERIFY(!advance);
  QCOMPARE(w->current(), static_cast<abstractEntity *>(ub));
  QCOMPARE(w->nameField()->currentText(), QStringLiteral("UK-UB:152x89x16"));
}

ORMO_TEST(tst_sectionLibrary)
#include "tst_sectionlibrary.moc"
