// The quick edits of the selection: copying in place, supports, section
// types and member axes set on the selection, members added between the
// selected nodes and the selected members halved. Every change goes through
// the tables' cells, so undo and the tables' own lookups apply; each edit
// is one undo step.

#include "document/document.h"

#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/messagepresenter.h"
#include "models/modeldof.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelreference.h"
#include "models/modelsectiontype.h"

#include <QSet>

namespace {
// Applies one-step edits to the current selection. Each slot first gathers the selected entities
// of the type it needs and returns with a message when there are too few, before an undo group is
// opened. The change itself then runs between beginUndoGroup and endUndoGroup, and the selection
// is set anew before the group ends. Loops over many entities sit in an inner block with a
// bulkScope, so the bulk update has ended by the time the selection is touched.
const QString noActionTaken = QStringLiteral("No action has been taken because %1");

// Many edits at once: the tables announce one reset at the end instead of
// a signal per cell.
class bulkScope {
public:
  // The member is null for small jobs, which turns both ends of the scope off: 64 entities still
  // signal one by one, 65 start a bulk update. The parameter hides the member here, hence
  // this->doc in the body.
  bulkScope(document *doc, std::size_t count) : doc(count > 64 ? doc : nullptr) {
    if (this->doc)
      this->doc->beginBulkUpdateStructure();
  }
  ~bulkScope() {
    if (doc)
      doc->endBulkUpdateStructure();
  }
  // A copy would end the same bulk update a second time.
  bulkScope(const bulkScope &) = delete;
  bulkScope &operator=(const bulkScope &) = delete;

private:
  document *doc;
};
} // namespace

// Copies with a transform that moves nothing: one copy, every part switched off. The copied set is
// wider than the selection, because members bring their end nodes and both bring their loads.
void document::slot_mobile_selectionCopy() {
  // Taken now because the selection is cleared before slot_mobile_consolidate needs the former
  // one.
  const std::vector<abstractEntity *> former = selection.items.toVector();
  ptrarray<abstractEntity> selectedNodes;
  ptrarray<abstractEntity> members;
  selectedOfType(entityType::typeNode, selectedNodes);
  selectedOfType(entityType::typeMember, members);
  std::vector<abstractEntity *> nodes;
  QSet<const abstractEntity *> nodeSet;
  // Keeps the order of first arrival and drops repeats: two selected members sharing a node add
  // that node once. A missing end node is passed over.
  auto addNode = [&](abstractEntity *n) {
    if (n && !nodeSet.contains(n)) {
      nodeSet.insert(n);
      nodes.push_back(n);
    }
  };
  for (abstractEntity *n : selectedNodes.items)
    addNode(n);
  for (abstractEntity *e : members.items) {
    auto *m = static_cast<objMember *>(e);
    addNode(m->nodeA);
    addNode(m->nodeB);
  }
  if (nodes.empty() && members.items.empty()) {
    messagePresenter::inform(noActionTaken.arg(QStringLiteral("no nodes or members are selected.")),
                             QStringLiteral("Copy"));
    return;
  }
  waitCursorScope wait;
  const std::vector<abstractEntity *> memberList = members.items.toVector();
  ptrarray<abstractEntity> loads;
  // Loads are searched on the widened node list, so loads on the end nodes of a selected member
  // are copied even if those nodes were not selected.
  collectDependantsOfType(loads, nodes, entityType::typeNode, entityType::typeNodeLoad);
  collectDependantsOfType(loads, nodes, entityType::typeNode, entityType::typeSettlement);
  collectDependantsOfType(loads, memberList, entityType::typeMember, entityType::typeDistLoad);
  collectDependantsOfType(loads, memberList, entityType::typeMember, entityType::typeLackOfFit);
  collectDependantsOfType(loads, memberList, entityType::typeMember, entityType::typeThermalEffect);
  std::vector<abstractEntity *> copyList(memberList);
  copyList.insert(copyList.end(), nodes.begin(), nodes.end());
  copyList.insert(copyList.end(), loads.items.begin(), loads.items.end());

  beginUndoGroup();
  ptrarray<abstractEntity> created;
  // The list is passed explicitly in place of the selection, and created receives the copies to be
  // selected below.
  transreplicate(1, false, false, false, false, false, vector3(), vector3(), vector3(), vector3(),
                 0.0, vector3(), vector3(), nullptr, nullptr, nullptr, nullptr,
                 ptrarray<abstractEntity>(copyList), &created, false);
  clearSelection();
  if (!created.items.empty())
    selectList(created.items.toVector());
  slot_mobile_consolidate(ptrarray<abstractEntity>(former));
  endUndoGroup();
}

void document::slot_mobile_setSupports(QString name) {
  ptrarray<abstractEntity> nodes;
  selectedOfType(entityType::typeNode, nodes);
  if (nodes.items.empty()) {
    messagePresenter::inform(noActionTaken.arg(QStringLiteral("no nodes are selected.")),
                             QStringLiteral("Setting support"));
    return;
  }
  // A name that names nothing is refused once, not once per node.
  abstractEntity *support = nullptr;
  // The cells take the name as text, so the entity found here is not used further; the call serves
  // as the check before anything is changed.
  if (!resolveTypedReference(dofModel, name, entityType::typeDOF, QStringLiteral("DOF"), &support))
    return;
  waitCursorScope wait;
  beginUndoGroup();
  {
    bulkScope bulk(this, nodes.items.size());
    for (abstractEntity *n : nodes.items) {
      // An entity the table has no row for is skipped, and the rest are still set.
      const int row = nodeModel->rowOf(n);
      if (row >= 0)
        nodeModel->setData(nodeModel->index(row, modelNode::columnSupport), name, Qt::EditRole);
    }
  }
  selectList({});
  endUndoGroup();
}

