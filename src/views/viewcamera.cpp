/*
 * Builds a window that edits one camera through three pages of fields and answers clicks on
 * objects of the model. The index of the mode selects the page, and a mapper ties the fields to
 * columns of the camera table, the field arrays running in the same order as the columns. The node
 * and group choosers read the document's tables through two filtered and sorted proxies, which the
 * window owns. What a click on an object does depends on the field in use: it stores a node or
 * group reference, or looks for the camera that refers to the object.
 */
#include "views/viewcamera.h"

#include "document/document.h"
#include "document/lookup.h"
#include "entities/abscamera.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelgroup.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelroles.h"
#include "views/inputwidgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStackedWidget>

namespace {
const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;

// The user's own entities and "<none>": no library rows, no "<new>".
QSortFilterProxyModel *chooserProxy(QAbstractItemModel *source) {
  // Has no parent, so whoever calls this has to delete it. With a null source it stays empty.
  auto *proxy = new QSortFilterProxyModel;
  if (source)
    proxy->setSourceModel(source);
  proxy->setFilterRole(roleFlags);
  // A row passes when its flags text contains a U or a V.
  proxy->setFilterRegularExpression(
      QRegularExpression(QStringLiteral("[%1%2]").arg(QLatin1Char('U')).arg(QLatin1Char('V'))));
  proxy->setSortRole(roleSortKey);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy->sort(0, Qt::AscendingOrder);
  proxy->setDynamicSortFilter(true);
  return proxy;
}

// True for the container itself and for a widget inside it, such as the line edit of an editable
// combo box; false when either is null.
bool within(const QWidget *field, const QWidget *container) {
  return field && container && (field == container || container->isAncestorOf(field));
}

// The first of a node's or member's groups in name order; null for none.
groupGroup *firstGroup(const abstractEntity *entity) {
  // The type code decides which cast is valid; for another type groups stays null.
  const groupSet_t *groups = nullptr;
  if (entity->typeCode() == entityType::typeNode)
    groups = &static_cast<const objNode *>(entity)->groups;
  else if (entity->typeCode() == entityType::typeMember)
    groups = &static_cast<const objMember *>(entity)->groups;
  if (!groups)
    return nullptr;
  // A single pass keeps the smallest by lessByName, so the order in which the set yields its
  // groups does not matter.
  groupGroup *first = nullptr;
  for (groupGroup *g : *groups)
    if (!first || lessByName(g, first))
      first = g;
  return first;
}

// Compares addresses, so e may be a node or a group. It must not be null, since a null reference
// in the camera would then match it.
bool refersTo(const absCamera *c, const abstractEntity *e) {
  return c->positionNode == e || c->focusNode == e || c->positionGroup == e || c->focusGroup == e;
}
} // namespace

