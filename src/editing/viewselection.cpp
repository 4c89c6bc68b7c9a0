// The selection window: its construction, the type filters, the counts, the
// bulk selection commands and the picks from the 3D views.

#include "editing/viewselection.h"

#include "app/appglobals.h"
#include "app/mainwindow.h"
#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/prefetchahead.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"
#include "models/modelexpression.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelroles.h"
#include "models/sortfilterproxy.h"
#include "views/inputwidgets.h"
#include "views/widgetmembersplit.h"
#include "world/renderdetermination.h"
#include "world/worldwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalMapper>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidgetAction>

namespace {
// The seven kinds that take part in editing, in the order of the filter rows.
constexpr int editedTypes[7] = {entityType::typeNode,         entityType::typeMember,
                                entityType::typeNodeLoad,     entityType::typeDistLoad,
                                entityType::typeSettlement,   entityType::typeLackOfFit,
                                entityType::typeThermalEffect};

// The filter row of a type code: 0 to 6 for the edited kinds, 7 for others.
int rowOfType(int type) {
  // A linear search is enough for seven kinds. The position found is the row number, so
  // typeMember, second in editedTypes, gives row 1. The filter boxes, count labels and counters
  // are indexed the same way, so reordering editedTypes means reordering those arrays too.
  for (int i = 0; i < 7; ++i)
    if (editedTypes[i] == type)
      return i;
  // Row 7 is the catch-all. With it the result stays within 0 to 7 for any type code, so callers
  // index their eight-element arrays without a range check.
  return 7;
}

QSortFilterProxyModel *makeListProxy(QObject *parent, QAbstractItemModel *source) {
  // The table proxy compares names without building their keys: a window
  // made at every open sorts the whole node and member tables.
  auto *proxy = new sortFilterProxy(parent);
  // Set before the model is attached and before sort() runs, so the first full sort already uses
  // the plain comparison.
  proxy->plainSort = true;
  proxy->setSourceModel(source);
  // Rows are sorted and filtered again when the source model changes, so the combos follow
  // entities that are added, renamed or removed while the window exists.
  proxy->setDynamicSortFilter(true);
  // Real entities and "<none>": not "<new>", not library entities.
  proxy->setFilterRole(roleFlags);
  // The two arguments build the pattern [UV]. It is not anchored, so a row stays when its flags
  // text holds either letter at any position.
  proxy->setFilterRegularExpression(
      QRegularExpression(QStringLiteral("[%1%2]").arg(QLatin1Char('U')).arg(QLatin1Char('V'))));
  proxy->setSortRole(roleSortKey);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  // Needed even with dynamic sorting on: until sort() names a column, a QSortFilterProxyModel
  // keeps the order of its source.
  proxy->sort(0, Qt::AscendingOrder);
  return proxy;
}

// Only the page itself refuses focus; the fields placed on it still take it. The parent given here
// is provisional, because adding the page to a tab or stack widget gives it a new one.
QWidget *plainPage(QWidget *parent) {
  auto *page = new QWidget(parent);
  page->setFocusPolicy(Qt::NoFocus);
  return page;
}

// Passing the page to the constructor installs the grid as that page's layout, so call this once
// per page. A widget can hold only one layout.
QGridLayout *stackGrid(QWidget *page) {
  auto *grid = new QGridLayout(page);
  grid->setSpacing(4);
  grid->setContentsMargins(0, 0, 0, 0);
  return grid;
}

// Runs a command under the wait cursor.
template <typename F> void waiting(F &&command) {
  // The scope object is a local, so it lives until the command has returned or thrown. The command
  // runs at once in the caller, which is why the slots can hand over lambdas that capture their
  // parameters by reference.
  waitCursorScope wait;
  command();
}
} // namespace

