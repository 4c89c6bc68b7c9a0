/*
 * Builds the form that edits one row of the member model and turns clicks, drops and menu commands
 * into changes to members. The constructor ties seven combo boxes to model columns through the
 * mapper, whose current index decides which member they show; slot_setCurrentIndex moves the group
 * list along with it. Clicks and drops on those fields end in setCurrentData, while the
 * single-member menu commands ask current() for their member. A typed section type name takes a
 * longer way: it waits in pendingSectionTypeName until editing ends, when the entity has to be
 * created before the mapper writes the text.
 */
#include "views/viewmember.h"

#include "document/document.h"
#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/messagepresenter.h"
#include "models/modeldof.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "models/proxytranspose.h"
#include "models/sortfilterproxy.h"
#include "views/consolidation.h"
#include "views/inputwidgets.h"
#include "views/loadwindowops.h"
#include "views/widgetmembersplit.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QWidgetAction>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;

// A drop or click may land on a child, such as the line edit inside a combo, so descendants count
// as the field. The equality test is needed because isAncestorOf is false for the widget itself. A
// null on either side gives false.
bool within(const QWidget *w, const QWidget *field) {
  return w && field && (w == field || field->isAncestorOf(w));
}

// A null reference becomes an empty string, so copying from a member without a release or section
// type writes an empty name instead of dereferencing null.
QString nameOf(const abstractEntity *e) {
  return e ? e->name() : QString();
}
} // namespace