viewCamera::viewCamera(document *doc, QAbstractItemModel *cameras, QWidget *parent,
                       Qt::WindowFlags flags)
    : viewBaseclass(doc, cameras, parent, flags) {
  const QString file =
      doc && !doc->fileTitle.isEmpty() ? doc->fileTitle : QStringLiteral("untitled.ormo");
  setWindowTitle(tr("Camera (%1) - %2").arg(file, QCoreApplication::applicationName()));
  setWhatsThis(tr("<p>A camera defines a viewpoint of the model or a flight around the model. It "
                  "is a convenient way of setting up and accessing frequently used views.</p><p>In "
                  "the main window there is a drop-down menu for choosing a camera to go to its "
                  "viewpoint or reply its flight.</p>"));
  // Created before the choosers that show them; without a document both lists stay empty.
  nodeProxy = chooserProxy(doc ? doc->nodeModel : nullptr);
  groupProxy = chooserProxy(doc ? doc->groupModel : nullptr);

  modeCombo = makeComboBox(false, -1, nullptr, 0);
  makeTabStop(modeCombo);
  modeCombo->addItems(absCamera::modeNames());
  modeCombo->setToolTip(tr("The type of camera, either static or dynamic."));
  stack = new QStackedWidget(this);
  // The index is passed on as it is, so modeNames() has to list the modes in the order in which
  // the pages are added to the stack below: coordinates, nodes, groups.
  connect(modeCombo, qOverload<int>(&QComboBox::currentIndexChanged), stack,
          &QStackedWidget::setCurrentIndex);

  // Page 0: the fixed points.
  auto *coordinates = new QWidget;
  auto *coordinatesRow = new QHBoxLayout(coordinates);
  coordinatesRow->setSpacing(4);
  coordinatesRow->setContentsMargins(0, 0, 0, 0);
  static const char *const axes[3] = {"X:", "Y:", "Z:"};
  for (int side = 0; side < 2; ++side) {
    auto *box = new QGroupBox(side == 0 ? tr("At") : tr("Towards"));
    auto *grid = new QGridLayout(box);
    for (int k = 0; k < 3; ++k) {
      QLineEdit *edit = makeLineEdit(-1, rightCentred);
      edit->setToolTip(side == 0 ? tr("The coordinates at which the static camera is placed")
                                 : tr("The coordinates to which the static camera is looking"));
      grid->addWidget(makeLabel(tr(axes[k]), Qt::AlignCenter), k, 0, rightCentred);
      grid->addWidget(edit, k, 1);
      grid->addWidget(makeLabel(QStringLiteral("m"), Qt::AlignCenter), k, 2, Qt::AlignLeft);
      // The three "At" fields come first, then the three "Towards" fields: Z of "Towards" is 1 * 3
      // + 2 = 5.
      pointEdits[side * 3 + k] = edit;
    }
    coordinatesRow->addWidget(box);
  }

  // Pages 1 and 2: the nodes; the groups and the period.
  struct chooser_t {
    const char *label;
    const char *tip;
  };
  static const chooser_t choosers[4] = {
      {"At node", "The node at which the static camera is placed"},
      {"Towards node", "The node towards which the static camera is looking"},
      {"Along group", "The group of nodes, a path through which a dynamic camera will fly"},
      {"Looking at group", "The group of nodes, a path through which a dynamic camera will look"}};
  QWidget *referencePages[2];
  QGridLayout *referenceGrids[2];
  for (int p = 0; p < 2; ++p) {
    referencePages[p] = new QWidget;
    referenceGrids[p] = new QGridLayout(referencePages[p]);
    referenceGrids[p]->setSpacing(4);
    referenceGrids[p]->setContentsMargins(0, 0, 0, 0);
  }
  for (int i = 0; i < 4; ++i) {
    QComboBox *combo = makeComboBox(true, -1, i < 2 ? nodeProxy : groupProxy, 0);
    makeTabStop(combo);
    combo->setToolTip(tr(choosers[i].tip));
    // The first two choosers go on the node page, the last two on the group page: i = 3 gives page
    // 1, row 1.
    QGridLayout *grid = referenceGrids[i / 2];
    grid->addWidget(makeLabel(tr(choosers[i].label), Qt::AlignCenter), i % 2, 0, rightCentred);
    grid->addWidget(combo, i % 2, 1);
    referenceCombos[i] = combo;
  }
  periodEdit = makeLineEdit(-1, rightCentred);
  periodEdit->setToolTip(tr("The flight time between each node along the trajectory"));
  referenceGrids[1]->addWidget(makeLabel(tr("Period per node"), Qt::AlignCenter), 2, 0,
                               rightCentred);
  referenceGrids[1]->addWidget(periodEdit, 2, 1);
  // Stretches the row after the last one, which pushes the fields to the top. The period has to be
  // in its grid by now, or its own row would get the stretch.
  for (QGridLayout *grid : referenceGrids)
    grid->setRowStretch(grid->rowCount(), 1);

  stack->addWidget(coordinates);
  stack->addWidget(referencePages[0]);
  stack->addWidget(referencePages[1]);

  // The offsets need the six point columns, and likewise the four reference columns, to follow one
  // another in the order of the arrays. Without a mapper the fields are built but stay unbound.
  if (mapper) {
    mapper->addMapping(modeCombo, modelCamera::columnMode);
    for (int i = 0; i < 6; ++i)
      mapper->addMapping(pointEdits[i], modelCamera::columnPositionX + i);
    for (int i = 0; i < 4; ++i)
      mapper->addMapping(referenceCombos[i], modelCamera::columnPositionNode + i);
    mapper->addMapping(periodEdit, modelCamera::columnPeriod);
  }

  layout->addWidget(makeLabel(tr("Name"), Qt::AlignCenter), 0, 0, rightCentred);
  if (headerLayout)
    layout->addLayout(headerLayout, 0, 1);
  layout->addWidget(makeLabel(tr("Type"), Qt::AlignCenter), 1, 0, rightCentred);
  layout->addWidget(modeCombo, 1, 1);
  layout->addWidget(stack, 2, 0, 1, 2);

  addSnapFilter(nameCombo, entityType::typeCamera, entityType::typeNode, entityType::typeMember);
  for (QLineEdit *edit : pointEdits)
    addSnapFilter(edit, entityType::typeNode);
  addSnapFilter(referenceCombos[0], entityType::typeNode);
  addSnapFilter(referenceCombos[1], entityType::typeNode);
  // A group is picked by way of a node or member that belongs to it, so the group fields accept
  // both types.
  addSnapFilter(referenceCombos[2], entityType::typeNode, entityType::typeMember);
  addSnapFilter(referenceCombos[3], entityType::typeNode, entityType::typeMember);
  // A library camera is read-only.
  editors.append(modeCombo);
  editors.append(stack);

  if (nameCombo)
    nameCombo->setFocus(Qt::OtherFocusReason);
  finishView();
  // Comes last, when the fields have been mapped; -1 stands for no camera.
  slot_setCurrentIndex(mapper ? mapper->currentIndex() : -1);
}