// Builds the actions, the list proxies, the three tabs and the context menu, in an order that
// matters. The proxies must exist before the first name combo is made, and the labels, actions and
// split panel must exist before slot_selectionChanged() is called near the end. A null doc is
// accepted: the title then has an empty file name and no proxies are created.
viewSelection::viewSelection(document *doc, mainWindow *main, QWidget *parent,
                             Qt::WindowFlags flags)
    : viewBaseclass(doc, nullptr, parent, flags), mainWin(main) {
  // The two-argument form of arg() fills both places in one pass, so a "%2" inside a file title is
  // shown as it is and not replaced.
  setWindowTitle(
      QStringLiteral("Selection (%1) - %2").arg(doc ? doc->fileTitle : QString(), appName));
  // Closing only hides the window: the main window keeps it for its life.
  setAttribute(Qt::WA_DeleteOnClose, false);

  // Each action is owned by the window and wired to a slot without parameters. Most are needed
  // only locally, for the context menu; deleteAction is kept in a member because
  // slot_selectionChanged() enables and disables it.
  auto makeAction = [this](const QString &text, const char *icon, const QString &tip,
                           void (viewSelection::*slot)()) {
    auto *a = new QAction(QIcon(QString::fromLatin1(icon)), text, this);
    a->setToolTip(tip);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  QAction *autoCopyAction =
      makeAction(tr("Auto-select (for copying)"), ":/action-blank.png",
                 tr("Select all objects ready for copying, dependent upon current selection"),
                 &viewSelection::slot_selectionAutoSelectForCopying);
  QAction *autoDeleteAction =
      makeAction(tr("Auto-select (for deletion)"), ":/action-blank.png",
                 tr("Select all objects ready for deletion, dependent upon current selection"),
                 &viewSelection::slot_selectionAutoSelectForDeletion);
  QAction *selectAllAction = makeAction(tr("Select all"), ":/action-selectall.png",
                                        tr("Select everything (subject to the filters)"),
                                        &viewSelection::slot_selectionAllFiltered);
  QAction *clearAction = makeAction(tr("Clear"), ":/action-clear.png", tr("Clear the selection"),
                                    &viewSelection::slot_selectionClear);
  deleteAction =
      makeAction(tr("Delete selection"), ":/action-delete.png",
                 tr("Delete everything which is selected"), &viewSelection::slot_selectionDelete);

  // One proxy per list is shared by all the combos of that kind, so many pivot and node fields
  // cost a single sort and filter of the node table instead of one each.
  if (doc) {
    nodeListProxy = makeListProxy(this, doc->nodeModel);
    memberListProxy = makeListProxy(this, doc->memberModel);
    variableListProxy = makeListProxy(this, doc->expressionModel);
  }

  totalLabel = makeLabel(QString(), Qt::AlignCenter);
  totalLabel->setToolTip(tr("The total number of objects selected"));
  tabs = new QTabWidget(this);
  tabs->setFocusPolicy(Qt::NoFocus);

  // ---------------------------------------------------------------- Summary
  QWidget *summary = plainPage(this);
  auto *summaryGrid = new QGridLayout(summary);
  // The mapper turns six buttons into one slot call that carries the button's index. That index
  // selects a row of the pairs table in slot_selectionAutoAdd(), so the tips here and the pairs
  // there must keep the same order.
  auto *autoAddMapper = new QSignalMapper(this);
  static const char *const autoAddTips[6] = {
      "Select all members involving currently selected nodes",
      "Select all node loads on currently selected nodes",
      "Select all member loads on currently selected members",
      "Select all settlements on currently selected nodes",
      "Select all lacks of fit on currently selected members",
      "Select all thermal effects on currently selected members"};
  QPushButton *autoAdd[6];
  for (int i = 0; i < 6; ++i) {
    autoAdd[i] = new QPushButton(tr("Auto-add"), summary);
    autoAdd[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    autoAdd[i]->setToolTip(tr(autoAddTips[i]));
    // qOverload<>() picks the map() overload without arguments; the checked flag that clicked()
    // sends is dropped, and the mapper finds the button through the signal's sender.
    connect(autoAdd[i], &QPushButton::clicked, autoAddMapper, qOverload<>(&QSignalMapper::map));
    autoAddMapper->setMapping(autoAdd[i], i);
  }
  connect(autoAddMapper, &QSignalMapper::mappedInt, this, &viewSelection::slot_selectionAutoAdd);

  auto *countsBox = new QGroupBox(tr("Counts and Filters"), summary);
  auto *countsGrid = new QGridLayout(countsBox);
  countsGrid->setSpacing(4);
  static const char *const filterTexts[8] = {"Nodes",           "Members",     "Node loads",
                                             "Member loads",    "Settlements", "Lack of fit",
                                             "Thermal effects", "Others"};
  // Pointers to the member variables let the loop below create each box and store it in its own
  // member. The order is that of rowOfType(), with the catch-all last.
  QCheckBox **filters[8] = {&filterNodes,       &filterMembers,     &filterNodeLoads,
                            &filterMemberLoads, &filterSettlements, &filterLacksOfFit,
                            &filterThermals,    &filterOthers};
  for (int row = 0; row < 8; ++row) {
    QCheckBox *box = makeCheckBox(tr(filterTexts[row]));
    *filters[row] = box;
    // The seven edited kinds start allowed and "Others" starts off, so until the user ticks that
    // box, filtered commands and 3D picks pass over entities of other kinds.
    box->setChecked(row < 7);
    if (row < 7)
      box->setToolTip(tr("Allows items of this type to be selected"));
    countsGrid->addWidget(box, row, 0);
    countLabels[row] = makeLabel(QString(), Qt::AlignCenter);
    countsGrid->addWidget(countLabels[row], row, 1);
    // Nodes (row 0) and Others (row 7) have no auto-add button. Button i sits one row below its
    // index: index 2, loads on selected members, lands on row 3, "Member loads".
    if (row >= 1 && row <= 6)
      countsGrid->addWidget(autoAdd[row - 1], row, 2);
  }
  auto *rule = new QFrame(countsBox);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  // The eight filter rows take grid rows 0 to 7, so the rule goes on row 8 across all three
  // columns and the total on row 9. Another filter row would have to push both down.
  countsGrid->addWidget(rule, 8, 0, 1, 3);
  countsGrid->addWidget(makeLabel(tr("Total selected:"), Qt::AlignRight | Qt::AlignVCenter), 9, 0);
  countsGrid->addWidget(totalLabel, 9, 1);
  countsBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);

  auto *buttonGrid = new QGridLayout;
  buttonGrid->setSpacing(4);
  // Text, tip and slot stay together in one table, so the loop below can create and connect each
  // button without a separate block for it.
  struct button_t {
    const char *text;
    const char *tip;
    void (viewSelection::*slot)();
  };
  static const button_t buttons[5] = {
      {"All (filtered)", "Select everything (subject to the filters)",
       &viewSelection::slot_selectionAllFiltered},
      {"All (visible)", "Select everything visible (subject to the filters)",
       &viewSelection::slot_selectionAllVisible},
      {"Auto-select (for copying)",
       "Select all objects necessary to allow copying of already selected items",
       &viewSelection::slot_selectionAutoSelectForCopying},
      {"Auto-select (for deletion)",
       "Select all objects necessary to allow deletion of already selected items",
       &viewSelection::slot_selectionAutoSelectForDeletion},
      {"Clear", "Clear the selection", &viewSelection::slot_selectionClear}};
  for (int row = 0; row < 5; ++row) {
    auto *b = new QPushButton(tr(buttons[row].text), summary);
    b->setToolTip(tr(buttons[row].tip));
    connect(b, &QPushButton::clicked, this, buttons[row].slot);
    buttonGrid->addWidget(b, row, 0);
  }
  summaryGrid->addWidget(countsBox, 0, 0, Qt::AlignTop);
  summaryGrid->addLayout(buttonGrid, 0, 1, Qt::AlignBottom);
  tabs->addTab(summary, tr("Summary"));

  // ---------------------------------------------------------------- Transreplication
  QWidget *trans = plainPage(this);
  auto *transGrid = new QGridLayout(trans);
  // Builds a group box in which a method combo chooses the visible page of a stack. The stack and
  // combo are returned through the reference parameters into the window's members. Items and pages
  // must match in number and order, since the combo's index is used directly as the page index.
  auto boxWithStack = [&](const QString &title, QStackedWidget *&stack, QComboBox *&method,
                          const QStringList &items, const std::vector<QWidget *> &pages,
                          const QString &tip, const QString &help) {
    auto *box = new QGroupBox(title, trans);
    auto *grid = new QGridLayout(box);
    grid->setSpacing(4);
    stack = new QStackedWidget(box);
    for (QWidget *p : pages)
      stack->addWidget(p);
    method = makeComboBox(false, 0, nullptr, 0);
    method->addItems(items);
    method->setFocusPolicy(Qt::ClickFocus);
    method->setCurrentIndex(0);
    method->setToolTip(tip);
    method->setWhatsThis(help);
    // The connection is made after index 0 is set, and a stack shows its first page by default, so
    // combo and stack start in step. Later changes made by code, as in closeEvent(), turn the page
    // too.
    connect(method, qOverload<int>(&QComboBox::currentIndexChanged), stack,
            &QStackedWidget::setCurrentIndex);
    grid->addWidget(method, 0, 0, 1, 2);
    grid->addWidget(stack, 1, 0, 1, 2);
    return box;
  };
  auto rowLabel = [this](const QString &text) {
    return makeLabel(text, Qt::AlignRight | Qt::AlignVCenter);
  };
  auto unitLabel = [this](const QString &text) { return makeLabel(text); };

  // Scale
  std::vector<QWidget *> scalePages{plainPage(this), plainPage(this)};
  {
    // Page 0 stays empty because it belongs to "No scaling"; the fields go on page 1, "About
    // node". The translate and rotate boxes follow the same pattern, with an empty first page.
    QGridLayout *g = stackGrid(scalePages[1]);
    const QString tip =
        tr("The scaling factor for this axis relative to the position of the pivot node.");
    QLineEdit **factors[3] = {&scaleFactorX, &scaleFactorY, &scaleFactorZ};
    const char *names[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
      *factors[i] = makeNumberEdit(QStringLiteral("1.0"));
      (*factors[i])->setToolTip(tip);
      g->addWidget(rowLabel(tr(names[i])), i, 0);
      g->addWidget(*factors[i], i, 1);
    }
    scalePivot = makeNodeCombo();
    g->addWidget(rowLabel(tr("Pivot")), 3, 0);
    g->addWidget(scalePivot, 3, 1);
  }
  QGroupBox *scaleBox = boxWithStack(
      tr("Scale"), scaleStack, scaleMethod, {tr("No scaling"), tr("About node")}, scalePages,
      tr("Method of defining scaling factors. See \"What's This\" for more information."),
      tr("<ul><li><strong>No scaling</strong>: Node coordinates are not scaled when moved or "
         "copied.</li><li><strong>About node</strong>: Node coordinates are scaled relative to "
         "the position of another node, and then translated or rotated as specified.</li></ul>"));

  // Translate
  std::vector<QWidget *> translatePages;
  // One page for each entry of the translate method list further down: none, offset, node to node,
  // slide, parametric. A new method needs an entry in the list and a page at the same index.
  for (int i = 0; i < 5; ++i)
    translatePages.push_back(plainPage(this));
  {
    QGridLayout *g = stackGrid(translatePages[1]);
    QLineEdit **offsets[3] = {&offsetX, &offsetY, &offsetZ};
    const char *names[3] = {"dX", "dY", "dZ"};
    for (int i = 0; i < 3; ++i) {
      *offsets[i] = makeNumberEdit(QStringLiteral("0.000"));
      g->addWidget(rowLabel(tr(names[i])), i, 0);
      g->addWidget(*offsets[i], i, 1);
      g->addWidget(unitLabel(tr("m")), i, 2);
    }
    // The tab order is set explicitly so that Tab steps through X, Y and Z whatever the order in
    // which the widgets were created.
    setTabOrder(offsetX, offsetY);
    setTabOrder(offsetY, offsetZ);
  }
  {
    QGridLayout *g = stackGrid(translatePages[2]);
    nodeToNodeFrom = makeNodeCombo();
    nodeToNodeTo = makeNodeCombo();
    g->addWidget(rowLabel(tr("From")), 0, 0);
    g->addWidget(nodeToNodeFrom, 0, 1);
    g->addWidget(rowLabel(tr("To")), 1, 0);
    g->addWidget(nodeToNodeTo, 1, 1);
  }
  {
    QGridLayout *g = stackGrid(translatePages[3]);
    slideNode = makeNodeCombo();
    slideNode->setToolTip(
        tr("<p>The translation offset is taken as that needed for this node to be positioned at "
           "the specified distance away from the &ldquo;from node&rdquo;.</p>"));
    slideDistance = makeNumberEdit(QStringLiteral("0.000"));
    slideFromNode = makeNodeCombo();
    g->addWidget(rowLabel(tr("Move")), 0, 0);
    g->addWidget(slideNode, 0, 1, 1, 2);
    g->addWidget(rowLabel(tr("To")), 1, 0);
    g->addWidget(slideDistance, 1, 1);
    g->addWidget(unitLabel(tr("m")), 1, 2);
    g->addWidget(rowLabel(tr("From")), 2, 0);
    g->addWidget(slideFromNode, 2, 1, 1, 2);
    // Tab follows the reading order of the page: the node to move, the distance, then the node it
    // is measured from.
    setTabOrder(slideNode, slideDistance);
    setTabOrder(slideDistance, slideFromNode);
  }
  {
    QGridLayout *g = stackGrid(translatePages[4]);
    translateVariable = makeVariableCombo();
    g->addWidget(rowLabel(tr("Variable")), 0, 0);
    g->addWidget(translateVariable, 0, 1);
  }
  QGroupBox *translateBox = boxWithStack(
      tr("Translate"), translateStack, translateMethod,
      {tr("No translation"), tr("By offset"), tr("Node to node"), tr("Slide between nodes"),
       tr("Parametric")},
      translatePages,
      tr("Method of defining translation vector. See \"What's This\" for more information."),
      tr("<ul><li><strong>No translation</strong>: Node coordinates are not translated when "
         "moved or copied.</li><li><strong>By offset</strong>: Node coordinates are translated "
         "by a simple vector offset.</li><li><strong>Node to node</strong>: The vector between "
         "two nodes is calculated and used as the translation offset for node "
         "coordinates.</li><li><strong>Slide betweens node</strong>:Move by a distance parallel "
         "to the vector between two nodes.</li><li><strong>Parametric</strong>: The offset is "
         "described by a variable.</li></ul>"));

  // Rotate
  std::vector<QWidget *> rotatePages;
  // Nine pages, in the order of the rotate method list: 0 for none, 1 to 3 for a typed angle about
  // global X, Y and Z, 4 for a typed angle about a member's direction, 5 to 7 for variables about
  // X, Y and Z, and 8 for a variable about a member's direction.
  for (int i = 0; i < 9; ++i)
    rotatePages.push_back(plainPage(this));
  const QString globalTip =
      tr("A +ve angle is anticlockwise around the axis, looking along it from the origin.");
  const QString memberTip = tr("A +ve angle is anticlockwise around the axis parallel to the "
                               "member, looking along it from end A to end B.");
  for (int i = 0; i < 3; ++i) {
    // Page 0 is "No rotation", hence the offset of one: i = 2 fills page 3, which is the entry
    // "Global +Z axis".
    QGridLayout *g = stackGrid(rotatePages[std::size_t(1 + i)]);
    axisAngle[i] = makeNumberEdit(QStringLiteral("0.0"));
    axisAngle[i]->setToolTip(globalTip);
    axisPivot[i] = makeNodeCombo();
    g->addWidget(rowLabel(tr("Angle")), 0, 0);
    g->addWidget(axisAngle[i], 0, 1);
    g->addWidget(unitLabel(tr("deg.")), 0, 2);
    g->addWidget(rowLabel(tr("Pivot")), 1, 0);
    g->addWidget(axisPivot[i], 1, 1, 1, 2);
  }
  {
    QGridLayout *g = stackGrid(rotatePages[4]);
    memberAxisAngle = makeNumberEdit(QStringLiteral("0.0"));
    memberAxisAngle->setToolTip(memberTip);
    memberAxisPivot = makeNodeCombo();
    memberAxisMember = makeMemberCombo();
    g->addWidget(rowLabel(tr("Angle")), 0, 0);
    g->addWidget(memberAxisAngle, 0, 1);
    g->addWidget(unitLabel(tr("deg.")), 0, 2);
    g->addWidget(rowLabel(tr("Pivot")), 1, 0);
    g->addWidget(memberAxisPivot, 1, 1, 1, 2);
    g->addWidget(rowLabel(tr("Member")), 2, 0);
    g->addWidget(memberAxisMember, 2, 1, 1, 2);
  }
  for (int i = 0; i < 3; ++i) {
    // The variable-driven axes start after the member page at index 4, so i = 0 fills page 5,
    // "(PM) global +X", and i = 2 fills page 7.
    QGridLayout *g = stackGrid(rotatePages[std::size_t(5 + i)]);
    axisVariable[i] = makeVariableCombo();
    axisVariable[i]->setToolTip(globalTip);
    axisVariablePivot[i] = makeNodeCombo();
    g->addWidget(rowLabel(tr("Variable")), 0, 0);
    g->addWidget(axisVariable[i], 0, 1);
    g->addWidget(unitLabel(tr("deg.")), 0, 2);
    g->addWidget(rowLabel(tr("Pivot")), 1, 0);
    g->addWidget(axisVariablePivot[i], 1, 1, 1, 2);
  }
  {
    QGridLayout *g = stackGrid(rotatePages[8]);
    memberAxisVariable = makeVariableCombo();
    memberAxisVariable->setToolTip(memberTip);
    memberAxisVariablePivot = makeNodeCombo();
    memberAxisVariableMember = makeMemberCombo();
    g->addWidget(rowLabel(tr("Variable")), 0, 0);
    g->addWidget(memberAxisVariable, 0, 1);
    g->addWidget(unitLabel(tr("deg.")), 0, 2);
    g->addWidget(rowLabel(tr("Pivot")), 1, 0);
    g->addWidget(memberAxisVariablePivot, 1, 1, 1, 2);
    g->addWidget(rowLabel(tr("Member")), 2, 0);
    g->addWidget(memberAxisVariableMember, 2, 1, 1, 2);
  }
  QGroupBox *rotateBox = boxWithStack(
      tr("Rotate"), rotateStack, rotateMethod,
      {tr("No rotation"), tr("Global +X axis"), tr("Global +Y axis"), tr("Global +Z axis"),
       tr("Parallel to member"), tr("(PM) global +X"), tr("(PM) global +Y"), tr("(PM) global +Z"),
       tr("(PM) Parallel to member")},
      rotatePages,
      tr("Method of defining rotation angles. See \"What's This\" for more information."),
      tr("<ul><li><strong>No rotation</strong>: Node coordinates are not rotated when moved or "
         "copied.</li><li><strong>Rotate around global +X/Y/Z axis</strong>: Node coordinates "
         "are rotated by an angle anticlockwise around the global axis, with the centre of "
         "rotation set at a given node.</li><li><strong>Rotate around axis parallel to "
         "member</strong>: Node coordinates are rotated by an angle anticlockwise around a "
         "vector parallel to (but not necessarily coincident to) a given member, with the "
         "centre of rotation set at a given node.</li></ul>"));

  // Options
  auto *options = new QGridLayout;
  rotateTranslationVector = makeCheckBox(tr("Rotate translation vector after each copy"));
  translateBeforeRotate = makeCheckBox(tr("Do translation before rotation"));
  for (QCheckBox *box : {rotateTranslationVector, translateBeforeRotate})
    box->setToolTip(tr("See \"What's This\" for more information."));
  rotateTranslationVector->setWhatsThis(
      tr("<p>If set, then after each copy the translation vector is rotated by the specified "
         "rotation so that the next copy is translated at an angle relative to the previous "
         "copy. If unset then the translation vector is not rotated.</p><p>In either case, for "
         "each copy the translation vector is applied relative to the previous copy.</p>"));
  translateBeforeRotate->setWhatsThis(
      tr("<p>When both a translation and a rotation are applied, this option gives the choice "
         "of whether to apply the translation first followed by the rotation of the translated "
         "positions, or to apply the rotation first followed by the translation of the rotated "
         "positions.</p>"));
  copiesSpin = makeZeroSpinBox();
  // Range and value are set before the signal is connected, so this setup does not reach
  // slot_quantityChanged() and does not count as a change by the user.
  copiesSpin->setRange(0, 100000);
  copiesSpin->setValue(0);
  copiesSpin->setToolTip(
      tr("The number of copies to generate. If '0' then the selection is moved once, not "
         "copied."));
  connect(copiesSpin, qOverload<int>(&QSpinBox::valueChanged), this,
          &viewSelection::slot_quantityChanged);
  auto *transButton = new QPushButton(tr("Transreplicate"), this);
  transButton->setToolTip(tr("Perform transreplication"));
  connect(transButton, &QPushButton::clicked, this, &viewSelection::slot_transreplicate);
  options->addWidget(rotateTranslationVector, 0, 0, 1, 2);
  options->addWidget(translateBeforeRotate, 1, 0, 1, 2);
  options->addWidget(makeLabel(tr("Number of copies:"), Qt::AlignRight | Qt::AlignVCenter), 2, 0);
  options->addWidget(copiesSpin, 2, 1, Qt::AlignLeft);
  options->addWidget(transButton, 3, 0, 1, 2, Qt::AlignRight);

  transGrid->addWidget(scaleBox, 0, 0);
  transGrid->addWidget(translateBox, 0, 1);
  transGrid->addWidget(rotateBox, 1, 0);
  transGrid->addLayout(options, 1, 1, Qt::AlignBottom);
  tabs->addTab(trans, tr("Transreplication"));

  // ---------------------------------------------------------------- Quick transform
  QWidget *quick = plainPage(this);
  auto *quickGrid = new QGridLayout(quick);
  // Works like the auto-add mapper: the index 0, 1 or 2 stands for X, Y or Z and is passed to
  // slot_selectionQuickRep(). flipPivot uses the same index, so a button and the node combo beside
  // it belong together.
  auto *quickMapper = new QSignalMapper(this);
  static const char *const flipTexts[3] = {"Flip in X about node", "Flip in Y about node",
                                           "Flip in Z about node"};
  static const char *const flipTips[3] = {
      "Flip the current selection side-to-side about the node",
      "Flip the current selection top-to-bottom about the node",
      "Flip the current selection front-to-back about the node"};
  QPushButton *go[3];
  for (int i = 0; i < 3; ++i) {
    go[i] = new QPushButton(tr("Go"), quick);
    go[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    go[i]->setToolTip(tr(flipTips[i]));
    connect(go[i], &QPushButton::clicked, quickMapper, qOverload<>(&QSignalMapper::map));
    quickMapper->setMapping(go[i], i);
  }
  connect(quickMapper, &QSignalMapper::mappedInt, this, &viewSelection::slot_selectionQuickRep);
  for (int i = 0; i < 3; ++i) {
    flipPivot[i] = makeNodeCombo();
    quickGrid->addWidget(makeLabel(tr(flipTexts[i]), Qt::AlignCenter), i, 0);
    quickGrid->addWidget(flipPivot[i], i, 1);
    quickGrid->addWidget(go[i], i, 2, Qt::AlignRight);
  }
  // Spare width is shared between column 1, the node combos, with one part and the empty column 3
  // with two. With 300 spare pixels the combos grow by about 100 and the rest stays blank on the
  // right, while the texts and buttons keep their size.
  for (int c = 0; c < 4; ++c)
    quickGrid->setColumnStretch(c, c == 1 ? 1 : (c == 3 ? 2 : 0));
  tabs->addTab(quick, tr("Quick transform"));

  layout->addWidget(tabs, 0, 0);
  setFocusPolicy(Qt::StrongFocus);
  // Focus given to the window goes on to the total label, which belongs to none of the name
  // combos. No reference field is therefore active at the start.
  setFocusProxy(totalLabel);
  totalLabel->setFocus(Qt::OtherFocusReason);

  // The member split panel joins the split menu through this action.
  memberSplitAction = new QWidgetAction(this);
  contextMenu = new QMenu(this);
  contextMenu->addAction(selectAllAction);
  contextMenu->addAction(autoCopyAction);
  contextMenu->addAction(autoDeleteAction);
  contextMenu->addAction(clearAction);
  contextMenu->addSeparator();
  contextMenu->addAction(deleteAction);
  contextMenu->addSeparator();
  splitMenu = contextMenu->addMenu(tr("Split members"));
  memberSplit = new widgetMemberSplit(false, this);
  // A QWidgetAction takes ownership of its default widget. The panel is embedded in the split
  // menu, so it can be used there without opening a dialog.
  memberSplitAction->setDefaultWidget(memberSplit);
  splitMenu->addAction(memberSplitAction);
  // Starts disabled; slot_selectionChanged() enables the action, the panel and the submenu
  // together once at least one member is selected.
  memberSplitAction->setEnabled(false);
  connect(memberSplit, &widgetMemberSplit::signal_splitFraction, this,
          &viewSelection::slot_splitFraction);
  connect(memberSplit, &widgetMemberSplit::signal_splitFragments, this,
          &viewSelection::slot_splitFragments);

  // Called directly to fill the labels and set the enabled states from the selection that already
  // exists when the window is made. It touches the count labels, deleteAction, splitMenu and the
  // split panel, so it must stay below their creation.
  slot_selectionChanged();
  copiesChanged = false;
  finishView();
}

QSize viewSelection::sizeHint() const {
  return QSize(512, 480);
}

QString viewSelection::settingsGroup() const {
  return QStringLiteral("selection");
}

// The window object outlives a close, so what should not carry over to the next opening is reset
// here. Setting the three methods to index 0 also turns their stacks to the empty page. Offsets,
// angles, pivots and the number of copies are not touched in this method.
void viewSelection::closeEvent(QCloseEvent *event) {
  copiesChanged = false;
  for (QComboBox *method : {translateMethod, rotateMethod, scaleMethod})
    method->setCurrentIndex(0);
  viewBaseclass::closeEvent(event);
}

// ---------------------------------------------------------------- builders

QComboBox *viewSelection::makeNameCombo(QSortFilterProxyModel *proxy) {
  // The cast is unchecked: it relies on makeComboBox() returning a QStringComboBox when its first
  // argument is true. The concrete type is needed for connectModelSignals().
  auto *combo = static_cast<QStringComboBox *>(makeComboBox(true, 0, proxy, 0));
  combo->connectModelSignals();
  // Without this an entry of the list could already be selected; -1 means that no node, member or
  // variable has been chosen yet.
  combo->setCurrentIndex(-1);
  combo->setFocusPolicy(Qt::StrongFocus);
  return combo;
}

// Adding the combo to nodeCombos is what lets objectClickedReference() recognise it and fill it
// from a 3D pick. A node combo made in another way would be treated there like any other widget.
QComboBox *viewSelection::makeNodeCombo() {
  QComboBox *combo = makeNameCombo(nodeListProxy);
  addSnapFilter(combo, entityType::typeNode);
  nodeCombos.push_back(combo);
  return combo;
}

QComboBox *viewSelection::makeMemberCombo() {
  QComboBox *combo = makeNameCombo(memberListProxy);
  addSnapFilter(combo, entityType::typeMember);
  memberCombos.push_back(combo);
  return combo;
}

// Variables have no shape to pick, so these combos get no snap filter and are not added to a pick
// list. While one has the focus, a 3D click goes on to change the selection.
QComboBox *viewSelection::makeVariableCombo() {
  return makeNameCombo(variableListProxy);
}

QLineEdit *viewSelection::makeNumberEdit(const QString &text) {
  QLineEdit *edit = makeLineEdit(0, Qt::AlignRight | Qt::AlignVCenter);
  edit->setText(text);
  return edit;
}

// ---------------------------------------------------------------- filters and counts

bool viewSelection::passesTypeFilters(const abstractEntity *entity) const {
  // A null entity is refused before its type code is read.
  if (!entity)
    return false;
  const QCheckBox *const boxes[8] = {filterNodes,       filterMembers,     filterNodeLoads,
                                     filterMemberLoads, filterSettlements, filterLacksOfFit,
                                     filterThermals,    filterOthers};
  return boxes[rowOfType(entity->typeCode())]->isChecked();
}

// Filters the set in place: it drops null entries, kinds whose box is off and repeated entities,
// and keeps the order of the rest. picked() depends on that order.
void viewSelection::applyTypeFilters(ptrarray<abstractEntity> &set) const {
  // The boxes are read once into an array, so a set of many thousand entities costs one array
  // lookup for each item and not a widget call.
  bool on[8];
  const QCheckBox *const boxes[8] = {filterNodes,       filterMembers,     filterNodeLoads,
                                     filterMemberLoads, filterSettlements, filterLacksOfFit,
                                     filterThermals,    filterOthers};
  for (int i = 0; i < 8; ++i)
    on[i] = boxes[i]->isChecked();
  std::vector<abstractEntity *> kept;
  kept.reserve(set.items.size());
  for (abstractEntity *e : set.items)
    if (e && on[rowOfType(e->typeCode())])
      kept.push_back(e);
  // Duplicate-free, in first-seen order.
  std::vector<abstractEntity *> sorted(kept);
  // A sorted copy shows cheaply whether there are repeats at all, and the hash set is built only
  // if there are. For A, B, A, C the copy holds the two A's side by side, so the slower pass runs
  // and leaves A, B, C. The order of kept itself is never disturbed by the sort.
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    std::vector<abstractEntity *> unique;
    QSet<const abstractEntity *> seen;
    for (abstractEntity *e : kept)
      if (!seen.contains(e)) {
        seen.insert(e);
        unique.push_back(e);
      }
    kept.swap(unique);
  }
  set.assign(kept);
}

// Recounts the whole selection from scratch and does not track differences. Three nodes, one
// member and one entity of another kind give 3 in row 0, 1 in row 1, 1 in row 7 and a total of 5.
// Without a document every count becomes zero.
void viewSelection::refreshCounts() {
  int counts[8] = {};
  int total = 0;
  if (doc) {
    const auto &items = doc->selection.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A selection of everything is read whole at each change.
      if (i + prefetchEntityAhead < items.size())
        prefetchMemory(items[i + prefetchEntityAhead]);
      const abstractEntity *e = items[i];
      // Null entries are left out of both the row counts and the total, so the total always equals
      // the sum of the eight rows.
      if (!e)
        continue;
      ++counts[rowOfType(e->typeCode())];
      ++total;
    }
  }
  totalLabel->setText(QStringLiteral("%1").arg(total));
  int *const counters[8] = {&countNodes,       &countMembers,    &countNodeLoads, &countMemberLoads,
                            &countSettlements, &countLacksOfFit, &countThermals,  &countOthers};
  for (int i = 0; i < 8; ++i) {
    *counters[i] = counts[i];
    countLabels[i]->setText(QStringLiteral("%1").arg(counts[i]));
  }
  countTotal = total;
}