// The order of steps matters: the proxies come before the combos that list them, the combos before
// they are mapped or filtered, and the row is selected last so that it reaches finished fields.
// doc may be null; the proxies then get a null source model, and mapper and contextMenu are tested
// before use.
viewMember::viewMember(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->memberModel : nullptr, parent, flags) {
  setWindowTitle(tr("Member (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>Members represent the structural framework and span between nodes.</p>"));

  // One node list serves both ends and the axis node, so these three combos offer the same names.
  // The proxies made here are deleted by hand in the destructor.
  nodeProxy = makeNameListProxy(doc ? doc->nodeModel : nullptr, QStringLiteral("UV"));
  dofProxy = makeNameListProxy(doc ? doc->dofModel : nullptr, QStringLiteral("UVL"));
  // Library section types are not offered: a member takes a user copy.
  sectionTypeProxy = makeNameListProxy(doc ? doc->sectionTypeModel : nullptr, QStringLiteral("UV"));

  nodeACombo = makeComboBox(true, -1, nodeProxy, 0);
  nodeBCombo = makeComboBox(true, -1, nodeProxy, 0);
  // The axis choices are a fixed list of names, not model rows, hence the null proxy. Typed text
  // is validated against the same modeNames list that objectClickedReference uses to turn a mode
  // number into text, so the two agree.
  axisCombo = makeComboBox(true, -1, nullptr, 0);
  axisCombo->setCompleter(nullptr);
  axisCombo->addItems(modelMember::modeNames());
  axisCombo->setValidator(new validatorStringList(modelMember::modeNames(), this));
  axisNodeCombo = makeComboBox(true, -1, nodeProxy, 0);
  // With click focus the Tab key passes over this field; the mouse reaches it, as do the setFocus
  // calls in objectClickedReference.
  axisNodeCombo->setFocusPolicy(Qt::ClickFocus);
  releaseACombo = makeComboBox(false, -1, dofProxy, 0);
  releaseBCombo = makeComboBox(false, -1, dofProxy, 0);
  sectionTypeCombo = makeComboBox(true, -1, sectionTypeProxy, 0);
  // transposeProxy lays the member table on its side: each member is a column of the list and its
  // fields are the rows. That is why the member is chosen with setModelColumn and unwanted fields
  // are hidden as rows.
  groupList = makeListView(-1, transposeProxy, 0);
  groupList->setFocusPolicy(Qt::NoFocus);
  // The list's rows are the member columns: only the memberships show.
  for (int r = 0; r < modelMember::firstGroupColumn; ++r)
    groupList->setRowHidden(r, true);

  nodeACombo->setToolTip(tr("The node at end A"));
  nodeBCombo->setToolTip(tr("The node at end B"));
  axisCombo->setToolTip(
      tr("The direction of the major axis. See \"What's This\" for more information."));
  axisCombo->setWhatsThis(
      tr("<p>The major axis is that pointing \"upwards\" when looking along the member in its "
         "natural orientation. It is also known as the X-X axis and typically defines the plane "
         "in which the member is strongest in bending.</p><ul><li><strong>Node</strong>: Align "
         "the major axis with a third node, such that the two end nodes and the third node "
         "define a plane. The third node must not be colinear with the end nodes.</li>"
         "<li><strong>X</strong>: Align the major axis along the global +X axis. The member "
         "must therefore not lie along this axis.</li><li><strong>Y</strong>: Align the major "
         "axis along the global +Y axis. The member must therefore not lie along this axis."
         "</li><li><strong>Z</strong>: Align the major axis along the global +Z axis. The "
         "member must therefore not lie along this axis.</li></ul><p>In a front projection "
         "(plane-frame), +X is to the right, +Y is upwards, and +Z is into the screen.</p>"));
  axisNodeCombo->setToolTip(tr("If the major axis points to a node, then this is that node"));
  sectionTypeCombo->setToolTip(tr("Section type, defining the size, shape, and properties"));
  releaseACombo->setToolTip(tr("The applied release at end A, or empty if fully fixed"));
  releaseBCombo->setToolTip(tr("The applied release at end B, or empty if fully fixed"));
  groupList->setToolTip(tr("The groups to which this member belongs"));

  // groupList is not mapped, since it shows many cells of one member and not a single value. It
  // follows the mapper through slot_setCurrentIndex instead.
  if (mapper) {
    mapper->addMapping(nodeACombo, modelMember::columnNodeA);
    mapper->addMapping(nodeBCombo, modelMember::columnNodeB);
    mapper->addMapping(axisCombo, modelMember::columnMode);
    mapper->addMapping(axisNodeCombo, modelMember::columnAxisNode);
    mapper->addMapping(releaseACombo, modelMember::columnDofA);
    mapper->addMapping(releaseBCombo, modelMember::columnDofB);
    mapper->addMapping(sectionTypeCombo, modelMember::columnSectionType);
  }
  // Ahead of the mapper's own filter: a new section-type name is created
  // before the field's text is written, so the write finds it.
  sectionTypeCombo->installEventFilter(this);

  auto *nameRow = new QHBoxLayout;
  if (headerLayout)
    nameRow->addLayout(headerLayout);
  nameRow->addWidget(makeGotoButton());
  layout->addWidget(makeLabel(tr("Name"), Qt::AlignCenter), 0, 0, rightCentred);
  layout->addWidget(makeFreezeButton(nameCombo, mapper, true, Qt::StrongFocus, Qt::ClickFocus), 0,
                    1);
  layout->addLayout(nameRow, 0, 2, 1, 3);

  // Places a label in column 0, the freeze button in column 1 and the field across columns 2 and
  // 3. The last argument goes on to makeFreezeButton: true for the two releases, false for the
  // other fields.
  auto addRow = [this](int row, const QString &label, QWidget *field, bool frozen) {
    layout->addWidget(makeLabel(label, Qt::AlignCenter), row, 0, rightCentred);
    layout->addWidget(makeFreezeButton(field, mapper, frozen, Qt::StrongFocus, Qt::ClickFocus), row,
                      1);
    layout->addWidget(field, row, 2, 1, 2);
  };
  addRow(1, tr("Node A"), nodeACombo, false);
  addRow(2, tr("Node B"), nodeBCombo, false);
  // The axis row cannot use addRow, because two fields share it: the mode in column 2 and the node
  // in column 3. One freeze button serves both, so the two halves of an axis definition are held
  // together.
  layout->addWidget(makeLabel(tr("Maj. axis"), Qt::AlignCenter), 3, 0, rightCentred);
  QAbstractButton *axisFreeze =
      makeFreezeButton(axisCombo, mapper, false, Qt::StrongFocus, Qt::ClickFocus);
  addFrozenField(axisFreeze, axisNodeCombo, mapper, Qt::ClickFocus, Qt::ClickFocus);
  layout->addWidget(axisFreeze, 3, 1);
  layout->addWidget(axisCombo, 3, 2);
  layout->addWidget(axisNodeCombo, 3, 3);
  addRow(4, tr("Section"), sectionTypeCombo, false);
  addRow(5, tr("Release A"), releaseACombo, true);
  addRow(6, tr("Release B"), releaseBCombo, true);
  // Starting at row 1 and spanning 6 rows, the list ends at row 6, beside everything from Node A
  // to Release B.
  layout->addWidget(groupList, 1, 4, 6, 1);
  // The memberships of the last member always carry into a new one.
  makeListFreezeButton(groupList, true, modelMember::firstGroupColumn, -1, Qt::NoFocus, Qt::NoFocus)
      ->hide();

  // The entity types given here mirror what objectClickedReference accepts for each field: nodes
  // for the ends, members for the section and releases, both for the axis. Change the two
  // together, since a type offered here but turned down there writes nothing.
  addSnapFilter(nameCombo, entityType::typeMember);
  addSnapFilter(nodeACombo, entityType::typeNode);
  addSnapFilter(nodeBCombo, entityType::typeNode);
  addSnapFilter(axisCombo, entityType::typeMember, entityType::typeNode);
  addSnapFilter(axisNodeCombo, entityType::typeMember, entityType::typeNode);
  addSnapFilter(sectionTypeCombo, entityType::typeMember);
  addSnapFilter(releaseACombo, entityType::typeMember);
  addSnapFilter(releaseBCombo, entityType::typeMember);
  for (QWidget *field :
       {static_cast<QWidget *>(nodeACombo), static_cast<QWidget *>(nodeBCombo),
        static_cast<QWidget *>(axisCombo), static_cast<QWidget *>(axisNodeCombo),
        static_cast<QWidget *>(sectionTypeCombo), static_cast<QWidget *>(releaseACombo),
        static_cast<QWidget *>(releaseBCombo), static_cast<QWidget *>(groupList)})
    editors.append(field);

  // lineEdit() is null for a combo that is not editable. textEdited is emitted for the user's
  // typing but not for setText, so a name the mapper loads into the field does not become a
  // pending section type.
  if (QLineEdit *line = sectionTypeCombo->lineEdit()) {
    connect(line, &QLineEdit::editingFinished, this, &viewMember::slot_sectypeEdited);
    connect(line, &QLineEdit::textEdited, this, &viewMember::slot_sectypeNameChanged);
  }

  if (contextMenu) {
    // Each action is a child of the window and is freed with it. An empty tip is skipped, which
    // leaves Qt's default tool tip, derived from the action's text.
    auto makeAction = [this](const QString &text, const QString &tip, void (viewMember::*slot)()) {
      auto *a = new QAction(QIcon(QStringLiteral(":/action-blank.png")), text, this);
      if (!tip.isEmpty())
        a->setToolTip(tip);
      connect(a, &QAction::triggered, this, slot);
      return a;
    };
    swapEndsAction = makeAction(tr("Swap ends"),
                                tr("Swaps the nodes A and B of the member, preserving releases "
                                   "and loading conditions"),
                                &viewMember::slot_swapEnds);
    contextMenu->addAction(swapEndsAction);
    // The tool tip speaks of swapping ends; the sort renames only.
    connect(loadWindowOps::addSortAction(
                contextMenu, this,
                tr("Swaps all member ends around from low to high and sorts the members in "
                   "alphanumerical order.")),
            &QAction::triggered, this, &viewMember::slot_sort);
    connect(loadWindowOps::addRenumberAction(
                contextMenu, this,
                tr("Renumbers all members whose names contain only a single number.")),
            &QAction::triggered, this, &viewMember::slot_renumber);
    contextMenu->addAction(
        makeAction(tr("Consolidate all"), QString(), &viewMember::slot_consolidate));
    // The menu starts disabled; slot_menuAboutToBeShown enables it once there is a member with two
    // valid end nodes.
    splitMenu = new QMenu(tr("Split"), this);
    splitMenu->setEnabled(false);
    splitWidget = new widgetMemberSplit(true, this);
    // QWidgetAction lets a whole panel sit in the menu as an entry, and setDefaultWidget passes
    // ownership of the panel to the action.
    auto *splitAction = new QWidgetAction(this);
    splitAction->setDefaultWidget(splitWidget);
    splitMenu->addAction(splitAction);
    connect(splitWidget, &widgetMemberSplit::signal_splitFragments, this,
            &viewMember::slot_splitFragments);
    connect(splitWidget, &widgetMemberSplit::signal_splitFraction, this,
            &viewMember::slot_splitFraction);
    contextMenu->addMenu(splitMenu);
    selectionMenu = new QMenu(tr("Selection"), this);
    selectionSwapEndsAction =
        makeAction(tr("Swap ends"),
                   tr("Swaps the nodes A and B of all selected members, preserving releases and "
                      "loading conditions"),
                   &viewMember::slot_selectionSwapEnds);
    selectionMenu->addAction(selectionSwapEndsAction);
    contextMenu->addMenu(selectionMenu);
  }
  setAcceptDrops(true);
  finishView();
  // Brings the group list to the row the mapper already stands on; without a mapper, -1 stands for
  // no row.
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

// The proxies go before the combos that display them, which the QWidget base destroys afterwards.
// QComboBox copes with this by falling back to an empty model when its own is destroyed.
viewMember::~viewMember() {
  delete nodeProxy;
  delete dofProxy;
  delete sectionTypeProxy;
}

QString viewMember::settingsGroup() const {
  return QStringLiteral("member");
}

// The base call must come first, as the list's column is read back from the mapper and not taken
// from row; that keeps the list on the same member as the combos. Dropping the pending name stops
// text typed for one member from creating a section type after the view has moved to another.
void viewMember::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  if (groupList && mapper)
    groupList->setModelColumn(mapper->currentIndex());
  pendingSectionTypeName.clear();
}

