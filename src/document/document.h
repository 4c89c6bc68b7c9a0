#pragma once
// The document: owner of the table models, the selection and the undo list.
// So far it holds the undo list and the calls by which the table models
// record their changes into it.

#include <QModelIndex>
#include <QObject>
#include <QVariant>
#include <list>
#include <memory>
#include <vector>

class QAbstractItemModel;
class abstractEntity;
class modelBaseclass_statics;

// One undoable change, newest at the front of the document's list. Records
// refer to models and entities but never own them.
struct undoRecord {
  enum kind_t : quint32 {
    kindNone = 0,
    kindAdded = 1,
    kindValue = 2,
    kindRemoved = 3,
    kindMemberSwap = 5,
    kindDistLoadSwap = 6,
    kindThermalSwap = 7,
    kindParametric = 8,
    kindSelected = 32,
    kindDeselected = 33,
    kindGroupBegin = 98,
    kindGroupEnd = 99
  };

  // Where a changed cell is; parent row and column are 0 for a top-level cell.
  struct cellPath_t {
    bool topLevel = true;
    int parentRow = 0;
    int parentColumn = 0;
    int row = 0;
    int column = 0;
    int role = 0;
  };

  kind_t kind = kindNone;
  QAbstractItemModel *model = nullptr;
  abstractEntity *entity = nullptr;
  std::unique_ptr<cellPath_t> cellPath;
  std::unique_ptr<QVariant> oldValue;
  std::unique_ptr<std::vector<abstractEntity *>> entityList;
  std::unique_ptr<QString> definition;
};

class document : public QObject {
  Q_OBJECT
public:
  explicit document(QObject *parent = nullptr);
  ~document() override;

  // The undo list and its counters.
  struct undoList_t {
    std::list<undoRecord> records; // newest first
    int undoWeight = 0;
    int openGroupDepth = 0;
    int completeGroupCount = 0;
    int suspendCount = 0; // while not 0, nothing is recorded
  };
  undoList_t undoList;

  void pushUndoAdded(modelBaseclass_statics *model, abstractEntity *entity);
  void pushUndoValueChange(QAbstractItemModel *model, const QModelIndex &index,
                           const QVariant &oldValue, int role);
  void pushUndoRemoved(modelBaseclass_statics *model, abstractEntity *entity);
  void beginUndoGroup();
  void endUndoGroup();
  void clearUndo();

signals:
  void signal_undoRecordChanged();

private:
  // Puts a zeroed record at the front, or null while recording is suspended.
  undoRecord *newUndoRecord();
  // Counts a pushed record, trims when due and tells the listeners.
  void finishPush(int weight, bool groupMarker);
  void trimUndo();
};