// ---------------------------------------------------------------- slots

void viewSelection::slot_selectionChanged() {
  // Must come first: the lines below read countTotal and countMembers, which refreshCounts() has
  // just renewed.
  refreshCounts();
  deleteAction->setEnabled(countTotal != 0);
  splitMenu->setEnabled(countMembers != 0);
  memberSplitAction->setEnabled(countMembers != 0);
  memberSplit->setEnabled(countMembers != 0);
}

// Only records that the number of copies was altered; closeEvent() clears the flag again.
void viewSelection::slot_quantityChanged() {
  copiesChanged = true;
}

void viewSelection::slot_selectionClear() {
  if (doc)
    waiting([this] { doc->clearSelection(); });
}

void viewSelection::slot_selectionDelete() {
  if (doc)
    waiting([this] { doc->deleteSelection(); });
}

// Works from the current selection through the document and does not apply the type filters, so a
// kind whose box is off can still be added by this command.
void viewSelection::slot_selectionAutoSelectForCopying() {
  if (doc)
    waiting([this] { doc->selectReferencedClosure(); });
}

// Follows the references in the opposite direction from the copying command: it looks for what
// depends on the selected items, not for what they refer to. The type filters are not applied here
// either.
void viewSelection::slot_selectionAutoSelectForDeletion() {
  if (doc)
    waiting([this] { doc->selectDependantsClosure(); });
}