// Menu states are worked out afresh each time the menu opens, so nothing has to track changes of
// the member in between. Splitting needs both end nodes set and valid, whereas swapping only needs
// a member.
void viewMember::slot_menuAboutToBeShown() {
  viewBaseclass::slot_menuAboutToBeShown();
  auto *member = static_cast<objMember *>(current());
  if (swapEndsAction)
    swapEndsAction->setEnabled(member != nullptr);
  if (!splitMenu)
    return;
  if (member && splitWidget)
    splitWidget->slot_setLength(member->length);
  splitMenu->setEnabled(member && member->nodeA && member->nodeB && member->nodeA->isValid() &&
                        member->nodeB->isValid());
}

// The member is looked up when the signal arrives, not remembered from the opening of the menu.
void viewMember::slot_splitFragments(int fragments) {
  auto *member = static_cast<objMember *>(current());
  if (!member || !doc)
    return;
  doc->splitMemberEqually(member, fragments, false, nullptr, false);
  // Using a widget inside a menu does not close it the way triggering an ordinary action does, so
  // the menu is closed explicitly.
  if (contextMenu)
    contextMenu->close();
}

void viewMember::slot_splitFraction(double fraction, bool fromA) {
  auto *member = static_cast<objMember *>(current());
  if (!member || !doc)
    return;
  doc->splitMember(member, fraction, fromA, false, nullptr, false);
  if (contextMenu)
    contextMenu->close();
}

