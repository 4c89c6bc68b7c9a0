// The 3D view's context menu of a clicked entity, and the master of the
// selection that clicks choose.

#include "document/document.h"

#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/loadbase.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelbaseclass.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <algorithm>

namespace {
// Builds the context menu for one clicked entity, and moves a clicked entity to the end of the
// selection, the master's place. worldContextMenu puts the entity at index 0 of
// worldMenuCandidates and its related entities after it. Each edit action carries its index into
// that list as its data, so list and menu must be rebuilt together. The letters L and D in the
// flags of an entity's link decide which actions are enabled; a missing entity or link counts as
// no flag.
bool hasFlag(const abstractEntity *e, QChar letter) {
  return e && e->link && e->link->flags.contains(letter);
}

// The entities the menu offers besides the clicked one, in menu order; a
// missing reference is a null entry. False for a kind without a menu.
bool relatedEntities(abstractEntity *entity, std::vector<abstractEntity *> &out) {
  // The casts below rest on the type code alone, so a new kind must go under a case whose class it
  // really has.
  switch (entity->typeCode()) {
  case entityType::typeNode:
    out.push_back(static_cast<objNode *>(entity)->dof);
    return true;
  case entityType::typeMember: {
    auto *m = static_cast<objMember *>(entity);
    // Null references are pushed too, so a member adds five entries whatever it lacks.
    for (abstractEntity *e :
         {static_cast<abstractEntity *>(m->nodeA), static_cast<abstractEntity *>(m->nodeB),
          static_cast<abstractEntity *>(m->dofA), static_cast<abstractEntity *>(m->dofB),
          static_cast<abstractEntity *>(m->sectionType)})
      out.push_back(e);
    return true;
  }
  case entityType::typeNodeLoad:
  case entityType::typeSettlement:
    out.push_back(static_cast<nodeLoadBase *>(entity)->node);
    return true;
  case entityType::typeDistLoad:
  case entityType::typeLackOfFit:
  case entityType::typeThermalEffect:
    out.push_back(static_cast<memberLoadBase *>(entity)->member);
    return true;
  // These kinds have nothing related, but returning true still gives them a menu.
  case entityType::typePoint:
  case entityType::typeLine:
  case entityType::typeCircle:
  case entityType::typeDimension:
  case entityType::typePlane:
  case entityType::typeText:
  case entityType::typeInk:
    return true;
  default:
    return false;
  }
}
} // namespace

void document::makeMaster(abstractEntity *entity) {
  if (!entity)
    return;
  if (isSelected(entity)) {
    // Already last and selected just once: nothing would change, so no signal is sent.
    if (selection.items.back() == entity && selectionCount.value(entity) == 1)
      return;
    // With a count of 3 the list names the entity three times, one for each time it was selected;
    // the append then leaves it once, at the end.
    removeFromSelection(
        std::vector<abstractEntity *>(size_t(selectionCount.value(entity)), entity));
  }
  appendToSelection(entity);
  emit signal_selectionChanged();
}

void document::worldContextMenu(abstractEntity *entity) {
  if (!entity || !worldMenu)
    return;
  // The submenus of the last menu go with its entries.
  qDeleteAll(worldMenu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
  worldMenu->clear();
  QAction *title = worldMenu->addAction(entity->typeAndName());
  title->setEnabled(false);
  QFont bold = title->font();
  bold.setWeight(QFont::Bold);
  title->setFont(bold);
  worldMenu->addSeparator();

  // Cleared first, so that a kind without a menu cannot run with the model of the entity clicked
  // before.
  worldMenuModel = nullptr;
  worldMenuCandidates.clear();
  worldMenuCandidates.push_back(entity);

  QAction *edit = worldMenu->addAction(QStringLiteral("Edit..."));
  connect(edit, &QAction::triggered, this, &document::slot_worldMenu_openEditor);
  edit->setData(0);

  if (relatedEntities(entity, worldMenuCandidates))
    worldMenuModel = modelOf(entity);

  const bool named = entity->link != nullptr;
  // L bars both editing and deleting, D only deleting.
  const bool library = named && hasFlag(entity, QLatin1Char('L'));
  const bool mayEdit = !library;
  const bool mayDelete = !library && !(named && hasFlag(entity, QLatin1Char('D')));
  edit->setEnabled(mayEdit);

  // The clicked entity is already in the list, so begin() + 1 is valid even when nothing is
  // related.
  const bool anyRelated = std::any_of(worldMenuCandidates.begin() + 1, worldMenuCandidates.end(),
                                      [](abstractEntity *e) { return e != nullptr; });
  if (mayEdit && anyRelated) {
    QMenu *other = worldMenu->addMenu(QStringLiteral("Edit other"));
    for (size_t i = 1; i < worldMenuCandidates.size(); ++i) {
      abstractEntity *related = worldMenuCandidates[i];
      if (!related)
        continue;
      QAction *a = other->addAction(QStringLiteral("%1...").arg(related->typeAndName()));
      connect(a, &QAction::triggered, this, &document::slot_worldMenu_openEditor);
      // Null entries keep their index: for a member without nodeB, dofA is still 3.
      a->setData(int(i));
      a->setEnabled(!hasFlag(related, QLatin1Char('L')));
    }
  }

  worldMenu->addSeparator();
  QAction *remove = worldMenu->addAction(QStringLiteral("Delete"));
  connect(remove, &QAction::triggered, this, &document::slot_worldMenu_delete);
  remove->setEnabled(mayDelete);

  if (isSelected(entity)) {
    worldMenu->addSeparator();
    QMenu *selected = worldMenu->addMenu(QStringLiteral("Selection"));
    QAction *manipulate = selected->addAction(QStringLiteral("Manipulate..."));
    connect(manipulate, &QAction::triggered, this, &document::slot_worldMenu_openSelectionEditor);
  }

  if (!worldMenuModel)
    return;
  // A set runWorldMenu replaces the blocking exec. With exec, the title is the entry placed at the
  // cursor.
  if (runWorldMenu)
    runWorldMenu(worldMenu, title);
  else
    worldMenu->exec(QCursor::pos(), title);
}
