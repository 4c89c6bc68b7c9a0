/*
 * Shows one DOF for editing and carries it to nodes and members. Two data mappers move a row's
 * values between the model and the widgets: the window's own handles the springs, a second one the
 * restraint boxes. Applying and unapplying work from the document's selection and write DOF names
 * into node or member cells through the models, one undo group per command, while selecting and
 * deselecting start from the DOF's dependants. A pick in the 3D view comes in through
 * objectClickedReference, which either switches the window to the picked DOF or copies one spring
 * rate. Most methods begin at currentDOF, whose null result also stands for a missing document.
 */
#include "views/viewdof.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modeldof.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/sortfilterproxy.h"
#include "views/cellwriters.h"
#include "views/draggablewidget.h"
#include "views/inputwidgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace {
// Paints the removal mark over the picture at its top left corner. The null test matters because a
// QPainter cannot paint on a pixmap that failed to load; the null pixmap is then returned as it
// is.
QPixmap iconPicture(const char *path, bool removing) {
  QPixmap picture{QString::fromLatin1(path)};
  if (removing && !picture.isNull()) {
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, QPixmap(QStringLiteral(":/drag-remove.png")));
  }
  return picture;
}

// Picks the release of one end. The result is null where that end has no DOF, so callers must test
// it or just compare it.
const objDOF *endRelease(const objMember *m, bool endA) {
  return endA ? m->dofA : m->dofB;
}
} // namespace

