/*
 * Builds two editing windows, one for loadcases and one for groups, on a common base that supplies
 * the usage field, the sortable box, the colour buttons and the selection menu. Each constructor
 * makes these parts, lays them out and ends with finishCaseView, which shows the current row. On a
 * change of row the base class moves first, and the colours then follow the item that is current.
 * Selection commands collect the loads, nodes or members concerned and pass them to the document,
 * while the apply commands go to membershipOps. A click on an object shows its first loadcase or
 * group.
 */
#include "views/viewcases.h"

#include "document/document.h"
#include "document/pickrecords.h"
#include "entities/entitytype.h"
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
#include "models/modelroles.h"
#include "models/sortfilterproxy.h"
#include "views/colourchooser.h"
#include "views/inputwidgets.h"
#include "views/membershipops.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <algorithm>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;

// A free function has no tr(), so the translation context is named here. kind has to contain %1
// and %2; both are replaced in one call, so a file title that itself contains "%2" is left as it
// is. Without a document the title part is empty.
QString windowTitleFor(const char *kind, const document *doc) {
  return QCoreApplication::translate("viewCaseBase", kind)
      .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName());
}

// The types whose clicks the loadcase window answers, the same five kinds that loadsOf gathers.
bool isLoad(int type) {
  return type == entityType::typeNodeLoad || type == entityType::typeDistLoad ||
         type == entityType::typeSettlement || type == entityType::typeThermalEffect ||
         type == entityType::typeLackOfFit;
}
} // namespace

// ---------------------------------------------------------------- the shared construction

viewCaseBase::viewCaseBase(document *doc, QAbstractItemModel *model, QWidget *parent,
                           Qt::WindowFlags flags)
    : viewBaseclass(doc, model, parent, flags) {
  // After the window has shown the Undo.
  if (doc)
    connect(doc, &document::signal_undone, this, &viewCaseBase::caretToNameOnNew,
            Qt::QueuedConnection);
}

// Null for an index out of range, which chooseColour relies on to do nothing.
QAbstractButton *viewCaseBase::colourButton(int k) const {
  return k >= 0 && k < int(colourButtons.size()) ? colourButtons[std::size_t(k)] : nullptr;
}

// The derived constructors call this before they place the combo in their layout. The base holds
// the pointer, and the mapping is skipped when there is no mapper.
void viewCaseBase::makeUsageCombo(const QStringList &entries, const QString &toolTip,
                                  const QString &whatsThis) {
  usageCombo = makeComboBox(false, -1, nullptr, 0);
  usageCombo->setFocusPolicy(Qt::StrongFocus);
  // A field that takes the focus: a click on the window (the Sortable box
  // takes none) gives the focus back to it.
  displayWidgets.erase(std::remove(displayWidgets.begin(), displayWidgets.end(), usageCombo),
                       displayWidgets.end());
  usageCombo->addItems(entries);
  usageCombo->setToolTip(toolTip);
  usageCombo->setWhatsThis(whatsThis);
  // Column 1 holds the usage, for loadcases and groups alike.
  if (mapper)
    mapper->addMapping(usageCombo, 1);
}

// Ties the box to column 2 through a mapper of its own. It has to run before finishCaseView, so
// that the row shown there reaches this second mapper as well. Without a main mapper the box is
// made but not bound.
void viewCaseBase::makeSortableCheck(const QString &toolTip) {
  sortableCheck = makeCheckBox(tr("Sortable"));
  makeTabStop(sortableCheck);
  sortableCheck->setToolTip(toolTip);
  if (!mapper)
    return;
  // Stored at every click, without moving the focus or the item.
  auto *checkMapper = new QDataWidgetMapper(this);
  // The main mapper hands on a bare row number, which means the same item only if both mappers
  // count the rows of the same model in the same order.
  checkMapper->setModel(sortProxy);
  checkMapper->addMapping(sortableCheck, 2);
  connect(mapper, &QDataWidgetMapper::currentIndexChanged, checkMapper,
          &QDataWidgetMapper::setCurrentIndex);
  // submit() writes every widget of its mapper. With the box alone in this one, a click stores the
  // tick and leaves text being edited in other fields unwritten.
  connect(sortableCheck, &QCheckBox::clicked, checkMapper, &QDataWidgetMapper::submit);
}

