// The links of the 3D view's overlay ("nodex", "nodey", "nodez",
// "memberLength"): a click opens the calculator on the master node's
// coordinate or the master member's length; the result moves the selected
// nodes through the node table's cell edits, one undo group in all.

#include "document/document.h"

#include "entities/entitytype.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/messagepresenter.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <algorithm>
#include <cmath>

namespace {
// The node table's coordinate column a link names, or 0.
int coordinateColumn(const QString &link) {
  if (link == QLatin1String("nodex"))
    return modelNode::columnX;
  if (link == QLatin1String("nodey"))
    return modelNode::columnY;
  if (link == QLatin1String("nodez"))
    return modelNode::columnZ;
  return 0;
}

const double onMidPlane = std::ldexp(1.0, -40);
} // namespace

void document::slot_mobileLinkActivated(QString link) {
  abstractEntity *node = lastSelectedOfType(entityType::typeNode);
  abstractEntity *member = lastSelectedOfType(entityType::typeMember);
  if (link.startsWith(QLatin1String("node")) && node) {
    // The calculator starts at the position the link shows, which a node's
    // formula adds to the entered coordinates.
    const int column = coordinateColumn(link);
    if (column > 0 && nodeModel)
      emit signal_openCalculator(link, nodeModel, node, column,
                                 static_cast<objNode *>(node)->position()[column - 1]);
    return;
  }
  if (link == QLatin1String("memberLength") && member && memberModel)
    emit signal_openCalculator(link, memberModel, member, -1,
                               static_cast<objMember *>(member)->length);
}

void document::slot_calculatorFinished(QString link, abstractEntity *entity, double value) {
  if (!nodeModel)
    return;
  ptrarray<abstractEntity> selected;
  selectedOfType(entityType::typeNode, selected);
  std::vector<objNode *> nodes;
  nodes.reserve(selected.items.size());
  for (abstractEntity *e : selected.items)
    nodes.push_back(static_cast<objNode *>(e));
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  if (nodes.empty()) {
    // The calculator has closed: without a word the person would not know
    // why nothing moved.
    messagePresenter::inform(
        QStringLiteral("No action has been taken because no nodes are selected."));
    return;
  }

  waitCursorScope wait;
  beginUndoGroup();
  // The calculator may have stayed open while its entity was deleted: the
  // entity is used only while its table still holds it.
  if (link.startsWith(QLatin1String("node")) && nodeModel->rowOf(entity) >= 0)
    moveNodesByCoordinate(link, entity, value, nodes);
  else if (link == QLatin1String("memberLength") && memberModel && memberModel->rowOf(entity) >= 0)
    moveNodesForLength(static_cast<objMember *>(entity), value, std::move(nodes));
  endUndoGroup();
}

void document::moveNodesByCoordinate(const QString &link, abstractEntity *entity, double value,
                                     const std::vector<objNode *> &nodes) {
  const int column = coordinateColumn(link);
  if (column == 0)
    return;
  // The delta is taken against what the table shows (four decimals) plus
  // what the node's formula adds, so the master lands on the value the user
  // worked out from its position.
  bool ok = false;
  const double shown =
      nodeModel->data(nodeModel->index(nodeModel->rowOf(entity), column), Qt::DisplayRole)
          .toDouble(&ok);
  if (!ok)
    return;
  const auto *master = static_cast<const objNode *>(entity);
  const double added = master->holdsComputedPosition() ? master->computedPosition()[column - 1] -
                                                             master->coordinates()[column - 1]
                                                       : 0.0;
  const double delta = value - (shown + added);
  for (objNode *n : nodes) {
    const int row = nodeModel->rowOf(n);
    if (row < 0)
      continue;
    const QModelIndex cell = nodeModel->index(row, column);
    nodeModel->setData(cell, nodeModel->data(cell, Qt::DisplayRole).toDouble() + delta,
                       Qt::EditRole);
  }
}

void document::moveNodesForLength(objMember *member, double value, std::vector<objNode *> nodes) {
  objNode *a = member->nodeA;
  objNode *b = member->nodeB;
  const vector3 along = member->direction;
  vector3 d = along * (value - member->length);
  const bool hasA = a && std::binary_search(nodes.begin(), nodes.end(), a);
  const bool hasB = b && std::binary_search(nodes.begin(), nodes.end(), b);

  // Each node's shift, worked out before any node moves.
  std::vector<std::pair<objNode *, vector3>> moves;
  if (hasA != hasB) {
    // One end moves the whole distance; the other stays.
    if (hasA)
      d = d * -1.0;
    for (objNode *n : nodes)
      moves.emplace_back(n, d);
  } else {
    // Both ends move half the distance, away from the middle or towards it;
    // other nodes follow the end on their side of the mid-plane.
    d = d * 0.5;
    const vector3 middle = a && b ? (a->position() + b->position()) * 0.5 : vector3(0.0, 0.0, 0.0);
    if (!hasA) {
      for (objNode *end : {a, b})
        if (end && !std::binary_search(nodes.begin(), nodes.end(), end))
          nodes.insert(std::lower_bound(nodes.begin(), nodes.end(), end), end);
    }
    for (objNode *n : nodes) {
      const double s = (n->position() - middle).dot(along);
      if (std::fabs(s) < onMidPlane)
        continue;
      moves.emplace_back(n, s > 0 ? d : d * -1.0);
    }
  }
  for (const auto &move : moves) {
    const int row = nodeModel->rowOf(move.first);
    if (row < 0)
      continue;
    const vector3 target = move.first->coordinates() + move.second;
    for (int axis = 0; axis < 3; ++axis)
      nodeModel->setData(nodeModel->index(row, modelNode::columnX + axis), target[axis],
                         Qt::EditRole);
  }
}