// The proxies were created without a parent, so they are deleted here.
viewCamera::~viewCamera() {
  delete nodeProxy;
  delete groupProxy;
}

QString viewCamera::settingsGroup() const {
  return QStringLiteral("camera");
}

absCamera *viewCamera::findCameraReferencing(const abstractEntity *entity) const {
  // Gives null when there is no model or one of another class, and then no camera is found.
  const auto *cameras = qobject_cast<const modelCamera *>(model);
  if (!cameras || !entity)
    return nullptr;
  for (absCamera *c : cameras->container.rows())
    if (refersTo(c, entity))
      return c;
  return nullptr;
}

bool viewCamera::objectClickedReference(QWidget *field, const mouseClicked_t *,
                                        const nearestObject_t *nearest, bool *) {
  const abstractEntity *clicked = nearest ? nearest->entity : nullptr;
  if (!field || !clicked)
    return false;
  const int type = clicked->typeCode();
  const bool nodeOrMember = type == entityType::typeNode || type == entityType::typeMember;
  // A camera that refers to the clicked object itself is preferred to one that refers to its
  // group. Only the first group by name is tried: for a node in groups A and B, a camera that uses
  // just B is not found.
  if (field == this || within(field, nameCombo)) {
    absCamera *found = findCameraReferencing(clicked);
    if (!found && nodeOrMember)
      if (const groupGroup *g = firstGroup(clicked))
        found = findCameraReferencing(g);
    if (!found)
      return false;
    viewBaseclass::slot_setCurrentIndex(found->name());
    return true;
  }
  // i is both the position of the chooser and the offset of the column it stores to. Once the
  // field matches, the method returns, whether or not the click could be used.
  for (int i = 0; i < 2; ++i)
    if (within(field, referenceCombos[i]))
      return type == entityType::typeNode &&
             setCurrentData(modelCamera::columnPositionNode + i, clicked->name());
  for (int i = 2; i < 4; ++i)
    if (within(field, referenceCombos[i])) {
      if (!nodeOrMember)
        return false;
      // For an object in no group an empty name is stored.
      const groupGroup *g = firstGroup(clicked);
      return setCurrentData(modelCamera::columnPositionNode + i, g ? g->name() : QString());
    }
  // Reached for fields other than the name and the four references, the coordinates among them.
  return false;
}

#include "moc_viewcamera.cpp"