// Puts the button and its column at the same position of two parallel lists, so the order of the
// calls fixes the index that the click slots pass to chooseColour. The white swatch and the
// disabled state last until showColours finds a current item.
QAbstractButton *viewCaseBase::makeColourButton(const QString &text, const QString &toolTip,
                                                int column) {
  auto *button = new QPushButton(colourSwatch(Qt::white), text, this);
  button->setEnabled(false);
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(toolTip);
  colourButtons.push_back(button);
  colourColumns.push_back(column);
  enabledWithItem.push_back(button);
  return button;
}

// Makes the two actions for items that belong to no loadcase or group, and a submenu that joins
// them with the select and apply actions of the base class. The actions exist even when there is
// no context menu to put them in.
void viewCaseBase::makeSelectionMenu(const QString &selectText, const QString &deselectText,
                                     const QString &selectTip, const QString &deselectTip) {
  selectUnownedAction = new QAction(QIcon(QStringLiteral(":/action-blank.png")), selectText, this);
  selectUnownedAction->setStatusTip(selectTip);
  selectUnownedAction->setToolTip(selectTip);
  // Both actions end in selectUnowned, which each derived window defines for its own kind of
  // items; the flag tells selecting from deselecting.
  connect(selectUnownedAction, &QAction::triggered, this, [this]() { selectUnowned(true); });
  deselectUnownedAction =
      new QAction(QIcon(QStringLiteral(":/action-blank.png")), deselectText, this);
  deselectUnownedAction->setStatusTip(deselectTip);
  deselectUnownedAction->setToolTip(deselectTip);
  connect(deselectUnownedAction, &QAction::triggered, this, [this]() { selectUnowned(false); });
  if (!contextMenu)
    return;
  selectionMenu = new QMenu(tr("Selection"), this);
  selectionMenu->addAction(selectAction);
  selectionMenu->addAction(deselectAction);
  selectionMenu->addAction(selectUnownedAction);
  selectionMenu->addAction(deselectUnownedAction);
  selectionMenu->addSeparator();
  selectionMenu->addAction(applyAction);
  selectionMenu->addAction(applyExclusivelyAction);
  selectionMenu->addAction(unapplyAction);
  contextMenu->addMenu(selectionMenu);
}

// Reads the colours through the current proxy row, so it has to run after the window has moved to
// its new row.
void viewCaseBase::showColours() {
  const bool shown = current() != nullptr;
  // With shown in the condition the loop does not start without an item, as there would be no row
  // to read a colour from.
  for (std::size_t k = 0; k < colourButtons.size() && shown; ++k)
    colourButtons[k]->setIcon(
        colourSwatch(QColor::fromRgba(currentProxyIndex(colourColumns[k]).data().toUInt())));
  // Without an item the swatches of the last one stay, disabled.
  for (QWidget *w : enabledWithItem)
    w->setEnabled(shown);
}

// Passes on the colour now stored and a callback that writes the chosen one to the same column. An
// index without a button, or a window without a current item, ends it at once.
void viewCaseBase::chooseColour(int k, const QString &title) {
  QAbstractButton *button = colourButton(k);
  if (!button || !current())
    return;
  // Captured by value, so the callback does not depend on this call still running. The free
  // function needs its leading "::", because the method of the same name hides it.
  const int column = colourColumns[std::size_t(k)];
  ::chooseColour(button, this, currentProxyIndex(column).data().toUInt(), title,
                 [this, column](unsigned int rgba) { return setCurrentData(column, rgba); });
}

