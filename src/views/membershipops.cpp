/*
 * Changes memberships and drawing styles across the selection so that one Undo can take a command
 * back. applyLoadcase and applyGroup map each loadcase or group to its check column, then pass
 * each suitable item to a shared changer, which records the old check cells, runs the item's own
 * join or leave calls and notes the row. applyStyle follows the same course with the style cell.
 * Old cells are recorded before the change they cover, the undo group closes next, and the tables
 * are told last.
 */
#include "views/membershipops.h"

#include "document/document.h"
#include "entities/abssheet.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objparametric.h"
#include "models/modeldrawing.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QHash>
#include <map>

namespace membershipOps {

namespace {
// Where each loadcase or group stands among the check columns of the item
// tables: its position in its table's name order.
template <typename G> QHash<const G *, int> namePositions(const std::vector<G *> &byName) {
  // A position is the offset of a check column: with {A, B, C} in name order, C maps to 2.
  QHash<const G *, int> out;
  out.reserve(int(byName.size()));
  for (std::size_t i = 0; i < byName.size(); ++i)
    out.insert(byName[i], int(i));
  return out;
}

// One command over one item's set (of loadcases or groups) with its join
// and leave operations. Each membership about to change is recorded as the
// check cell it is now; a membership that stays needs no record, since
// undoing it would change nothing.
template <typename G> struct changer_t {
  document *doc;
  G *current;
  command_t command;
  // Held by reference, so the map has to outlive the changer.
  const QHash<const G *, int> &positions;
  std::map<modelBaseclass_statics *, std::vector<int>> rows;
  // The undo group opens at the first change: a command that changes
  // nothing records no step for Undo to spend.
  bool opened = false;
  void open() {
    if (!opened)
      doc->beginUndoGroup();
    opened = true;
  }
  // Does nothing if open never ran, so begin and end stay paired.
  void close() {
    if (opened)
      doc->endUndoGroup();
  }

  // Returns true only if the item's membership was changed. The order inside matters: find the
  // row, read the list places, open the undo group, record the old cells, then join or leave. set
  // is the item's own container, not a copy, so whatever depends on the old state is read from it
  // before those calls.
  template <typename E, typename Set, typename Join, typename Leave, typename LeaveAll>
  bool change(modelBaseclass_statics *model, E *item, const Set &set, Join join, Leave leave,
              LeaveAll leaveAll) {
    // An item without a row, or a null model, has no cell to record and is left unchanged.
    const int row = model ? model->rowOf(item) : -1;
    if (row < 0)
      return false;
    const int first = model->followedColumnOffset();
    auto record = [&](const G *g, bool member) {
      const auto found = positions.constFind(g);
      if (found == positions.constEnd())
        return;
      // The column is the offset plus the position: with first 4 and position 2 the cell is in
      // column 6. The value is the state before the change, unchecked for a join and checked for a
      // leave.
      doc->pushUndoValueChange(model, model->index(row, first + found.value()),
                               int(member ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    };
    const bool member = set.contains(current);
    // Where the item stands among the members of its groups or loadcases:
    // one it leaves (or leaves and joins again) goes back there on undo.
    std::vector<listPlace_t> places;
    listPlaces::collectMemberships(item, places);
    // Decides the same cases as the early returns in the switch. The two have to agree, or a group
    // would open for nothing or a record would fall outside one. For applyExclusively, a set {A}
    // with current A needs no change, while {A, B} does.
    const bool changes = command == command_t::apply     ? !member
                         : command == command_t::unapply ? member
                                                         : !(member && set.size() == 1);
    if (changes)
      open();
    switch (command) {
    case command_t::apply:
      if (member)
        return false;
      record(current, false);
      join(current);
      break;
    case command_t::unapply:
      if (!member)
        return false;
      record(current, true);
      leave(current);
      break;
    case command_t::applyExclusively:
      if (member && set.size() == 1)
        return false;
      // These records come before leaveAll, while the set still holds the old memberships. With
      // {A, B} and current A, only B is recorded, as checked; A leaves and joins again, ending as
      // it began.
      for (const G *g : set)
        if (g != current)
          record(g, true);
      if (!member)
        record(current, false);
      leaveAll();
      join(current);
      break;
    }
    // The places date from before the switch, so this step has to follow the join or leave.
    listPlaces::keepChanged(places);
    doc->pushUndoListPlaces(std::move(places));
    rows[model].push_back(row);
    return true;
  }

  // Binds the shared steps to a load's loadcases; a type passed here needs that set and the three
  // calls used below.
  template <typename L> bool changeLoad(modelBaseclass_statics *model, L *load) {
    return change(
        model, load, load->loadcases, [load](groupLoadcase *lc) { load->joinLoadcase(lc); },
        [load](groupLoadcase *lc) { load->leaveLoadcase(lc); },
        [load]() { load->leaveAllLoadcases(); });
  }

  template <typename I> bool changeItem(modelBaseclass_statics *model, I *item) {
    return change(
        model, item, item->groups, [item](groupGroup *g) { item->joinGroup(g); },
        [item](groupGroup *g) { item->leaveGroup(g); }, [item]() { item->leaveAllGroups(); });
  }

  // Every changed row announced once, and each table's change told.
  void announce() {
    for (auto &entry : rows) {
      entry.first->emitRowsChanged(entry.second);
      emit entry.first->signal_modelChanged();
    }
  }
};
} // namespace

int applyLoadcase(document *doc, groupLoadcase *loadcase, command_t command) {
  if (!doc || !loadcase || !doc->loadcaseModel)
    return 0;
  // Built once for the whole selection, so each membership costs a hash lookup and not a search
  // through the names.
  const QHash<const groupLoadcase *, int> positions =
      namePositions(doc->loadcaseModel->container.byName());
  changer_t<groupLoadcase> changer{doc, loadcase, command, positions, {}};
  int changed = 0;
  for (abstractEntity *e : doc->selection) {
    bool done = false;
    // static_cast checks nothing at run time, so each type code has to stay paired with its class
    // and its table.
    switch (e->typeCode()) {
    case entityType::typeNodeLoad:
      done = changer.changeLoad(doc->nodeLoadModel, static_cast<objNodeLoad *>(e));
      break;
    case entityType::typeSettlement:
      done = changer.changeLoad(doc->settlementModel, static_cast<objSettlement *>(e));
      break;
    case entityType::typeDistLoad:
      done = changer.changeLoad(doc->distLoadModel, static_cast<objDistLoad *>(e));
      break;
    case entityType::typeLackOfFit:
      done = changer.changeLoad(doc->lofModel, static_cast<objLOF *>(e));
      break;
    case entityType::typeThermalEffect:
      done = changer.changeLoad(doc->thermalModel, static_cast<objThermal *>(e));
      break;
    default:
      break;
    }
    changed += done ? 1 : 0;
  }
  changer.close();
  changer.announce();
  // The counts of loads shown by every loadcase.
  if (changed)
    doc->loadcaseModel->slot_emitAllChanged(false);
  return changed;
}

int applyGroup(document *doc, groupGroup *group, command_t command) {
  if (!doc || !group || !doc->groupModel)
    return 0;
  const QHash<const groupGroup *, int> positions =
      namePositions(doc->groupModel->container.byName());
  changer_t<groupGroup> changer{doc, group, command, positions, {}};
  int changed = 0;
  for (abstractEntity *e : doc->selection) {
    bool done = false;
    if (e->typeCode() == entityType::typeNode)
      done = changer.changeItem(doc->nodeModel, static_cast<objNode *>(e));
    else if (e->typeCode() == entityType::typeMember)
      done = changer.changeItem(doc->memberModel, static_cast<objMember *>(e));
    changed += done ? 1 : 0;
  }
  changer.close();
  changer.announce();
  return changed;
}

namespace {
// One object's style set (or cleared) with its former one recorded; the row
// of a change, else -1.
int changeStyle(modelBaseclass_statics *model, objectParametric *object, absStyle *style,
                bool apply, document *recorder) {
  if (!object)
    return -1;
  // Unapplying touches only the given style: with A given, an object that has A ends with none,
  // while one that has B keeps it and returns below as unchanged.
  absStyle *next = apply ? style : (object->style == style ? nullptr : object->style);
  if (next == object->style)
    return -1;
  const int row = model ? model->rowOf(object) : -1;
  // The cell's present value becomes the undo record, so it has to be read before setStyle.
  // Without a recorder or a row the style is still set, but no record is made.
  if (recorder && row >= 0) {
    const QModelIndex cell = model->index(row, drawingCells::columnStyle);
    recorder->pushUndoValueChange(model, cell, cell.data(Qt::EditRole), Qt::EditRole);
  }
  object->setStyle(next);
  return row;
}

// For an entity that is no drawing object the result is null; applyStyle relies on this to skip it
// before the cast to objectParametric.
modelBaseclass_statics *drawingModelOf(document *doc, const abstractEntity *e) {
  switch (e->typeCode()) {
  case entityType::typePoint:
    return doc->pointModel;
  case entityType::typeLine:
    return doc->lineModel;
  case entityType::typeCircle:
    return doc->circleModel;
  case entityType::typeDimension:
    return doc->dimensionModel;
  case entityType::typePlane:
    return doc->planeModel;
  case entityType::typeText:
    return doc->textModel;
  case entityType::typeInk:
    return doc->inkModel;
  default:
    return nullptr;
  }
}
} // namespace

void applyStyleToItem(modelBaseclass_statics *model, objectParametric *object, absStyle *style,
                      document *recorder) {
  changeStyle(model, object, style, true, recorder);
  // The row is announced even if the style was already the given one.
  if (model && object)
    model->entityChanged(object, false);
}

void unapplyStyleFromItem(modelBaseclass_statics *model, objectParametric *object, absStyle *style,
                          document *recorder) {
  changeStyle(model, object, style, false, recorder);
  if (model && object)
    model->entityChanged(object, false);
}

int applyStyle(document *doc, absStyle *style, command_t command) {
  if (!doc || !style)
    return 0;
  const bool apply = command != command_t::unapply;
  std::map<modelBaseclass_statics *, std::vector<int>> rows;
  int changed = 0;
  // The undo group opens at the first change, as above.
  bool opened = false;
  for (abstractEntity *e : doc->selection) {
    modelBaseclass_statics *model = drawingModelOf(doc, e);
    if (!model)
      continue;
    auto *object = static_cast<objectParametric *>(e);
    // This test has to match what changeStyle counts as a change, because changeStyle pushes its
    // record at once and the group must be open by then.
    if (!opened && (apply ? object->style != style : object->style == style && style)) {
      doc->beginUndoGroup();
      opened = true;
    }
    const int row = changeStyle(model, object, style, apply, doc);
    if (row < 0)
      continue;
    rows[model].push_back(row);
    ++changed;
  }
  if (opened)
    doc->endUndoGroup();
  for (auto &entry : rows) {
    entry.first->emitRowsChanged(entry.second);
    emit entry.first->signal_modelChanged();
  }
  return changed;
}

namespace {
template <typename G, typename Set> G *firstByName(const Set &set) {
  G *best = nullptr;
  QString bestKey;
  for (G *g : set) {
    const QString key = g->nameSortKey();
    // Equal sort keys are settled by the name itself, so that the choice does not hang on the
    // order in which the set is walked. An empty set leaves best null.
    if (!best || key < bestKey || (key == bestKey && g->name() < best->name())) {
      best = g;
      bestKey = key;
    }
  }
  return best;
}
} // namespace

groupLoadcase *firstLoadcaseOf(const abstractEntity *load) {
  if (!load)
    return nullptr;
  switch (load->typeCode()) {
  case entityType::typeNodeLoad:
    return firstByName<groupLoadcase>(static_cast<const objNodeLoad *>(load)->loadcases);
  case entityType::typeSettlement:
    return firstByName<groupLoadcase>(static_cast<const objSettlement *>(load)->loadcases);
  case entityType::typeDistLoad:
    return firstByName<groupLoadcase>(static_cast<const objDistLoad *>(load)->loadcases);
  case entityType::typeLackOfFit:
    return firstByName<groupLoadcase>(static_cast<const objLOF *>(load)->loadcases);
  case entityType::typeThermalEffect:
    return firstByName<groupLoadcase>(static_cast<const objThermal *>(load)->loadcases);
  default:
    return nullptr;
  }
}

groupGroup *firstGroupOf(const abstractEntity *item) {
  if (!item)
    return nullptr;
  if (item->typeCode() == entityType::typeNode)
    return firstByName<groupGroup>(static_cast<const objNode *>(item)->groups);
  if (item->typeCode() == entityType::typeMember)
    return firstByName<groupGroup>(static_cast<const objMember *>(item)->groups);
  return nullptr;
}

} // namespace membershipOps