// Works without a document: the base then gets a null model, and mapper and contextMenu are tested
// before use. The icons must exist before slot_currentNameChanged is called at the end, since that
// slot dereferences them untested.
viewDOF::viewDOF(document *doc, QWidget *parent, Qt::WindowFlags flags)
    : viewBaseclass(doc, doc ? doc->dofModel : nullptr, parent, flags) {
  setWindowTitle(tr("DOF (%1) - %2")
                     .arg(doc ? doc->fileTitle : QString(), QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>DOF (Degrees Of Freedom) relate to the restraint, release, or spring rate "
                  "along or around the X, Y, and Z axes.</p><p>When applied to nodes they define "
                  "supports and springs. When applied to the ends of members they can define pin "
                  "ends and shear releases.</p>"));

  // One index k runs through these three tables, the widget arrays, the grid rows and the model
  // columns: 0 to 2 are movements along X, Y and Z, 3 to 5 rotations around them. Changing the
  // order in one place means changing it in all.
  static const char *const axes[6] = {"X", "Y", "Z", "RX", "RY", "RZ"};
  static const char *const restraintTips[6] = {
      "Set this to restrain against movement along X axis",
      "Set this to restrain against movement along Y axis",
      "Set this to restrain against movement along Z axis",
      "Set this to restrain against movement around X axis",
      "Set this to restrain against movement around Y axis",
      "Set this to restrain against movement around Z axis"};
  static const char *const springTips[6] = {
      "Linear spring rate along X axis",      "Linear spring rate along Y axis",
      "Linear spring rate along Z axis",      "Rotational spring rate around X axis",
      "Rotational spring rate around Y axis", "Rotational spring rate around Z axis"};

  auto *panel = new QWidget(this);
  auto *grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(makeLabel(tr("Restraints"), Qt::AlignCenter), 0, 0, 1, 2, Qt::AlignCenter);
  auto *rule = new QFrame(panel);
  rule->setFrameShape(QFrame::VLine);
  rule->setFrameShadow(QFrame::Plain);
  // Spans seven rows: the heading and the six axes below it.
  grid->addWidget(rule, 0, 2, 7, 1);
  grid->addWidget(makeLabel(tr("Springs"), Qt::AlignCenter), 0, 3, 1, 2, Qt::AlignCenter);

  // The restraints store at once: their own mapper follows the window's
  // and submits on every click.
  auto *restraintMapper = new QDataWidgetMapper(this);
  restraintMapper->setModel(sortProxy);
  // The row number is passed on unchanged, so both mappers must count rows in the same sorted
  // order.
  if (mapper)
    connect(mapper, &QDataWidgetMapper::currentIndexChanged, restraintMapper,
            &QDataWidgetMapper::setCurrentIndex);
  for (int k = 0; k < 6; ++k) {
    QCheckBox *box = makeCheckBox(QString());
    // Tab reaches the restraint before its spring, row by row.
    makeTabStop(box);
    box->setParent(panel);
    box->setToolTip(tr(restraintTips[k]));
    restraintBoxes[k] = box;
    // Restraints lie in model columns 8 to 13 and springs in 2 to 7. For RY, k is 4: its box maps
    // to column 12 and its spring to column 6.
    restraintMapper->addMapping(box, 8 + k);
    // The clicked signal comes from the user's action and not from setChecked, so filling the
    // boxes on a row change does not write back. The submit covers this mapper's six boxes and
    // leaves a half-typed spring rate alone.
    connect(box, &QCheckBox::clicked, restraintMapper, &QDataWidgetMapper::submit);
    QLineEdit *spring = makeLineEdit(-1, Qt::AlignRight | Qt::AlignVCenter);
    spring->setParent(panel);
    spring->setToolTip(tr(springTips[k]));
    springEdits[k] = spring;
    if (mapper)
      mapper->addMapping(spring, 2 + k);
    grid->addWidget(makeLabel(tr(axes[k]), Qt::AlignCenter), k + 1, 0, Qt::AlignRight);
    grid->addWidget(box, k + 1, 1);
    grid->addWidget(spring, k + 1, 3);
    grid->addWidget(
        makeLabel(k < 3 ? QStringLiteral("kN/m") : QStringLiteral("kN/rad"), Qt::AlignCenter),
        k + 1, 4);
    addSnapFilter(spring, entityType::typeNode, entityType::typeMember);
  }
  // The window's mapper may already stand on a row, and the connection above reports later changes
  // only. Without this the boxes would stay unfilled until the next row change. It follows the
  // loop so that the mappings exist.
  if (mapper)
    restraintMapper->setCurrentIndex(mapper->currentIndex());

  supportIcon = new draggableDOFnodeWidget(iconPicture(":/drag-dof-node.png", false),
                                           Qt::LinkAction, Qt::LinkAction, this);
  supportIcon->setToolTip(tr("Drag and drop onto a node to set a support"));
  auto *removeSupport = new draggableDOFnodeWidget(iconPicture(":/drag-dof-node.png", true),
                                                   Qt::LinkAction, Qt::LinkAction, this);
  removeSupport->setToolTip(tr("Drag and drop onto a node to remove a support"));
  releaseIcon = new draggableDOFmemberWidget(iconPicture(":/drag-dof-member.png", false),
                                             Qt::LinkAction, Qt::LinkAction, this);
  releaseIcon->setToolTip(tr("Drag and drop onto a member to set an end-release"));
  auto *removeRelease = new draggableDOFmemberWidget(iconPicture(":/drag-dof-member.png", true),
                                                     Qt::LinkAction, Qt::LinkAction, this);
  removeRelease->setToolTip(tr("Drag and drop onto a member to remove an end-release"));
  // No DOF has this name: dropped, it leaves the target without one.
  removeSupport->setItemName(QStringLiteral("<none>"));
  removeRelease->setItemName(QStringLiteral("<none>"));
  icons[0] = supportIcon;
  icons[1] = removeSupport;
  icons[2] = releaseIcon;
  icons[3] = removeRelease;
  for (draggableWidget *icon : icons) {
    connect(icon, &draggableWidget::signal_dragStarted, this, &viewDOF::slot_dragStarted);
    connect(icon, &draggableWidget::signal_dragFinished, this, &viewDOF::slot_dragFinished);
  }
  addSnapFilter(nameCombo, entityType::typeDOF, entityType::typeNode, entityType::typeMember);
  addSnapFilter(supportIcon, entityType::typeNode);
  addSnapFilter(removeSupport, entityType::typeNode);
  addSnapFilter(releaseIcon, entityType::typeMember);
  addSnapFilter(removeRelease, entityType::typeMember);
  editors.append(panel);

  auto *iconGrid = new QGridLayout;
  iconGrid->addWidget(supportIcon, 0, 0);
  iconGrid->addWidget(removeSupport, 0, 1);
  iconGrid->addWidget(releaseIcon, 1, 0);
  iconGrid->addWidget(removeRelease, 1, 1);
  layout->addWidget(makeLabel(tr("Name"), Qt::AlignCenter), 0, 0);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  layout->addLayout(iconGrid, 0, 2, 2, 1, Qt::AlignTop);
  layout->addWidget(panel, 1, 0, 2, 2);
  layout->setRowStretch(0, 0);
  layout->setRowStretch(1, 0);
  // Row 2 takes the spare height, which keeps the name row and the icons at the top.
  layout->setRowStretch(2, 1);

  if (contextMenu) {
    insertWhereAction();
    auto makeAction = [this](const QString &text, const QString &tip, void (viewDOF::*slot)()) {
      auto *a = new QAction(QIcon(QStringLiteral(":/action-blank.png")), text, this);
      a->setStatusTip(tip);
      a->setToolTip(tip);
      // Starts disabled; slot_menuAboutToBeShown sets the state each time the menu opens.
      a->setEnabled(false);
      connect(a, &QAction::triggered, this, slot);
      return a;
    };
    applyToMembersAction = makeAction(
        tr("Apply to members"),
        tr("Apply this DOF (release) to members in the current selection at whichever end(s) its "
           "nodes are also in the current selection"),
        &viewDOF::slot_applyToSelectedMembers);
    unapplyFromMembersAction = makeAction(
        tr("Unapply from members"),
        tr("Unapply this DOF (release) from members in the current selection at whichever end(s) "
           "have this DOF and which nodes are also in the current selection"),
        &viewDOF::slot_unapplyToSelectedMembers);
    // The inherited pair is renamed because its slots are overridden here to write node supports,
    // while members have the two actions made above.
    applyAction->setText(tr("Apply to nodes"));
    unapplyAction->setText(tr("Unapply from nodes"));
    selectionMenu = new QMenu(tr("Selection"), this);
    selectionMenu->addAction(selectAction);
    selectionMenu->addAction(deselectAction);
    selectionMenu->addSeparator();
    selectionMenu->addAction(applyAction);
    selectionMenu->addAction(unapplyAction);
    selectionMenu->addSeparator();
    selectionMenu->addAction(applyToMembersAction);
    selectionMenu->addAction(unapplyFromMembersAction);
    contextMenu->addMenu(selectionMenu);
  }
  finishView();
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
  slot_currentNameChanged(QString());
}