// Finds out whether at least one item, and whether every item, is selected. An empty list gives
// false for the first and true for the second. Without a document no item counts as selected.
// Either pointer may be null if the caller wants only the other answer.
void viewCaseBase::selectionStateOf(const std::vector<abstractEntity *> &items, bool *anySelected,
                                    bool *allSelected) const {
  bool any = false;
  bool all = true;
  for (const abstractEntity *e : items) {
    const bool selected = doc && doc->isSelected(e);
    any = any || selected;
    all = all && selected;
    // One selected and one unselected item settle both answers. With the first item selected and
    // the second not, the loop stops at the second, however long the list is.
    if (any && !all)
      break;
  }
  if (anySelected)
    *anySelected = any;
  if (allSelected)
    *allSelected = all;
}

// The last step of the derived constructors. The row is shown only when the usage field, the
// sortable box and the colour buttons exist, since showing it fills and enables them; -1 stands
// for no row. The name field gets the focus at the end.
void viewCaseBase::finishCaseView() {
  finishView();
  wrapToNextItem = false;
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- loadcases

viewLoadcase::viewLoadcase(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseBase(doc, doc ? doc->loadcaseModel : nullptr, parent, flags) {
  setWindowTitle(windowTitleFor("Loadcase (%1) - %2", doc));
  setWhatsThis(tr("<p>A loadcase represents a set of loads and settlements which are considered "
                  "to be a single simultaneous application to the structure.</p>"));
  makeUsageCombo(
      groupLoadcase::usageNames(), tr("The purpose of the loadcase"),
      tr("<p>The purpose of the loadcase can affect the use of loads within it.</p><ul><li><strong>"
         "Analysis</strong> means that the loads will take part in the analysis.</li><li><strong>"
         "Annotation</strong> means that the loads will <em>not</em> take part in the analysis "
         "and are present purely for visual effect.</li><li><strong>Ignore</strong> means that "
         "the loadcase has no significance for analysis or display and is only relevant as a "
         "reference name.</li></ul>"));
  makeSortableCheck(tr("Set this to allow loads in this case to be sorted."));

  // The order counts: entry k becomes colour button k, takes its colour from column
  // firstColourColumn + k and is the k that the click slots use. The thermal effects, k = 3, thus
  // lie three columns after the node loads.
  const struct {
    const char *text;
    const char *tip;
  } colours[5] = {
      {"Node load colour", "The rendered colour of node load arrows in this loadcase"},
      {"Member load colour", "The rendered colour of member load envelopes in this loadcase"},
      {"Settlement colour", "The rendered colour of settlement arrows in this loadcase"},
      {"Thermal effect colour", "The rendered colour of thermal effects in this loadcase"},
      {"LOF colour", "The rendered colour of lack-of-fits in this loadcase"}};
  for (int k = 0; k < 5; ++k)
    makeColourButton(tr(colours[k].text), tr(colours[k].tip), modelLoadcase::firstColourColumn + k);
  connect(colourButtons[0], &QAbstractButton::clicked, this,
          &viewLoadcase::slot_nodeLoadColourClicked);
  connect(colourButtons[1], &QAbstractButton::clicked, this,
          &viewLoadcase::slot_distLoadColourClicked);
  connect(colourButtons[2], &QAbstractButton::clicked, this,
          &viewLoadcase::slot_settlementColourClicked);
  connect(colourButtons[3], &QAbstractButton::clicked, this,
          &viewLoadcase::slot_thermalColourClicked);
  connect(colourButtons[4], &QAbstractButton::clicked, this, &viewLoadcase::slot_lofColourClicked);

  // The mapper binds to a widget's user property unless told otherwise. A label has none, so
  // "text" is named. The counts run in the same order as the colours.
  for (int k = 0; k < 5; ++k) {
    countLabels[k] = makeLabel(QString(), Qt::AlignRight);
    if (mapper)
      mapper->addMapping(countLabels[k], modelLoadcase::firstCountColumn + k, "text");
  }

  layout->addWidget(makeLabel(tr("Name")), 0, 0, rightCentred);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1, 1, 2);
  layout->addWidget(makeLabel(tr("Usage")), 1, 0, rightCentred);
  layout->addWidget(usageCombo, 1, 1, 1, 2);
  layout->addWidget(sortableCheck, 2, 1);
  // Places node loads beside settlements and member loads beside thermal effects, which is why the
  // indices do not run in sequence.
  layout->addWidget(colourButtons[0], 3, 1);
  layout->addWidget(colourButtons[2], 3, 2);
  layout->addWidget(colourButtons[1], 4, 1);
  layout->addWidget(colourButtons[3], 4, 2);
  layout->addWidget(colourButtons[4], 5, 2);
  auto *line = new QFrame(this);
  line->setFrameStyle(QFrame::HLine | QFrame::Plain);
  line->setLineWidth(0);
  line->setMidLineWidth(0);
  layout->addWidget(line, 6, 0, 1, 3);
  auto *counts = new QGridLayout;
  // label is the index into countLabels, and a count stands one column to the right of its
  // caption. For the settlements that is label 2, with the caption in row 0, column 2 and the
  // count in column 3.
  const struct {
    const char *caption;
    int label;
    int row;
    int column;
  } places[5] = {{"Node loads:", 0, 0, 0},
                 {"Settlements:", 2, 0, 2},
                 {"Member loads:", 1, 1, 0},
                 {"Thermal effects:", 3, 1, 2},
                 {"LOFs:", 4, 2, 2}};
  for (const auto &p : places) {
    counts->addWidget(makeLabel(tr(p.caption)), p.row, p.column, rightCentred);
    counts->addWidget(countLabels[p.label], p.row, p.column + 1);
  }
  layout->addLayout(counts, 7, 0, 1, 3);

  makeSelectionMenu(tr("Select uncased loads"), tr("Deselect uncased loads"),
                    tr("Add uncased items to the current selection"),
                    tr("Remove uncased items from the current selection"));
  finishCaseView();
}

QString viewLoadcase::settingsGroup() const {
  return QStringLiteral("loadcase");
}

// The constructor gives the base class the document's loadcase table, so the current entity is a
// loadcase. A null stays null through the cast.
groupLoadcase *viewLoadcase::currentLoadcase() const {
  return static_cast<groupLoadcase *>(current());
}

void viewLoadcase::slot_setCurrentIndex(int row) {
  // Has to come first: the other way round, the swatches would show the colours of the item just
  // left.
  viewBaseclass::slot_setCurrentIndex(row);
  showColours();
}

// The number passed by this slot and the four after it is the position in the colour table of the
// constructor.
void viewLoadcase::slot_nodeLoadColourClicked() {
  chooseColour(0, tr("Node load colour"));
}
void viewLoadcase::slot_distLoadColourClicked() {
  chooseColour(1, tr("Member load colour"));
}
void viewLoadcase::slot_settlementColourClicked() {
  chooseColour(2, tr("Settlement colour"));
}
void viewLoadcase::slot_thermalColourClicked() {
  chooseColour(3, tr("Thermal effect colour"));
}
void viewLoadcase::slot_lofColourClicked() {
  chooseColour(4, tr("Lack-of-fit colour"));
}

// Collects the five kinds of load in one list of base class pointers, the form in which the
// document's selection calls take them. The list only borrows the loads. A null loadcase gives an
// empty list.
std::vector<abstractEntity *> viewLoadcase::loadsOf(const groupLoadcase *lc) const {
  std::vector<abstractEntity *> out;
  if (!lc)
    return out;
  const auto add = [&out](abstractEntity *e) { out.push_back(e); };
  lc->nodeLoads.forEach(add);
  lc->distLoads.forEach(add);
  lc->settlements.forEach(add);
  lc->thermalEffects.forEach(add);
  lc->lackOfFits.forEach(add);
  return out;
}

// Goes through the load tables at each call, so it sees the loads as they are when the command is
// given. A load is uncased when its own set of loadcases is empty; the loadcase table is not
// consulted.
std::vector<abstractEntity *> viewLoadcase::uncasedLoads() const {
  std::vector<abstractEntity *> out;
  if (!doc)
    return out;
  // Generic because the tables hold different classes of load. Each class has to offer loadcases
  // and convert to abstractEntity.
  const auto collect = [&out](const auto &rows) {
    for (auto *load : rows)
      if (load->loadcases.isEmpty())
        out.push_back(load);
  };
  collect(doc->nodeLoadModel->container.rows());
  collect(doc->distLoadModel->container.rows());
  collect(doc->settlementModel->container.rows());
  collect(doc->thermalModel->container.rows());
  collect(doc->lofModel->container.rows());
  return out;
}

// Without a document or a current loadcase the list is empty, so the answers are "none selected"
// and, at the same time, "all selected". The same goes for a loadcase without loads.
void viewLoadcase::selectionState(bool *anySelected, bool *allSelected) {
  selectionStateOf(loadsOf(doc ? currentLoadcase() : nullptr), anySelected, allSelected);
}

void viewLoadcase::slot_addToSelection() {
  if (doc && currentLoadcase())
    doc->selectList(loadsOf(currentLoadcase()));
}

void viewLoadcase::slot_removeFromSelection() {
  if (doc && currentLoadcase())
    doc->deselectList(loadsOf(currentLoadcase()));
}

// Does the work for the two menu actions and for the two slots below; select chooses the
// direction.
void viewLoadcase::selectUnowned(bool select) {
  if (!doc)
    return;
  if (select)
    doc->selectList(uncasedLoads());
  else
    doc->deselectList(uncasedLoads());
}

void viewLoadcase::slot_addUncasedToSelection() {
  selectUnowned(true);
}

void viewLoadcase::slot_removeUncasedFromSelection() {
  selectUnowned(false);
}

// This slot and the next two leave the work to one function and differ only in the command they
// pass.
void viewLoadcase::slot_applyToSelection() {
  membershipOps::applyLoadcase(doc, currentLoadcase(), membershipOps::command_t::apply);
}

void viewLoadcase::slot_applyExclusivelyToSelection() {
  membershipOps::applyLoadcase(doc, currentLoadcase(), membershipOps::command_t::applyExclusively);
}

void viewLoadcase::slot_unapplyToSelection() {
  membershipOps::applyLoadcase(doc, currentLoadcase(), membershipOps::command_t::unapply);
}

// Answers a click on a load while the name field or the window itself is in use, by going to the
// first loadcase of that load. Clicks on other types, and on loads without a loadcase, return
// false and leave the window where it is.
bool viewLoadcase::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                          const nearestObject_t *nearest, bool *advance) {
  // Set before the tests, so the caller finds a definite value even when the click is refused.
  if (advance)
    *advance = false;
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!clicked || !field || !isLoad(clicked->typeCode()))
    return false;
  // The focus may be in a child of the combo box, such as its line edit, so descendants count as
  // the name field. nameCombo is checked for null before it is asked.
  if (field != this && field != nameCombo && !(nameCombo && nameCombo->isAncestorOf(field)))
    return false;
  const groupLoadcase *first = membershipOps::firstLoadcaseOf(clicked);
  if (!first)
    return false;
  // The string overload finds the row by name. A loadcase whose link is not set is passed on as an
  // empty name.
  viewBaseclass::slot_setCurrentIndex(first->link ? first->name() : QString());
  return true;
}

