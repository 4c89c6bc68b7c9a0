/*
 * Builds the form that edits one node and turns clicks, drops and menu commands into changes to
 * the node model. The mapper ties the coordinates, the expression and the support to columns of
 * its current row, and slot_setCurrentIndex moves the group list and the formula mark along with
 * it. A click in the 3D view yields a position, a support or a reference text, depending on the
 * active field. A dropped DOF is written to the current row or, in entry mode, kept as a frozen
 * value. Sorting changes names across the table, so slot_sort also reorders the list and finds the
 * shown node again.
 */
#include "views/viewnode.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/objdof.h"
#include "entities/objnode.h"
#include "entities/objpoint.h"
#include "models/messagepresenter.h"
#include "models/modeldof.h"
#include "models/modelnode.h"
#include "models/modelroles.h"
#include "models/proxytranspose.h"
#include "models/sortfilterproxy.h"
#include "views/consolidation.h"
#include "views/inputwidgets.h"
#include "views/loadwindowops.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalMapper>
#include <QSortFilterProxyModel>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
} // namespace

// The support proxy must exist before its combo, and the fields before they are mapped, laid out
// and given filters. The row is selected last, when the group list and formula mark can follow it.
// Without a document, model is null and the signal connections are skipped.
viewNode::viewNode(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->nodeModel : nullptr, parent, flags) {
  setWindowTitle(tr("Node (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>Nodes define points in space, typically where joints are in the structure "
                  "or where point loads are applied.</p><p>Note that any nodes intended as part "
                  "of the structure must have members connected to them.</p>"));

  // Every support a node may take: user and library DOFs and "<none>".
  supportProxy = makeNameListProxy(doc ? doc->dofModel : nullptr, QStringLiteral("UVL"));

  // The cast keeps the derived type, since objectClickedReference needs insertAtCursor. With click
  // focus the Tab key passes over this field.
  parametricEdit = static_cast<cursorLineEdit *>(makeCursorLineEdit(-1, rightCentred));
  parametricEdit->setFocusPolicy(Qt::ClickFocus);
  parametricEdit->setToolTip(tr("An optional parametric expression giving a 3-element vector"));
  formulaMark = addFormulaMark(parametricEdit);
  // A node's data can change without a change of row, for instance by a command on the whole
  // table, so the mark listens to the model as well as to slot_setCurrentIndex.
  if (model) {
    connect(model, &QAbstractItemModel::dataChanged, this, &viewNode::slot_markFormula);
    connect(model, &QAbstractItemModel::modelReset, this, &viewNode::slot_markFormula);
  }
  // The loop variable is a reference to the pointer, so the assignment fills the member array; a
  // plain copy would leave it unset.
  for (QLineEdit *&edit : coordinateEdits)
    edit = makeLineEdit(-1, rightCentred);
  supportCombo = makeComboBox(false, -1, supportProxy, 0);
  supportCombo->setToolTip(tr("The applied support or spring type, or empty if unrestrained"));
  // The list shows the node table on its side: each node is a column and its fields are rows, so
  // setModelColumn chooses the node.
  groupList = makeListView(-1, transposeProxy, 0);
  groupList->setFocusPolicy(Qt::NoFocus);
  groupList->setToolTip(tr("The groups to which this node belongs"));
  // The list's rows are the node columns: only the memberships are shown.
  for (int r = 0; r < modelNode::firstGroupColumn; ++r)
    groupList->setRowHidden(r, true);

  // columnX + k relies on the X, Y and Z columns following one another in the model: k = 2
  // addresses columnX + 2 for Z. objectClickedReference writes through the same sum.
  if (mapper) {
    for (int k = 0; k < 3; ++k)
      mapper->addMapping(coordinateEdits[k], modelNode::columnX + k);
    mapper->addMapping(parametricEdit, modelNode::columnExpression);
    mapper->addMapping(supportCombo, modelNode::columnSupport);
  }

  auto *nameRow = new QHBoxLayout;
  nameRow->addWidget(makeFreezeButton(nameCombo, mapper, true, Qt::StrongFocus, Qt::ClickFocus));
  if (headerLayout)
    nameRow->addLayout(headerLayout);
  nameRow->addWidget(makeGotoButton());
  layout->addWidget(makeLabel(tr("Name"), Qt::AlignCenter), 0, 0, rightCentred);
  layout->addLayout(nameRow, 0, 1, 1, 4);

  static const char *const axes[3] = {"X", "Y", "Z"};
  static const char *const tips[3] = {"Distance from origin along global X axis",
                                      "Distance from origin along global Y axis",
                                      "Distance from origin along global Z axis"};
  // Coordinate k goes into grid row k + 1, because row 0 holds the name: X in row 1, Z in row 3.
  // That leaves row 4 for the support and row 5 for the expression.
  for (int k = 0; k < 3; ++k) {
    QLineEdit *edit = coordinateEdits[k];
    edit->setToolTip(tr(tips[k]));
    layout->addWidget(makeLabel(tr(axes[k]), Qt::AlignCenter), k + 1, 0, rightCentred);
    layout->addWidget(makeFreezeButton(edit, mapper, false, Qt::StrongFocus, Qt::ClickFocus), k + 1,
                      1);
    layout->addWidget(edit, k + 1, 2);
    layout->addWidget(makeLabel(QStringLiteral("m"), Qt::AlignCenter), k + 1, 3, Qt::AlignLeft);
  }
  // Five rows from row 1 on reach row 5, so the list stands beside every field below the name.
  layout->addWidget(groupList, 1, 4, 5, 1);
  layout->addWidget(makeLabel(tr("Support"), Qt::AlignCenter), 4, 0, rightCentred);
  layout->addWidget(makeFreezeButton(supportCombo, mapper, true, Qt::StrongFocus, Qt::ClickFocus),
                    4, 1);
  layout->addWidget(supportCombo, 4, 2, 1, 2);
  layout->addWidget(makeLabel(tr("P"), Qt::AlignCenter), 5, 0, rightCentred);
  layout->addWidget(parametricEdit, 5, 2, 1, 2);

  // The memberships of the last node always carry into a new one.
  makeListFreezeButton(groupList, true, modelNode::firstGroupColumn, -1, Qt::NoFocus, Qt::NoFocus)
      ->hide();

  // parametricEdit is left out here, as objectClickedReference takes an entity of whatever type
  // for it, provided a reference text can be had.
  for (QWidget *field :
       {static_cast<QWidget *>(nameCombo), static_cast<QWidget *>(coordinateEdits[0]),
        static_cast<QWidget *>(coordinateEdits[1]), static_cast<QWidget *>(coordinateEdits[2]),
        static_cast<QWidget *>(supportCombo)})
    addSnapFilter(field, entityType::typeNode);
  for (QWidget *field :
       {static_cast<QWidget *>(coordinateEdits[0]), static_cast<QWidget *>(coordinateEdits[1]),
        static_cast<QWidget *>(coordinateEdits[2]), static_cast<QWidget *>(supportCombo),
        static_cast<QWidget *>(groupList)})
    editors.append(field);

  if (contextMenu) {
    // The menu is made without a parent, and adding it to contextMenu does not transfer ownership,
    // so the destructor deletes it.
    sortAllMenu = new QMenu(tr("Sort all"));
    // The signal mapper lets the five sort actions share one slot: each action is registered with
    // its sort code, and mappedInt passes that code to slot_sort. A new order needs only another
    // table entry, with the array size raised to match.
    auto *sortMapper = new QSignalMapper(this);
    struct sortEntry_t {
      const char *text;
      const char *tip;
      int code;
    };
    static const sortEntry_t sorts[5] = {
        {"X-Z-Y", "Sorts all the nodes in alphanumerical order, along X then Z then Y.",
         modelNode::sortXZY},
        {"X-Y-Z", "Sorts all the nodes in alphanumerical order, along X then Y then Z.",
         modelNode::sortXYZ},
        {"X only", "Sorts all the nodes in alphanumerical order, along X.", modelNode::sortX},
        {"Y only", "Sorts all the nodes in alphanumerical order, along Y.", modelNode::sortY},
        {"Z only", "Sorts all the nodes in alphanumerical order, along Z.", modelNode::sortZ},
    };
    for (const sortEntry_t &s : sorts) {
      auto *action = new QAction(QIcon(QStringLiteral(":/action-blank.png")), tr(s.text), this);
      action->setToolTip(tr(s.tip));
      connect(action, &QAction::triggered, sortMapper, qOverload<>(&QSignalMapper::map));
      sortMapper->setMapping(action, s.code);
      sortAllMenu->addAction(action);
    }
    connect(sortMapper, &QSignalMapper::mappedInt, this, &viewNode::slot_sort);
    contextMenu->addMenu(sortAllMenu);

    connect(
        loadWindowOps::addRenumberAction(
            contextMenu, this, tr("Renumbers all nodes whose names contain only a single number.")),
        &QAction::triggered, this, &viewNode::slot_renumber);

    auto *consolidate =
        new QAction(QIcon(QStringLiteral(":/action-blank.png")), tr("Consolidate all"), this);
    consolidate->setToolTip(tr("Consolidates all the nodes."));
    connect(consolidate, &QAction::triggered, this, &viewNode::slot_consolidate);
    contextMenu->addAction(consolidate);
  }
  setAcceptDrops(true);
  finishView();
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

// Both objects are deleted by hand, before the QWidget base destroys the child widgets, among them
// the combo that displays supportProxy.
viewNode::~viewNode() {
  delete sortAllMenu;
  delete supportProxy;
}

QLineEdit *viewNode::parametricField() const {
  return parametricEdit;
}

QString viewNode::settingsGroup() const {
  return QStringLiteral("node");
}

// The base call has to come first: the list's column is read back from the mapper, and the mark
// must describe the new row and not the one just left.
void viewNode::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
  if (groupList && mapper)
    groupList->setModelColumn(mapper->currentIndex());
  slot_markFormula();
}