QString viewDOF::settingsGroup() const {
  return QStringLiteral("dof");
}

// The cast relies on the base's model being the DOF model. A result that isn't null proves that
// doc isn't null either, which is why callers use doc after testing the DOF alone.
objDOF *viewDOF::currentDOF() const {
  return doc ? static_cast<objDOF *>(current()) : nullptr;
}

void viewDOF::slot_setCurrentIndex(int row) {
  viewBaseclass::slot_setCurrentIndex(row);
}

// Ignores its argument and reads the combo box, so the constructor can call it with an empty
// string. The two removing icons are left out on purpose: they must keep the name that matches no
// DOF.
void viewDOF::slot_currentNameChanged(const QString &) {
  const QString name = nameCombo ? nameCombo->currentText() : QString();
  supportIcon->setItemName(name);
  releaseIcon->setItemName(name);
}

// The base runs first, so applyAction is read in the state it leaves. Unapplying from members
// follows the same state without checking that a member has the DOF; if none does, the slot writes
// no cell.
void viewDOF::slot_menuAboutToBeShown() {
  viewBaseclass::slot_menuAboutToBeShown();
  if (!contextMenu)
    return;
  applyToMembersAction->setEnabled(applyAction->isEnabled());
  unapplyFromMembersAction->setEnabled(applyAction->isEnabled());
}

// Each dependant's own pointers are checked, so one that refers to the DOF in another way is left
// out. A member released by it at both ends is added once per entry, not once per end.
std::vector<abstractEntity *> viewDOF::users() const {
  std::vector<abstractEntity *> out;
  const objDOF *dof = currentDOF();
  if (!dof || !dof->link)
    return out;
  // The DOF's dependants, not a walk over every node and member.
  for (abstractEntity *d : dof->link->dependants.toVector()) {
    if (!d)
      continue;
    if (d->typeCode() == entityType::typeNode && static_cast<objNode *>(d)->dof == dof)
      out.push_back(d);
    else if (d->typeCode() == entityType::typeMember &&
             (static_cast<objMember *>(d)->dofA == dof || static_cast<objMember *>(d)->dofB == dof))
      out.push_back(d);
  }
  return out;
}

// Stops as soon as the answer is mixed: with the first user selected and the second not, the third
// isn't looked at. With no users the result is any false and all true, so callers must read the
// two together. Either pointer may be null.
void viewDOF::selectionState(bool *anySelected, bool *allSelected) {
  bool any = false;
  bool all = true;
  if (doc)
    for (const abstractEntity *e : users()) {
      if (doc->isSelected(e))
        any = true;
      else
        all = false;
      if (any && !all)
        break;
    }
  if (anySelected)
    *anySelected = any;
  if (allSelected)
    *allSelected = all;
}