// Qt runs the most recently installed event filter first, which gives this one its lead. The event
// is passed on to the base and not swallowed, so the field's ordinary focus handling still
// follows.
bool viewMember::eventFilter(QObject *watched, QEvent *event) {
  // As the field's own editing ends: not while its completer pops up.
  if (watched == sectionTypeCombo && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
    slot_sectypeEdited();
  return viewBaseclass::eventFilter(watched, event);
}

// Each keystroke replaces the stored text, so only the last state counts. Emptying the field
// stores an empty name, which slot_sectypeEdited ignores.
void viewMember::slot_sectypeNameChanged(const QString &text) {
  pendingSectionTypeName = text;
}

// Both the event filter and editingFinished lead here, often for the same loss of focus. Taking
// the name and clearing the member at once lets the first call do the work; a second call, or one
// caused by the message taking the focus, finds nothing pending and returns.
void viewMember::slot_sectypeEdited() {
  const QString name = pendingSectionTypeName;
  pendingSectionTypeName.clear();
  if (name.trimmed().isEmpty() || !doc || !doc->sectionTypeModel || !mapper)
    return;
  // Names are matched without regard to case, library types included.
  if (doc->sectionTypeModel->findByName(name))
    return;
  // If the model refuses the name, nothing is written here and no message appears.
  if (!doc->sectionTypeModel->createEntity(name))
    return;
  // The row is noted before the write and the message, so slot_setFocusToSecType can return to
  // this member whatever row the mapper stands on by then.
  sectionTypeReturnRow = mapper->currentIndex();
  setCurrentData(modelMember::columnSectionType, name);
  messagePresenter::instance().show(
      messagePresenter::information, QString(),
      tr("A new Section Type has been created but requires a definition."),
      messagePresenter::buttonsOk, messagePresenter::answerOk, this);
  // A zero timer runs once control is back in the event loop. Setting the focus right here would
  // fall in the middle of the focus change being handled, which would then carry it away again.
  QTimer::singleShot(0, this, &viewMember::slot_setFocusToSecType);
}

// Setting the mapper's index refills the mapped fields from the model even when the row is
// unchanged, so the combo shows what was stored.
void viewMember::slot_setFocusToSecType() {
  if (!sectionTypeCombo || !mapper)
    return;
  sectionTypeCombo->setFocus(Qt::OtherFocusReason);
  mapper->setCurrentIndex(sectionTypeReturnRow);
}

// The active field decides what a click means. On the window or the name field a member is shown;
// elsewhere a node or a member supplies a value for the current row. The result is false when the
// click was of no use to the field or the write failed.
bool viewMember::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                        const nearestObject_t *nearest, bool *) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!field || !clicked)
    return false;
  const int type = clicked->typeCode();
  if (field == this || within(field, nameCombo)) {
    if (type != entityType::typeMember)
      return false;
    viewBaseclass::slot_setCurrentIndex(clicked->name());
    return true;
  }
  // From here on fields are compared by pointer, so a widget nested inside a combo is turned down,
  // unlike in the name test above.
  if (field->parentWidget() != this)
    return false;
  const bool axisField = field == axisCombo || field == axisNodeCombo;
  if (type == entityType::typeNode) {
    if (field == nodeACombo)
      return setCurrentData(modelMember::columnNodeA, clicked->name());
    if (field == nodeBCombo)
      return setCurrentData(modelMember::columnNodeB, clicked->name());
    if (axisField) {
      // Either axis field accepts a node, but the value goes to the node column. The focus moves
      // to the node field even if the write fails, and the result reports the write alone.
      const bool written = setCurrentData(modelMember::columnAxisNode, clicked->name());
      axisNodeCombo->setFocus(Qt::OtherFocusReason);
      return written;
    }
    return false;
  }
  if (type != entityType::typeMember)
    return false;
  auto *source = static_cast<const objMember *>(clicked);
  if (field == releaseACombo)
    return setCurrentData(modelMember::columnDofA, nameOf(source->dofA));
  if (field == releaseBCombo)
    return setCurrentData(modelMember::columnDofB, nameOf(source->dofB));
  if (field == sectionTypeCombo)
    return setCurrentData(modelMember::columnSectionType, nameOf(source->sectionType));
  if (axisField) {
    const memberAxis_t axis = source->axis();
    const QStringList modes = modelMember::modeNames();
    // Modes count from 1 and the list from 0: mode 1 takes entry 0, mode 2 entry 1. A mode of 0 or
    // one beyond the list gives an empty string instead of an invalid index.
    const QString mode =
        axis.mode >= 1 && axis.mode <= modes.size() ? modes.at(axis.mode - 1) : QString();
    // The mode is written first and alone decides the result; the axis node follows only if the
    // clicked member has one.
    const bool written = setCurrentData(modelMember::columnMode, mode);
    if (axis.node)
      setCurrentData(modelMember::columnAxisNode, axis.node->name());
    axisNodeCombo->setFocus(Qt::OtherFocusReason);
    return written;
  }
  return false;
}