void viewSelection::slot_selectionAllFiltered() {
  if (!doc)
    return;
  // The full set is filtered before it is handed over, so the document receives one finished list
  // in one call and not a call for each entity.
  waiting([this] {
    ptrarray<abstractEntity> set;
    doc->collectAllEntities(set);
    applyTypeFilters(set);
    doc->selectList(set.items.toVector());
  });
}

void viewSelection::slot_selectionAllVisible() {
  if (!doc)
    return;
  waiting([this] {
    ptrarray<abstractEntity> set;
    // Visibility is judged by the current 3D view, its settings and its level of detail. If there
    // is no such view or it has no settings, the set stays empty and selectList() receives an
    // empty list.
    const worldWidget *view = mainWin ? mainWin->currentWorldWidget() : nullptr;
    if (view && view->settings())
      collectVisibleEntities(*doc, *view->settings(), view->renderDetail, set);
    applyTypeFilters(set);
    doc->selectList(set.items.toVector());
  });
}

void viewSelection::slot_selectionAutoAdd(int index) {
  // Each row holds the kind to start from and the kind to look for. Index 3, for example, takes
  // the selected nodes and finds the settlements on them. The table is static, so the lambda below
  // can use it without capturing it.
  static const int pairs[6][2] = {{entityType::typeNode, entityType::typeMember},
                                  {entityType::typeNode, entityType::typeNodeLoad},
                                  {entityType::typeMember, entityType::typeDistLoad},
                                  {entityType::typeNode, entityType::typeSettlement},
                                  {entityType::typeMember, entityType::typeLackOfFit},
                                  {entityType::typeMember, entityType::typeThermalEffect}};
  if (!doc || index < 0 || index >= 6)
    return;
  waiting([this, index] {
    ptrarray<abstractEntity> found;
    document::collectDependantsOfType(found, doc->selection.items.toVector(), pairs[index][0],
                                      pairs[index][1]);
    // When nothing is found the document is not called at all, so the selection stays exactly as
    // it was.
    if (!found.items.empty())
      doc->selectList(found.items.toVector());
  });
}