void viewDOF::slot_addToSelection() {
  if (currentDOF())
    doc->selectList(users());
}

void viewDOF::slot_removeFromSelection() {
  if (currentDOF())
    doc->deselectList(users());
}

void viewDOF::slot_applyToSelection() {
  objDOF *dof = currentDOF();
  if (!dof || !doc->nodeModel)
    return;
  const QString name = dof->name();
  // The name and the selection are copied before the first write, so the loop does not depend on
  // either while cells change.
  const std::vector<abstractEntity *> selected = doc->selection.items.toVector();
  doc->beginUndoGroup();
  for (abstractEntity *e : selected)
    if (e && e->typeCode() == entityType::typeNode)
      setEntityCell(doc->nodeModel, e, modelNode::columnSupport, name);
  doc->endUndoGroup();
}

void viewDOF::slot_unapplyToSelection() {
  objDOF *dof = currentDOF();
  if (!dof || !doc->nodeModel)
    return;
  const std::vector<abstractEntity *> selected = doc->selection.items.toVector();
  doc->beginUndoGroup();
  // Comparing the pointer leaves nodes with another support, or none, as they are. The empty name
  // clears the cell.
  for (abstractEntity *e : selected)
    if (e && e->typeCode() == entityType::typeNode && static_cast<objNode *>(e)->dof == dof)
      setEntityCell(doc->nodeModel, e, modelNode::columnSupport, QString());
  doc->endUndoGroup();
}

// Each end is judged by its own node: with nodeA selected and nodeB not, just the dofA column is
// written. A null filter overwrites whatever release the end has.
void viewDOF::writeMemberEnds(const QString &name, const objDOF *only) {
  const std::vector<abstractEntity *> selected = doc->selection.items.toVector();
  doc->beginUndoGroup();
  for (abstractEntity *e : selected) {
    if (!e || e->typeCode() != entityType::typeMember)
      continue;
    auto *m = static_cast<objMember *>(e);
    // A member lacking either node is skipped whole, even if its other node is selected.
    if (!m->nodeA || !m->nodeB)
      continue;
    // The selection's own hash answers membership.
    for (const bool endA : {true, false}) {
      if (!doc->isSelected(endA ? m->nodeA : m->nodeB))
        continue;
      if (only && endRelease(m, endA) != only)
        continue;
      setEntityCell(doc->memberModel, m, endA ? modelMember::columnDofA : modelMember::columnDofB,
                    name);
    }
  }
  doc->endUndoGroup();
}

void viewDOF::slot_applyToSelectedMembers() {
  if (objDOF *dof = currentDOF(); dof && doc->memberModel)
    writeMemberEnds(dof->name(), nullptr);
}

// Passes the DOF as the filter along with the empty name, so ends holding a different release keep
// it.
void viewDOF::slot_unapplyToSelectedMembers() {
  if (objDOF *dof = currentDOF(); dof && doc->memberModel)
    writeMemberEnds(QString(), dof);
}

// Returns true when the click was used to choose a DOF, or else whatever setCurrentData reports.
// An unsupported node or unreleased end leaves nothing to copy and gives false.
bool viewDOF::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                     const nearestObject_t *nearest, bool *) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  const objDOF *found = nullptr;
  if (clicked && clicked->typeCode() == entityType::typeNode) {
    found = static_cast<const objNode *>(clicked)->dof;
  } else if (clicked && clicked->typeCode() == entityType::typeMember) {
    auto *m = static_cast<const objMember *>(clicked);
    // The end the pick reports; a pick on the body by the nearer end.
    found = endRelease(m, m->pickedPart(nearest->part, nearest->position) == 1);
  }
  if (!field)
    return false;
  // Focus may sit in a child of the combo box, such as its line edit, so descendants count as the
  // name field too.
  if (field == this || (nameCombo && (field == nameCombo || nameCombo->isAncestorOf(field)))) {
    if (!found)
      return false;
    viewBaseclass::slot_setCurrentIndex(found->name());
    return true;
  }
  if (!found || !isAncestorOf(field))
    return false;
  // Just the rate of the focused axis is copied: with the RX field, k is 3 and column 5 is
  // written. Other fields of the window fall through to false.
  for (int k = 0; k < 6; ++k)
    if (field == springEdits[k])
      // Handed over in the shown unit, so the stored rate comes out equal.
      return setCurrentData(2 + k, found->springRate(k) * modelDOF::springFactor);
  return false;
}

#include "moc_viewdof.cpp"