void document::slot_mobile_setSectionTypes(QString name) {
  ptrarray<abstractEntity> members;
  selectedOfType(entityType::typeMember, members);
  if (members.items.empty()) {
    messagePresenter::inform(noActionTaken.arg(QStringLiteral("no members are selected.")),
                             QStringLiteral("Setting section type"));
    return;
  }
  abstractEntity *type = nullptr;
  // "<new>" is not the name of a type, so it must bypass the lookup, which would refuse it.
  if (name != QLatin1String("<new>") &&
      !resolveTypedReference(sectionTypeModel, name, entityType::typeSectionType,
                             QStringLiteral("section type"), &type))
    return;
  waitCursorScope wait;
  beginUndoGroup();
  QString value = name;
  if (name == QLatin1String("<new>")) {
    // One new type for every selected member, opened for editing.
    if (absSecType *type = sectionTypeModel->createEntity(QString())) {
      emit signal_openEditor(type);
      // The cells find their type by name, so the loop below has to write the name the new type
      // was given.
      value = type->name();
    }
  }
  {
    bulkScope bulk(this, members.items.size());
    for (abstractEntity *m : members.items) {
      const int row = memberModel->rowOf(m);
      if (row >= 0)
        memberModel->setData(memberModel->index(row, modelMember::columnSectionType), value,
                             Qt::EditRole);
    }
  }
  selectList({});
  endUndoGroup();
}

// Joins the selected nodes in a chain, in list order: nodes 1, 2, 3 give members 1-2 and 2-3, so n
// nodes make n - 1 members. The last selected member, if there is one, serves as the pattern for
// the new ones.
void document::slot_mobile_addMembers() {
  const std::vector<abstractEntity *> former = selection.items.toVector();
  ptrarray<abstractEntity> nodes;
  selectedOfType(entityType::typeNode, nodes);
  if (nodes.items.size() < 2) {
    messagePresenter::inform(
        noActionTaken.arg(QStringLiteral("at least two nodes must be selected.")),
        QStringLiteral("Adding members"));
    return;
  }
  auto *master = static_cast<objMember *>(lastSelectedOfType(entityType::typeMember));
  waitCursorScope wait;
  beginUndoGroup();
  std::vector<abstractEntity *> made;
  {
    bulkScope bulk(this, nodes.items.size());
    const QString requested = master ? master->name() : QString();
    for (std::size_t i = 0; i + 1 < nodes.items.size(); ++i) {
      // Without a new member the chain stops here; those already made are kept and selected.
      objMember *m = memberModel->createEntity(requested);
      if (!m)
        break;
      // Must come before the ends are set, so that the chain's nodes have the last word over
      // anything copied from the pattern.
      if (master)
        m->copyValuesFrom(master);
      m->setNodeA(static_cast<objNode *>(nodes.items[i]));
      m->setNodeB(static_cast<objNode *>(nodes.items[i + 1]));
      // The ends were set on the member itself and not through a table cell, so the recomputation
      // is asked for here.
      m->recomputeAndPropagate();
      made.push_back(m);
    }
  }
  deselectList(nodes.items.toVector());
  selectList(made);
  slot_mobile_consolidate(ptrarray<abstractEntity>(former));
  endUndoGroup();
}

void document::slot_mobile_splitMembers() {
  ptrarray<abstractEntity> members;
  selectedOfType(entityType::typeMember, members);
  if (members.items.empty()) {
    messagePresenter::inform(noActionTaken.arg(QStringLiteral("no members are selected.")),
                             QStringLiteral("Splitting members"));
    return;
  }
  waitCursorScope wait;
  beginUndoGroup();
  ptrarray<abstractEntity> created;
  {
    bulkScope bulk(this, members.items.size());
    // Opened once around all the splits and closed by endSplitList, while created, whose address
    // it holds, is still alive.
    beginSplitList(&created);
    for (abstractEntity *m : members.items)
      splitMemberEqually(static_cast<objMember *>(m), 2, false, &created, true);
    endSplitList();
  }
  selectList(created.items.toVector());
  endUndoGroup();
}

// Takes either the word "Node" or a mode. "Node" writes the name of the last selected node into
// the axis node column; any other text goes unchanged into the mode column.
void document::slot_mobile_setMemberAxes(QString choice) {
  auto *master = static_cast<objNode *>(lastSelectedOfType(entityType::typeNode));
  ptrarray<abstractEntity> members;
  selectedOfType(entityType::typeMember, members);
  if (members.items.empty()) {
    messagePresenter::inform(noActionTaken.arg(QStringLiteral("no members are selected.")),
                             QStringLiteral("Setting member axis"));
    return;
  }
  const bool toNode = choice == QLatin1String("Node");
  // Only the "Node" choice needs a node in the selection besides the members.
  if (toNode && !master) {
    messagePresenter::inform(noActionTaken.arg(QStringLiteral("no master node is selected.")),
                             QStringLiteral("Setting member axis to a node"));
    return;
  }
  waitCursorScope wait;
  beginUndoGroup();
  {
    bulkScope bulk(this, members.items.size());
    const int column = toNode ? modelMember::columnAxisNode : modelMember::columnMode;
    // The master is read only under toNode, where the check above has shown it is not null.
    const QString value = toNode ? master->name() : choice;
    for (abstractEntity *m : members.items) {
      const int row = memberModel->rowOf(m);
      if (row >= 0)
        memberModel->setData(memberModel->index(row, column), value, Qt::EditRole);
    }
  }
  selectList({});
  endUndoGroup();
}