// The MIME format says what is dragged and the child under the pointer says where it goes; both
// must fit. A member DOF dropped outside the two release fields is refused without trying the
// section type.
bool viewMember::dropOnField(QWidget *child, const QMimeData *data) {
  if (!data || !child)
    return false;
  if (data->hasFormat(QStringLiteral("application/x-ormo-dof-member"))) {
    if (within(child, releaseACombo))
      return setCurrentData(modelMember::columnDofA, data->text());
    if (within(child, releaseBCombo))
      return setCurrentData(modelMember::columnDofB, data->text());
    return false;
  }
  if (data->hasFormat(QStringLiteral("application/x-ormo-sectype")) &&
      within(child, sectionTypeCombo))
    return setCurrentData(modelMember::columnSectionType, data->text());
  return false;
}

void viewMember::slot_swapEnds() {
  if (auto *member = static_cast<objMember *>(current()))
    swapMemberEnds(qobject_cast<modelBaseclass_statics *>(model), member);
}

void viewMember::slot_selectionSwapEnds() {
  if (!doc)
    return;
  auto *table = qobject_cast<modelBaseclass_statics *>(model);
  // The selection is copied out first, so the loop does not depend on the selection staying
  // unchanged while members are modified.
  const std::vector<abstractEntity *> selected = doc->selection.items.toVector();
  // All swaps share one undo group, so a single undo takes back the whole command. Selected
  // entities of other types are passed over.
  doc->beginUndoGroup();
  for (abstractEntity *e : selected)
    if (e && e->typeCode() == entityType::typeMember)
      swapMemberEnds(table, static_cast<objMember *>(e));
  doc->endUndoGroup();
}

// The proxy goes along with the model because the order of the name list is kept there and not in
// the table.
void viewMember::slot_sort() {
  loadWindowOps::sortAll(qobject_cast<modelBaseclass_statics *>(model), sortProxy);
}

void viewMember::slot_renumber() {
  loadWindowOps::renumberAll(qobject_cast<modelBaseclass_statics *>(model));
}

void viewMember::slot_consolidate() {
  consolidateAll(this, doc, qobject_cast<modelBaseclass_statics *>(model));
}

#include "moc_viewmember.cpp"