// ---------------------------------------------------------------- groups

viewGroup::viewGroup(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewCaseBase(doc, doc ? doc->groupModel : nullptr, parent, flags) {
  setWindowTitle(windowTitleFor("Group (%1) - %2", doc));
  setWhatsThis(
      tr("<p>Nodes and members can be grouped together to support conceptual divisions within "
         "the model.</p><p>The most important feature is the ability to define a group as being "
         "analysable or not; only those nodes and members existing in an analysable group will "
         "take part in the analysis, the others will not.</p>"));

  // The image resources a texture may name.
  textureProxy = new QSortFilterProxyModel;
  // Without a document or its resource table the proxy has no source, and the texture list has no
  // rows to offer.
  if (doc && doc->resourceModel)
    textureProxy->setSourceModel(doc->resourceModel);
  textureProxy->setDynamicSortFilter(true);
  textureProxy->setFilterRole(roleFlags);
  // A row passes when its flags text contains a U, an L or a V.
  textureProxy->setFilterRegularExpression(
      QRegularExpression(QStringLiteral("[%1%2%3]").arg('U').arg('L').arg('V')));
  textureProxy->setSortRole(roleSortKey);
  textureProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  textureProxy->sort(0, Qt::AscendingOrder);

  makeUsageCombo(
      groupGroup::usageNames(), tr("The purpose of the group"),
      tr("<p>The purpose of the group can affect the use of nodes and members within it.</p><ul>"
         "<li><strong>Analysis</strong> means that the nodes and members will take part in the "
         "analysis.</li><li><strong>Annotation</strong> means that the nodes and members will "
         "<em>not</em> take part in the analysis and are present purely for visual effect.</li>"
         "<li><strong>Camera</strong> means that the nodes and members will <em>not</em> take "
         "part in the analysis and are used to represent the flight paths of dynamic cameras. "
         "Note that any nodes in any group can be used with cameras; the 'camera' setting is "
         "used to make the intent clear to the user when inspecting the model.</li><li><strong>"
         "Ignore</strong> means that the group has no significance for analysis or display and "
         "is only relevant as a reference name.</li></ul>"));
  makeSortableCheck(tr("Set this to allow items in this group to be sorted."));
  sortableCheck->setWhatsThis(
      tr("<p>When ticked, items in this group can be sorted, otherwise they will not be moved. "
         "To sort nodes and members, go to the relevent editing window, open its menu "
         "(right-click with mouse), and choose <b>Sort</b>.</p><p>One of the main uses of this "
         "is to prevent the rearranging of nodes in part of the model, e.g. when that part has "
         "to match the numbering scheme of a previous model or when the group is used for camera "
         "flight paths.</p>"));
  // Comes before the call for the members, so the node colour gets index 0 and the member colour
  // index 1, as the click slots expect. The colours are in columns 3 and 4.
  connect(makeColourButton(tr("Node colour"),
                           tr("The rendered colour of node points in this group"), 3),
          &QAbstractButton::clicked, this, &viewGroup::slot_nodeColourClicked);
  connect(
      makeColourButton(tr("Member colour"), tr("The rendered colour of members in this group"), 4),
      &QAbstractButton::clicked, this, &viewGroup::slot_memberColourClicked);

  textureCombo = makeComboBox(true, -1, textureProxy, 0);
  textureCombo->setEnabled(false);
  textureCombo->setToolTip(
      tr("Click to choose a JPEG or PNG file to use as a texture on rendered members"));
  textureCombo->setWhatsThis(
      tr("A texture is an image applied to each surface of a member. It can be used to represent "
         "a material, such as the grain of wood, or to apply an image to the structure."));
  if (mapper)
    mapper->addMapping(textureCombo, 5);
  // showColours switches the combo on and off along with the colour buttons, so it starts disabled
  // like them and wakes up with the first current group.
  enabledWithItem.push_back(textureCombo);

  layout->addWidget(makeLabel(tr("Name")), 0, 0, rightCentred);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1, 1, 2);
  layout->addWidget(makeLabel(tr("Usage")), 1, 0, rightCentred);
  layout->addWidget(usageCombo, 1, 1, 1, 2);
  layout->addWidget(sortableCheck, 2, 1);
  layout->addWidget(colourButtons[0], 3, 1);
  layout->addWidget(colourButtons[1], 3, 2);
  layout->addWidget(makeLabel(tr("Texture")), 4, 0, rightCentred);
  layout->addWidget(textureCombo, 4, 1, 1, 2);

  makeSelectionMenu(tr("Select ungrouped items"), tr("Deselect ungrouped items"),
                    tr("Add ungrouped items to the current selection"),
                    tr("Remove ungrouped items from the current selection"));
  finishCaseView();
}