// Turns the identities sent by a 3D view into entities, filtered by type and free of repeats, with
// parametric dependants added on request. It uses doc without checking it, so callers must check
// first, as both slots below do.
std::vector<abstractEntity *>
viewSelection::picked(const std::vector<abstractEntity::identity_t> &identities,
                      bool withDependants) const {
  ptrarray<abstractEntity> set;
  doc->entitiesFromIdentities(identities, set);
  applyTypeFilters(set);
  std::vector<abstractEntity *> out = set.items.toVector();
  if (withDependants) {
    // The picks are filtered first: dependants of a refused pick never come.
    std::vector<abstractEntity *> dependants;
    expandParametricDependants(out, dependants);
    // The dependants go behind the picks and are not passed through the type filters themselves,
    // so a dependant can be of a kind whose box is off.
    out.insert(out.end(), dependants.begin(), dependants.end());
    // Keep the picks' order: the last picked is the master node or member.
    QSet<const abstractEntity *> seen;
    // Keeps the first appearance of each entity. Picks A, B with dependants B, C give A, B, C: B
    // keeps its place among the picks and is not repeated at the end.
    std::vector<abstractEntity *> ordered;
    for (abstractEntity *e : out)
      if (!seen.contains(e)) {
        seen.insert(e);
        ordered.push_back(e);
      }
    out.swap(ordered);
  }
  return out;
}

