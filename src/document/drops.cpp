// Drops onto the 3D view: a load, a DOF or a section type dragged from a
// property window onto the node or member under the cursor. A load is
// copied and the copy attached; a DOF becomes a support or an end release;
// a section type becomes the member's.

#include "document/document.h"

#include "entities/entitytype.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelloads.h"
#include "models/structuremodels.h"

#include <QDropEvent>
#include <QMimeData>

namespace {
enum class dropKind {
  none,
  nodeLoad,
  settlement,
  support,
  distLoad,
  lackOfFit,
  thermal,
  release,
  sectionType
};

// What a drag of these formats does to the pick; formats are tested in a
// fixed order and the first that fits the target decides.
dropKind dropKindFor(const QMimeData *data, const nearestObject_t &pick) {
  if (!data || !pick.entity)
    return dropKind::none;
  auto has = [data](const char *format) { return data->hasFormat(QLatin1String(format)); };
  switch (pick.entity->typeCode()) {
  case entityType::typeNode:
    if (has("application/x-ormo-nodeload"))
      return dropKind::nodeLoad;
    if (has("application/x-ormo-settlement"))
      return dropKind::settlement;
    if (has("application/x-ormo-dof-node"))
      return dropKind::support;
    return dropKind::none;
  case entityType::typeMember:
    if (has("application/x-ormo-memberload"))
      return dropKind::distLoad;
    if (has("application/x-ormo-lof"))
      return dropKind::lackOfFit;
    if (has("application/x-ormo-thermal"))
      return dropKind::thermal;
    // A release needs an end: over the middle of a member it is no drop.
    if (has("application/x-ormo-dof-member") && (pick.part == 1 || pick.part == 2))
      return dropKind::release;
    if (has("application/x-ormo-sectype"))
      return dropKind::sectionType;
    return dropKind::none;
  default:
    return dropKind::none;
  }
}

// A copy of the load named `name`, attached to the target. Nothing is made
// unless the load exists and the target is in its own table; the copy's
// creation is its one undo record.
bool dropLoadCopy(modelBaseclass_statics *model, modelBaseclass_statics *targetModel,
                  const QString &name, abstractEntity *target) {
  auto *loads = dynamic_cast<loadTable_i *>(model);
  if (!loads || !targetModel || targetModel->rowOf(target) < 0)
    return false;
  return loads->copyLoadOnto(model->findByName(name), target) != nullptr;
}

// The support, release or section type named by the drag, set through the
// table's own drop so that it is looked up and recorded as a cell change. A
// name that no entity has changes nothing (the cell would lose its value).
bool dropOnCell(modelBaseclass_statics *model, modelBaseclass_statics *named,
                abstractEntity *target, int column, const QMimeData *data) {
  // "<none>" (the removing icons' name) clears the reference; any other
  // name must name an entity.
  if (!model || !named ||
      (data->text() != QLatin1String("<none>") && !named->findByName(data->text())))
    return false;
  const int row = model->rowOf(target);
  if (row < 0)
    return false;
  return model->dropMimeData(data, Qt::LinkAction, row, column, QModelIndex());
}
} // namespace

bool document::dropAcceptable(const QMimeData *data) const {
  return dropKindFor(data, currentPick) != dropKind::none;
}

bool document::dropOnPick(const QMimeData *data) {
  abstractEntity *target = currentPick.entity;
  switch (dropKindFor(data, currentPick)) {
  case dropKind::nodeLoad:
    return dropLoadCopy(nodeLoadModel, nodeModel, data->text(), target);
  case dropKind::settlement:
    return dropLoadCopy(settlementModel, nodeModel, data->text(), target);
  case dropKind::distLoad:
    return dropLoadCopy(distLoadModel, memberModel, data->text(), target);
  case dropKind::lackOfFit:
    return dropLoadCopy(lofModel, memberModel, data->text(), target);
  case dropKind::thermal:
    return dropLoadCopy(thermalModel, memberModel, data->text(), target);
  case dropKind::support:
    return dropOnCell(nodeModel, dofModel, target, modelNode::columnSupport, data);
  case dropKind::release:
    return dropOnCell(memberModel, dofModel, target,
                      currentPick.part == 1 ? modelMember::columnDofA : modelMember::columnDofB,
                      data);
  case dropKind::sectionType:
    return dropOnCell(memberModel, sectionTypeModel, target, modelMember::columnSectionType, data);
  case dropKind::none:
    break;
  }
  return false;
}

void document::slot_worldDragAcceptReject(QDragMoveEvent *event) {
  if (!event)
    return;
  if (dropAcceptable(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void document::slot_worldDragAndDrop(QDropEvent *event) {
  if (!event)
    return;
  if (dropOnPick(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}