// The signals' arguments are ignored and the mark is worked out anew on each call, so it does not
// matter whether a row change, an edit or a reset led here.
void viewNode::slot_markFormula() {
  if (!formulaMark)
    return;
  markFormulaField(formulaMark, parametricEdit,
                   tr("An optional parametric expression giving a 3-element vector"));
}

// The click is handled in three stages: the window or name field shows the clicked node, the
// expression field takes a reference text, and the remaining fields take a value. Fields of the
// last stage must be direct children of the window, as they are compared by pointer.
bool viewNode::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                      const nearestObject_t *nearest, bool *advance) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!field || !clicked)
    return false;
  const int type = clicked->typeCode();
  if (field == this || field == nameCombo || (nameCombo && nameCombo->isAncestorOf(field))) {
    if (type != entityType::typeNode)
      return false;
    viewBaseclass::slot_setCurrentIndex(clicked->name());
    return true;
  }
  if (field == parametricEdit) {
    // Text that comes with the snap has priority; the entity's general reference text is the
    // fallback. If both are empty the click is refused and the expression stays as it was.
    QString text = nearest->text;
    if (text.isEmpty())
      text = entityReferenceText(clicked);
    if (text.isEmpty())
      return false;
    // Inserting at the cursor keeps what is already typed, so an expression can be put together
    // from several clicks. Clearing advance, where the caller supplied it, asks for the field to
    // be kept.
    parametricEdit->insertAtCursor(text);
    if (advance)
      *advance = false;
    return true;
  }
  if (field->parentWidget() != this)
    return false;

  vector3 position;
  if (type == entityType::typeNode) {
    position = static_cast<const objNode *>(clicked)->computedPosition();
  } else if (type == entityType::typePoint) {
    position = static_cast<const objPoint *>(clicked)->position();
  } else if (type == entityType::typeLine || type == entityType::typeCircle) {
    // Only a snap onto the curve itself (or where two curves meet) gives a
    // position here; a point snapped on the curve is a point's click.
    const abstractEntity *snapped = nearest->second ? nearest->second : clicked;
    // Without a second entity the clicked curve itself is tested and passes. A line with a circle
    // as second passes too, while a line with a node or point as second is refused.
    const int snappedType = snapped->typeCode();
    if (snappedType != entityType::typeLine && snappedType != entityType::typeCircle)
      return false;
    // A curve has no single position of its own, so the snapped location is used, unlike for nodes
    // and points, which give theirs.
    position = nearest->position;
  } else {
    return false;
  }
  // Only the active coordinate is written: a click on a node at (3, 4, 5) with the Y field active
  // stores 4 in columnX + 1 and leaves X and Z alone.
  for (int k = 0; k < 3; ++k)
    if (field == coordinateEdits[k])
      return setCurrentData(modelNode::columnX + k, position[k]);
  // A support can be copied from a node only; for a point or curve this field falls through to
  // false. A clicked node without a support writes an empty name, which clears the current one.
  if (field == supportCombo && type == entityType::typeNode) {
    const objDOF *dof = static_cast<const objNode *>(clicked)->dof;
    return setCurrentData(modelNode::columnSupport, dof ? dof->name() : QString());
  }
  return false;
}