// The proxy was created without a parent, so it is deleted here.
viewGroup::~viewGroup() {
  delete textureProxy;
}

QString viewGroup::settingsGroup() const {
  return QStringLiteral("group");
}

// Valid because the constructor hands the base class the group table; null when there is no
// current item.
groupGroup *viewGroup::currentGroup() const {
  return static_cast<groupGroup *>(current());
}

void viewGroup::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  showColours();
}

// Indices 0 and 1 in the two colour slots follow the order of the makeColourButton calls.
void viewGroup::slot_nodeColourClicked() {
  chooseColour(0, tr("Node colour"));
}

void viewGroup::slot_memberColourClicked() {
  chooseColour(1, tr("Member colour"));
}

// Lists nodes first, then members. An item is ungrouped when its own set of groups is empty, so
// one that is in several groups, or in just one, is left out.
std::vector<abstractEntity *> viewGroup::ungroupedItems() const {
  std::vector<abstractEntity *> out;
  if (!doc)
    return out;
  for (objNode *n : doc->nodeModel->container.rows())
    if (n->groups.isEmpty())
      out.push_back(n);
  for (objMember *m : doc->memberModel->container.rows())
    if (m->groups.isEmpty())
      out.push_back(m);
  return out;
}

// A group is needed before members() can be called. Without one an empty list goes in, which
// counts as none selected and all selected.
void viewGroup::selectionState(bool *anySelected, bool *allSelected) {
  groupGroup *g = doc ? currentGroup() : nullptr;
  selectionStateOf(g ? g->members() : std::vector<abstractEntity *>(), anySelected, allSelected);
}

