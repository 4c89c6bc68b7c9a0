#pragma once
// What a table model needs of its owner: somewhere to record its changes
// for undo. The document implements it; a model without one records nothing
// and owns what it removes.

#include "entities/listplaces.h"

#include <vector>

class QAbstractItemModel;
class QModelIndex;
class QString;
class QVariant;
class abstractEntity;
class modelBaseclass_statics;
class objMember;

class undoRecorder {
public:
  virtual void pushUndoAdded(modelBaseclass_statics *model, abstractEntity *entity) = 0;
  virtual void pushUndoValueChange(QAbstractItemModel *model, const QModelIndex &index,
                                   const QVariant &oldValue, int role) = 0;
  // The same for an edit that also took entities out of ordered lists (a
  // membership, a term): undoing it puts each back at its place.
  virtual void pushUndoPlacedValueChange(QAbstractItemModel *model, const QModelIndex &index,
                                         const QVariant &oldValue, int role,
                                         std::vector<listPlace_t> places) = 0;
  // A rename the model made itself (renumbering, insert-before, sorting):
  // undoing it gives the entity its old name back.
  virtual void pushUndoRename(modelBaseclass_statics *model, abstractEntity *entity,
                              const QString &oldName) = 0;
  // The removed entity passes to the recorder, which deletes it once no
  // record can put it back. Recorded while the entity still stands in the
  // lists it leaves with its references, so that undo puts it back there.
  virtual void pushUndoRemoved(modelBaseclass_statics *model, abstractEntity *entity) = 0;
  // The same with the row and the following entity given by the caller: a
  // model removing many rows at once records what removing them one by one
  // would have found.
  virtual void pushUndoRemovedAt(modelBaseclass_statics *model, abstractEntity *entity, int row,
                                 abstractEntity *neighbour) = 0;
  virtual void pushUndoMemberSwap(modelBaseclass_statics *model, objMember *member) = 0;
  virtual void beginUndoGroup() = 0;
  virtual void endUndoGroup() = 0;
  // The model is being destroyed while still able to answer for its rows:
  // the recorder deletes the removed entities it holds for it and forgets
  // every record of it.
  virtual void modelDestroyed(modelBaseclass_statics *model) = 0;

protected:
  ~undoRecorder() = default;
};