void viewSelection::slot_worldSelected(std::vector<abstractEntity::identity_t> identities,
                                       bool withDependants) {
  if (doc)
    waiting([&] { doc->selectList(picked(identities, withDependants)); });
}

// Uses the same filtering as selecting, so a selected entity whose type box has since been
// switched off is not deselected by this route.
void viewSelection::slot_worldDeselected(std::vector<abstractEntity::identity_t> identities,
                                         bool withDependants) {
  if (doc)
    waiting([&] { doc->deselectList(picked(identities, withDependants)); });
}

// A click in a 3D view has two uses. If the field is a node or member combo of this window, the
// click names the entity for that combo, and the result tells whether it fitted. Otherwise the
// click changes the selection, and the result is true even when nothing was hit. The advance flag
// is set only when a combo was filled.
bool viewSelection::objectClickedReference(QWidget *field, const mouseClicked_t *click,
                                           const nearestObject_t *nearest, bool *advance) {
  abstractEntity *entity = nearest ? nearest->entity : nullptr;
  if (advance)
    *advance = false;
  auto fillWith = [&](int type) {
    // A click on empty space or on the wrong kind, such as a member while a node combo is active,
    // leaves the text alone and returns false. The selection is not changed in that case either.
    if (!entity || entity->typeCode() != type)
      return false;
    // An entity whose link is null puts an empty text in the combo. The cast holds because both
    // callers first point field at the combo that was found.
    static_cast<QComboBox *>(field)->setEditText(entity->link ? entity->name() : QString());
    if (advance)
      *advance = true;
    return true;
  };
  // The focus may sit in a combo's line edit.
  auto isOneOf = [field](const std::vector<QComboBox *> &combos) {
    // Compares the field and its parent with each combo, because an editable combo's line edit is
    // its direct child. A null field matches nothing.
    for (QComboBox *c : combos)
      if (field && (field == c || field->parentWidget() == c))
        return c;
    // The null is cast so that both return statements give the lambda the same return type.
    return static_cast<QComboBox *>(nullptr);
  };
  if (QComboBox *c = isOneOf(nodeCombos)) {
    // fillWith() captured field by reference, so this assignment makes it write to the combo even
    // when the caller passed the line edit inside it.
    field = c;
    return fillWith(entityType::typeNode);
  }
  if (QComboBox *c = isOneOf(memberCombos)) {
    field = c;
    return fillWith(entityType::typeMember);
  }
  // The type filters apply only to clicks that change the selection; filling a combo above ignores
  // them, so a node can be named as a pivot while the Nodes box is off.
  if (doc && entity && passesTypeFilters(entity)) {
    // Shift with a click removes the entity from the selection, and a click without it adds the
    // entity. A missing click record counts as a click without Shift.
    if (click && (click->modifiers & Qt::ShiftModifier))
      doc->deselect(entity);
    else
      doc->select(entity);
  }
  return true;
}

#include "moc_viewselection.cpp"