// The format is the one for node DOFs, so a DOF dragged for a member release is refused. True
// means that the drop belonged to the support field, not that a value was stored.
bool viewNode::dropOnField(QWidget *child, const QMimeData *data) {
  if (!data || !data->hasFormat(QStringLiteral("application/x-ormo-dof-node")) || !child ||
      !supportCombo || (child != supportCombo && !supportCombo->isAncestorOf(child)))
    return false;
  // The mapper's index counts rows in the order of sortProxy, so the write below goes through the
  // proxy; the same number could mean another node in the model itself.
  if (!sortProxy || !mapper)
    return true;
  // On "<new>" a write would make a node: the support waits, frozen, for
  // the next one.
  if (entryMode)
    sortProxy->freezeValue(modelNode::columnSupport, data->text());
  else
    sortProxy->setData(sortProxy->index(mapper->currentIndex(), modelNode::columnSupport),
                       data->text(), Qt::EditRole);
  return true;
}

void viewNode::slot_sort(int code) {
  auto *nodes = qobject_cast<modelNode *>(model);
  if (!nodes || !sortProxy)
    return;
  waitCursorScope wait;
  // The entity is remembered instead of its row, because sorting can move the node to another row.
  abstractEntity *shown = current();
  nodes->sortAll(code);
  // Every name may have moved: order the list afresh by name.
  sortProxy->plainSort = true;
  // invalidate drops the proxy's old order and sort builds the new one. plainSort has to be set
  // around both calls and is reset directly afterwards, so later sorting is not affected.
  sortProxy->invalidate();
  sortProxy->sort(0, Qt::AscendingOrder);
  sortProxy->plainSort = false;
  if (shown)
    viewBaseclass::slot_setCurrentIndex(static_cast<const abstractEntity *>(shown));
}

// The cast stops at the common base class, as the helper works on entity tables in general and the
// member window calls it too.
void viewNode::slot_renumber() {
  loadWindowOps::renumberAll(qobject_cast<modelBaseclass_statics *>(model));
}

void viewNode::slot_consolidate() {
  consolidateAll(this, doc, qobject_cast<modelBaseclass_statics *>(model));
}

#include "moc_viewnode.cpp"