void viewGroup::slot_addToSelection() {
  if (doc && currentGroup())
    doc->selectList(currentGroup()->members());
}

void viewGroup::slot_removeFromSelection() {
  if (doc && currentGroup())
    doc->deselectList(currentGroup()->members());
}

// The list is made anew for each command, so an item that has joined a group since the last one is
// no longer included.
void viewGroup::selectUnowned(bool select) {
  if (!doc)
    return;
  if (select)
    doc->selectList(ungroupedItems());
  else
    doc->deselectList(ungroupedItems());
}

void viewGroup::slot_addUngroupedToSelection() {
  selectUnowned(true);
}

void viewGroup::slot_removeUngroupedFromSelection() {
  selectUnowned(false);
}

// As with loadcases, the three apply slots differ only in the command.
void viewGroup::slot_applyToSelection() {
  membershipOps::applyGroup(doc, currentGroup(), membershipOps::command_t::apply);
}

void viewGroup::slot_applyExclusivelyToSelection() {
  membershipOps::applyGroup(doc, currentGroup(), membershipOps::command_t::applyExclusively);
}

void viewGroup::slot_unapplyToSelection() {
  membershipOps::applyGroup(doc, currentGroup(), membershipOps::command_t::unapply);
}

// Works like the loadcase window's method but tests no type: an entity for which firstGroupOf
// finds no group is turned away by the null test.
bool viewGroup::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                       const nearestObject_t *nearest, bool *advance) {
  if (advance)
    *advance = false;
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!clicked || !field)
    return false;
  // With the focus in another field, such as the texture, the click is refused and the window
  // stays on its group.
  if (field != this && field != nameCombo && !(nameCombo && nameCombo->isAncestorOf(field)))
    return false;
  const groupGroup *first = membershipOps::firstGroupOf(clicked);
  if (!first)
    return false;
  // A group whose link is not set is passed on as an empty name, and the click still counts as
  // used.
  viewBaseclass::slot_setCurrentIndex(first->link ? first->name() : QString());
  return true;
}

#include "moc_viewcases.cpp"
