#pragma once
// The table models of entities. modelBaseclass_statics is the untyped model
// interface that windows, proxies, the document and the file reader use; the
// template modelBaseclass implements it once for each entity type, and one
// class per type derives from the template and supplies the columns.
//
// Every entity table shows its entities in row order followed by the blank
// rows "<new>" and "<none>"; editing a cell of either creates an entity.

#include "models/messagepresenter.h"
#include "entities/abstractentity.h"
#include "models/containerpointer.h"
#include "models/modelcell.h"
#include "models/modelnames.h"
#include "models/modelroles.h"
#include "models/modelvalues.h"
#include "models/undorecorder.h"

#include <QAbstractItemModel>
#include <QBrush>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

class modelBaseclass_statics : public QAbstractItemModel {
  Q_OBJECT
public:
  modelBaseclass_statics(undoRecorder *owner, QObject *parent);
  ~modelBaseclass_statics() override;

  // The two-level row tree: top-level rows, each with an optional block of
  // child rows and columns.
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  virtual int typeCode() const = 0;
  virtual QString typeName() const = 0;
  virtual bool isEditable(const QModelIndex &index) const = 0;
  // Flags of an editable top-level cell.
  virtual Qt::ItemFlags columnFlags(int column) const;
  virtual int count() const = 0;
  // The first column that mirrors the followed model's rows.
  virtual int followedColumnOffset() const;
  virtual void resortByName() = 0;
  virtual abstractEntity *findByName(const QString &name) const = 0;
  // Asks for the memory a lookup of the name reads first (a hint only).
  virtual void prefetchName(const QString &name) const = 0;
  virtual abstractEntity *findByIdentity(abstractEntity::identity_t identity) const = 0;
  virtual abstractEntity *entityAt(int row) const = 0;
  virtual abstractEntity *entityAtByName(int position) const = 0;
  virtual abstractEntity *rowEntity(int row) const = 0;
  virtual int rowOf(const abstractEntity *entity) const = 0;
  // Announces every cell of the entity's row (and its child block).
  void entityChanged(abstractEntity *entity, bool emitModelChanged);
  // Inserts a new entity before a numbered one: it and every later number of
  // its pattern move up by one, and the new entity takes its old name.
  QString insertNumbered(abstractEntity *entity);
  virtual int topRowCount() const = 0;
  virtual int topColumnCount() const = 0;
  virtual int childRowCount(const QModelIndex &parent) const = 0;
  virtual int childColumnCount(const QModelIndex &parent) const = 0;
  // Whether any row can have child rows. Announcing a change walks the rows
  // for child blocks only in a model that says so.
  virtual bool hasChildRows() const { return !offeredTables.empty(); }

  // Child rows that list the entities of other tables: every top-level row,
  // the blank rows included, gets one child row per entity of the given
  // tables, in this order and each table in its row order. Rows inserted
  // into or removed from those tables are announced as child rows inserted
  // or removed under every top-level row; a reset or a new order there
  // resets this table.
  void offerEntitiesOf(const std::vector<modelBaseclass_statics *> &tables);
  // The number of offered entities, and the entity at a position of that
  // list (null past the end).
  int offeredCount() const;
  abstractEntity *offeredAt(int position) const;
  // The child rows shown under a top-level row, and the offered position
  // that a child row shows: while an insertion or removal is announced row
  // by row, the rows not yet (or already) told see the other count.
  int shownChildRowCount(int parentRow) const;
  int childRowPosition(int parentRow, int childRow) const;
  // Announces every cell of the given top-level rows (sorted in place):
  // neighbouring rows as one range, the whole table when most rows changed.
  void emitRowsChanged(std::vector<int> &rows);

  // Taking entities out and putting them back. Detaching keeps the entity
  // alive (its undo record or the caller holds it); clearing deletes.
  virtual bool detachEntity(abstractEntity *entity) = 0;
  // Detaches the listed entities this model holds, in list order, in one
  // removal (each recorded for undo as removing them one by one would).
  virtual void detachEntities(const std::vector<abstractEntity *> &entities) = 0;
  virtual void reinsertEntity(abstractEntity *entity) = 0;
  // Moves every entity of another model of the same type into this one.
  virtual void mergeFrom(modelBaseclass_statics *other) = 0;
  // Brings the names inside every formula up to date after a file was read:
  // each entity once however many paths lead to it; entities marked as in a
  // dependency cycle are not followed.
  void refreshAll();
  // The same for several models in one walk: an entity reached from an
  // earlier model is not walked again from a later one.
  static void refreshAll(const std::vector<modelBaseclass_statics *> &models);
  // Deletes every entity; no undo records.
  virtual void clear() = 0;

  // Shows the rows of the followed model as columns of this one.
  void followModel(QAbstractItemModel *followed);
  // Follows another model in place of the previous one; the table is reset
  // around `store`, which records the new one.
  void replaceFollowed(QAbstractItemModel *previous, QAbstractItemModel *followed,
                       const std::function<void()> &store);
  // The bracket around a large change: the model is silent inside; the
  // outermost end resets it and announces every cell.
  void beginBulkUpdate();
  void endBulkUpdate(bool emitModelChanged);
  // Inside a silent bulk update: no view hears a row signal and the end
  // resets every view, so appended rows need not be announced one by one.
  bool rowSignalsDeferred() const { return !savedBlocking.empty() && signalsBlocked(); }
  static QBrush highlightBrush(bool highlighted, int role);
  // The mark of an invalid or a library entity's name, made once: a view
  // over a large table asks it of every row.
  static QIcon markIcon(bool library);

  undoRecorder *ownerDocument() const { return doc; }
  // The entities in row order.
  std::vector<abstractEntity *> entityList() const;

  // One removed entity to put back: it goes right before the entity that
  // followed it when it was taken out (null: it was the last row); when
  // that one is gone too, at the row it had.
  struct reinsertion_t {
    abstractEntity *entity = nullptr;
    abstractEntity *before = nullptr;
    int row = -1;
  };
  // Puts removed entities back where they were, in the order undo meets
  // them (the latest removal first), in one insertion.
  void reinsertEntitiesAt(const std::vector<reinsertion_t> &entities);
  // Gives the entity back a name it had, as undo does: no uniqueness test,
  // since undoing in reverse order frees each name before it is given back.
  void restoreName(abstractEntity *entity, const QString &name);

  // Entities of one numbered name pattern in ascending order of number, so
  // that generating the next free number does not scan the model. Entries
  // can go stale when names change; every name made from it is checked
  // against the model, so staleness costs a higher number, never a
  // duplicate.
  struct nameCache_t {
    bool valid = false;
    QString pattern;
    std::vector<numberedEntry_t> byNumber;
    // Where the last search for the lowest free number stopped: every
    // number below walkNumber is held by an entry before walkPos.
    std::size_t walkPos = 0;
    int walkNumber = 1;
  };
  nameCache_t nameCache;

  // A name that no entity of the model has: the name itself when free, else
  // the lowest free number of a numbered name, else "%1_(%2)" with the
  // lowest free of 2, 3 and so on. White space is simplified first, as the
  // entity stores it.
  QString uniqueName(const QString &requested);
  // The same for a requested name that an entity of the model is known to
  // hold (the copies of one source after its first copy): the name is not
  // looked up again, which at a hundred thousand rows costs several reads
  // far from any cache.
  QString uniqueNameBesideHeld(const QString &requested);
  // Numbers every numbered name pattern from 1 without gaps, in natural order.
  void renumber();
  // "Sort all": within every group of candidates whose names differ only in
  // their numbers and signs, the group's names are handed out again so that
  // name order follows the order of the model's sort keys. No name is made
  // or lost.
  void sortAll(int packedKeys);
  // Writes the blank row's values into a new entity's row, then lets the
  // windows add their frozen values.
  virtual void copyBlankRowValues(int row) = 0;

signals:
  void signal_modelChanged();
  // An accepted edit changed only how the model looks (a colour): the model
  // is modified, its analysis results stay valid.
  void signal_appearanceChanged();
  // A new entity now stands in the row; receivers write the frozen values.
  void signal_copyFrozen(int row);
  // Asks for the name of the entity about to be created from the blank row.
  void signal_getFrozenName(QString &name);

public slots:
  void slot_emitAllChanged(bool emitModelChanged);
  void slot_emitAllChanged();

protected slots:
  void slot_emitAllChildrenChanged();

private slots:
  void slot_rowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
  void slot_rowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
  void slot_rowsInserted(const QModelIndex &parent, int first, int last);
  void slot_rowsRemoved(const QModelIndex &parent, int first, int last);
  void slot_dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

protected:
  static constexpr quintptr topLevelId = quintptr(-1);

  // Whether a blank-row cell holds a value that a new entity takes over:
  // null and empty texts are the blank row's look, not a default.
  static bool isBlankRowValue(const QVariant &value);

  // What the typed model does for the row algorithms above.
  virtual void refileName(abstractEntity *entity) = 0;
  virtual abstractEntity *createUntyped(const QString &name) = 0;
  virtual void sortCandidateEntities(std::vector<abstractEntity *> &out) const = 0;
  virtual void sortEntitiesByKeys(std::vector<abstractEntity *> &group, int packedKeys) = 0;
  // Replaces the row order by a permutation of the rows plus entities put
  // back; no announcement.
  virtual void replaceRows(const std::vector<abstractEntity *> &rows) = 0;

  // Names were removed or changed behind the name cache: forget what it knows.
  void namesChanged();
  // An entity gave up the name: a generated suffix it held is free again.
  void nameReleased(const QString &oldName);
  void nameCacheInsert(const abstractEntity *entity);
  void buildNameCache(const QString &pattern);
  // A free name for a (simplified, nonempty) name that is taken.
  QString nameBesides(const QString &name);

  // For entities taken one by one from the given rows (rows before any
  // removal, in taking order) of a model of n rows: the row each stands in
  // at its turn and the row of the entity following it then (n: none).
  static std::vector<std::pair<int, int>> removalSteps(const std::vector<int> &origin, int n);
  // The rows as contiguous inclusive blocks, lowest first.
  static std::vector<std::pair<int, int>> rowBlocks(std::vector<int> rows);
  // Whether removing the blocks one by one moves the rows above them fewer
  // times than a few passes over the model.
  static bool blocksCheaperThanReset(const std::vector<std::pair<int, int>> &blocks, int n);

  // The tables whose entities the child rows list, and the announcement of
  // a change of their rows under way (see childRowPosition).
  std::vector<QPointer<modelBaseclass_statics>> offeredTables;
  struct childShift_t {
    bool active = false;
    bool insertion = false;
    int start = 0;
    int count = 0;
    int toldBelow = 0; // top-level rows below this one were told
  };
  childShift_t childShift;
  int offeredStart(const modelBaseclass_statics *table) const;
  void offeredRowsInserted(const modelBaseclass_statics *table, int first, int last);
  void offeredRowsAboutToBeRemoved(const modelBaseclass_statics *table, int first, int last);

  undoRecorder *doc = nullptr;
  // Per case-folded name: every "%1_(%2)" numbered below the hint is taken.
  // A hint only: dropped whenever names go, lowered when one is released.
  QHash<QString, int> suffixHints;
  // One entry per open bulk update: whether signals were blocked before it.
  std::vector<bool> savedBlocking;
};

// What a model template needs to know of its entity class: the type code and
// type name that the model answers. Every entity class with a table model
// specialises it.
template <typename T> struct modelTypeInfo;

// How a model builds a new entity of its type; classes whose construction
// needs more specialise it.
template <typename T> struct modelEntityFactory {
  static T *make(const QString &name, int typeCode) {
    // Entity classes of one type only take the name; their constructor
    // knows the type code.
    if constexpr (std::is_constructible_v<T, const QString &, int>)
      return new T(name, typeCode);
    else
      return new T(name);
  }
};

template <typename C, typename T> class modelBaseclass : public modelBaseclass_statics {
public:
  modelBaseclass(undoRecorder *owner, QObject *parent) : modelBaseclass_statics(owner, parent) {}
  ~modelBaseclass() override {
    // The undo list lets go of what this model removed while the model can
    // still tell which entities are its own.
    if (doc)
      doc->modelDestroyed(this);
    container.deleteAll();
  }

  C container;
  T *currentEntity = nullptr;
  std::vector<int> initialisingRows;

  // ------------------------------------------------------------ reading

  int typeCode() const override { return modelTypeInfo<T>::typeCode(); }
  QString typeName() const override { return modelTypeInfo<T>::typeName(); }
  int count() const override { return container.count(); }
  int topRowCount() const override { return container.count() + 2; }
  void resortByName() override { container.sortByName(); }
  abstractEntity *findByName(const QString &name) const override {
    return container.findByName(name);
  }
  void prefetchName(const QString &name) const override { container.prefetchName(name); }
  abstractEntity *findByIdentity(abstractEntity::identity_t identity) const override {
    return container.findByIdentity(identity);
  }
  abstractEntity *entityAt(int row) const override { return container.at(unsigned(row)); }
  abstractEntity *entityAtByName(int position) const override {
    return container.atByName(unsigned(position));
  }
  abstractEntity *rowEntity(int row) const override { return container.at(unsigned(row)); }
  int rowOf(const abstractEntity *entity) const override { return container.indexOf(entity); }

  bool isEditable(const QModelIndex &index) const override {
    const int row = index.parent().isValid() ? index.parent().row() : index.row();
    T *e = container.at(unsigned(row));
    if (!e || !e->link)
      return true;
    return !e->link->flags.contains(QLatin1Char('L'));
  }

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid())
      return QVariant();
    const bool topLevel = !index.parent().isValid();
    const bool always = role == Qt::DisplayRole || role == Qt::DecorationRole ||
                        role == Qt::EditRole || role == Qt::BackgroundRole ||
                        role == Qt::ForegroundRole || role == roleSerial;
    const bool nameColumnRole = (role == roleSortKey || role == roleFlags) && index.column() == 0;
    if (!always && !nameColumnRole && !acceptsRole(role, index, topLevel))
      return QVariant();
    modelCell_t<T> cell;
    cell.role = role;
    cell.topLevel = topLevel;
    if (topLevel) {
      cell.row = index.row();
      cell.column = index.column();
    } else {
      cell.row = index.parent().row();
      cell.column = 0;
      cell.childRow = childRowPosition(cell.row, index.row());
      cell.childColumn = index.column();
    }
    cell.entity = container.at(unsigned(cell.row));
    T *e = cell.entity;
    if (role == roleSerial)
      return e ? quint32(e->creationNumber) : blankRowSerial;
    if (topLevel && cell.column == 0) {
      if (e) {
        if (role == Qt::DecorationRole) {
          if (!e->isValid())
            return markIcon(false);
          if (e->isLibrary())
            return markIcon(true);
        } else if (role == Qt::DisplayRole || role == Qt::EditRole) {
          return e->name();
        } else if (role == roleSortKey) {
          return e->nameSortKey();
        } else if (role == roleFlags) {
          return e->link ? e->link->flags : QString();
        }
      } else {
        const int blank = cell.row - container.count();
        switch (role) {
        case Qt::DisplayRole:
          return blank == 0 ? QStringLiteral("<new>") : QStringLiteral("<none>");
        case Qt::EditRole:
          return QString();
        case roleSortKey:
          return argNumber(QStringLiteral("%1"), blank);
        case roleFlags:
          return blank == 0 ? QStringLiteral("X") : QStringLiteral("V");
        default:
          return blankCellData(cell);
        }
      }
    }
    return e ? cellData(cell) : blankCellData(cell);
  }

  // ------------------------------------------------------------ hooks of the model classes

  void refileName(abstractEntity *entity) override {
    container.resortEntry(static_cast<T *>(entity));
  }
  abstractEntity *createUntyped(const QString &name) override { return createEntity(name); }
  void sortCandidateEntities(std::vector<abstractEntity *> &out) const override {
    std::vector<T *> typed;
    sortCandidates(typed);
    out.assign(typed.begin(), typed.end());
  }
  void sortEntitiesByKeys(std::vector<abstractEntity *> &group, int packedKeys) override {
    std::vector<T *> typed;
    typed.reserve(group.size());
    for (abstractEntity *e : group)
      typed.push_back(static_cast<T *>(e));
    sortByKeys(typed, packedKeys);
    group.assign(typed.begin(), typed.end());
  }
  void replaceRows(const std::vector<abstractEntity *> &rows) override {
    std::vector<T *> typed;
    typed.reserve(rows.size());
    for (abstractEntity *e : rows)
      typed.push_back(static_cast<T *>(e));
    container.replaceRows(typed);
  }

  // Fills the vector with the entities a sort takes part in.
  virtual void sortCandidates(std::vector<T *> &out) const { out = container.rows(); }
  virtual void sortByKeys(std::vector<T *> &, int) {}
  virtual void reservedHook() {}
  virtual T *createEntity(const QString &name) { return addCreated(makeEntity(name)); }
  // As createEntity, for a requested name that an entity of this table is
  // known to hold (see uniqueNameBesideHeld).
  T *createEntityBesideHeld(const QString &name) {
    return addCreated(makeNamedEntity(uniqueNameBesideHeld(name)));
  }
  // Files a new entity after the existing ones and announces its row.
  T *addCreated(T *e) {
    if (!e)
      return nullptr;
    if (rowSignalsDeferred()) {
      container.add(e); // a file read: one reset at the end of it
      return e;
    }
    const int n = container.count();
    beginInsertRows(QModelIndex(), n, n);
    container.add(e);
    endInsertRows();
    emit signal_modelChanged();
    return e;
  }
  // Takes over an entity built elsewhere; it keeps its name.
  virtual T *appendEntity(T *entity) {
    if (!entity || container.contains(entity))
      return nullptr; // announcing a row for it would mislead every view
    const int n = container.count();
    beginInsertRows(QModelIndex(), n, n);
    container.add(entity);
    namesChanged();
    endInsertRows();
    emit signal_modelChanged();
    return entity;
  }
  virtual bool acceptsRole(int, const QModelIndex &, bool) const { return false; }
  // Stores an edited value of a cell other than the name cell; false declines.
  virtual bool setCell(cellEdit_t<T> &, QList<cellRange_t> &) { return false; }
  virtual QVariant cellData(const modelCell_t<T> &) const { return QVariant(); }
  virtual QVariant blankCellData(const modelCell_t<T> &cell) const { return defaultCellData(cell); }

  static QVariant defaultCellData(const modelCell_t<T> &cell) {
    switch (cell.role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return QString(QLatin1String(""));
    case Qt::CheckStateRole:
      return int(Qt::Unchecked);
    default:
      return QVariant();
    }
  }

  // ------------------------------------------------------------ creating

  // A new entity with a unique name, recorded as added; not yet in the model.
  T *makeEntity(const QString &name) { return makeNamedEntity(uniqueName(name)); }

  // A new entity holding the given name, which is free.
  T *makeNamedEntity(const QString &name) {
    T *e = modelEntityFactory<T>::make(name, typeCode());
    if (!e)
      return nullptr;
    // Its slot in the row index is asked for now, and read when it is
    // filed: at a hundred thousand rows it is far from any cache.
    container.prefetchFiling(e);
    if (!e->hasIdentity()) {
      // The identity space is used up: the entity cannot be told apart.
      qWarning("%s: no identity left for a new entity", qPrintable(typeName()));
      delete e;
      return nullptr;
    }
    nameCacheInsert(e);
    if (doc)
      doc->pushUndoAdded(this, e);
    return e;
  }

  // A new entity after the existing ones, announced at its own row: the
  // blank rows move down below it (a view standing on "<new>" moves with
  // them; the property windows follow the new row).
  T *createFromBlankRow(const QString &name) {
    T *e = makeEntity(name);
    if (!e)
      return nullptr;
    const int n = container.count();
    beginInsertRows(QModelIndex(), n, n);
    container.add(e);
    endInsertRows();
    emit signal_modelChanged();
    return e;
  }

  // Takes over a list of entities as one block; they keep their names.
  void appendList(const std::vector<T *> &entities) {
    std::vector<T *> taken;
    taken.reserve(entities.size());
    QHash<const T *, bool> seen;
    for (T *e : entities)
      if (e && !container.contains(e) && !seen.contains(e)) {
        seen.insert(e, true);
        taken.push_back(e);
      }
    if (taken.empty())
      return;
    const int n = container.count();
    beginInsertRows(QModelIndex(), n, n + int(taken.size()) - 1);
    container.addAll(taken);
    namesChanged();
    endInsertRows();
    emit signal_modelChanged();
  }

  // ------------------------------------------------------------ editing

  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0)
      return false;
    if (!isEditable(index))
      return false;
    if (!value.isValid())
      return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole && role != roleExactValue)
      return false;
    const QVariant current = data(index, role);
    if (role == roleExactValue &&
        (!current.isValid() ||
         !rowEntity(index.parent().isValid() ? index.parent().row() : index.row())))
      return false;
    if (role == roleExactValue ? exactValuesEqual(current, value) : cellValuesEqual(current, value))
      return false;

    bool topLevel = !index.parent().isValid();
    int row = topLevel ? index.row() : index.parent().row();
    int column = topLevel ? index.column() : index.parent().column();
    int childRow = topLevel ? -1 : childRowPosition(row, index.row());
    int childColumn = topLevel ? -1 : index.column();
    QModelIndex cellIndex = index;
    T *entity = container.at(unsigned(row));
    bool created = false;

    if (!entity) {
      const QString text = value.toString();
      if (text.isEmpty() && value.canConvert<QString>())
        return false; // an emptied blank cell creates nothing
      const bool nameCell = topLevel && column == 0 && role == Qt::EditRole;
      // A blank name names nothing: the new item is named as one made from
      // another cell is.
      const bool namedCell = nameCell && !abstractEntity::simplifiedName(text).isEmpty();
      if (namedCell && !acceptableTypedName(text))
        return false;
      QString name = namedCell ? text : QString();
      if (!namedCell)
        emit signal_getFrozenName(name);
      entity = createFromBlankRow(name);
      if (!entity)
        return false;
      row = container.indexOf(entity);
      const QModelIndex first = this->index(row, 0);
      const QModelIndex last = this->index(topRowCount() - 1, topColumnCount() - 1);
      initialisingRows.push_back(row);
      copyBlankRowValues(row);
      auto it = std::find(initialisingRows.begin(), initialisingRows.end(), row);
      if (it != initialisingRows.end())
        initialisingRows.erase(it);
      emit dataChanged(first, last);
      emit signal_modelChanged();
      if (topLevel && column == 0)
        return true;
      if (topLevel) {
        cellIndex = this->index(row, column);
      } else {
        cellIndex = this->index(childRow, childColumn, this->index(row, column));
      }
      created = true;
      topLevel = !cellIndex.parent().isValid();
    }

    // The old value is recorded only once the change has been made, so that
    // a declined value leaves no record behind.
    const bool record = !created && doc && !isInitialising(row);
    // What undo puts back: the exact stored value when the model offers it.
    QVariant undoValue = current;
    int undoRole = role;
    // A child row's tick may stand for a whole entry, which its exact value
    // holds, so that undoing an untick brings the entry back as it was.
    const bool exactRole = role == Qt::EditRole || (role == Qt::CheckStateRole && !topLevel);
    if (record && exactRole && !(topLevel && column == 0)) {
      const QVariant exact = data(cellIndex, roleExactValue);
      if (exact.isValid()) {
        undoValue = exact;
        undoRole = roleExactValue;
      }
    }
    const bool wasValid = entity->isValid();
    // Where the entity stands among its groups' or loadcases' members, and
    // the order of its own terms: an edit that takes one out records where
    // it stood, so that undo puts it back there.
    std::vector<listPlace_t> places;
    if (record) {
      listPlaces::collectMemberships(entity, places);
      listPlaces::collectTerms(entity, places);
    }
    QList<cellRange_t> refresh;
    refresh.append(cellRange_t{cellIndex, cellIndex});
    const bool nameCell = topLevel && column == 0 && role == Qt::EditRole;
    if (nameCell) {
      const QString text = value.toString();
      if (!text.isEmpty() && !acceptableTypedName(text))
        return false;
      if (!text.isEmpty() && text != entity->name()) {
        renameFromCell(entity, text);
        if (record)
          doc->pushUndoValueChange(this, cellIndex, current, role);
      }
    } else {
      cellEdit_t<T> edit;
      edit.entity = entity;
      edit.role = role;
      edit.topLevel = topLevel;
      edit.row = row;
      edit.column = column;
      edit.childRow = childRow;
      edit.childColumn = childColumn;
      edit.isText = value.typeId() == QMetaType::QString;
      if (!isNameText(value)) {
        edit.intValue = value.toInt(&edit.intValid);
        // A short whole number's text reads as the same double (zero aside:
        // "-0"); a longer one may have overflowed the int.
        if (edit.intValid && edit.intValue != 0 && edit.isText &&
            static_cast<const QString *>(value.constData())->size() <= 9) {
          edit.doubleValue = edit.intValue;
          edit.doubleValid = true;
        } else {
          edit.doubleValue = value.toDouble(&edit.doubleValid);
        }
      }
      edit.index = &cellIndex;
      edit.value = &value;
      if (!setCell(edit, refresh))
        return false;
      if (!edit.changed) {
        // Taken but equal to what is stored: nothing to undo, recompute or
        // invalidate; the cell shows the stored value again.
        for (const cellRange_t &r : refresh)
          emit dataChanged(r.topLeft, r.bottomRight);
        return true;
      }
      if (record) {
        if (edit.undoValue.isValid()) {
          undoValue = edit.undoValue;
          undoRole = roleExactValue;
        }
        listPlaces::keepChanged(places);
        doc->pushUndoPlacedValueChange(this, cellIndex, undoValue, undoRole, std::move(places));
      }
      if (!edit.analysisInput) {
        for (const cellRange_t &r : refresh)
          emit dataChanged(r.topLeft, r.bottomRight);
        emit signal_appearanceChanged();
        return true;
      }
    }
    entity->recomputeAndPropagate();
    for (const cellRange_t &r : refresh)
      emit dataChanged(r.topLeft, r.bottomRight);
    if (entity->isValid() != wasValid && !(topLevel && column == 0)) {
      const QModelIndex nameIndex = this->index(row, 0);
      emit dataChanged(nameIndex, nameIndex);
    }
    emit signal_modelChanged();
    return true;
  }

  // Writes the blank row's values into a new entity's row, then lets the
  // windows add their frozen values.
  void copyBlankRowValues(int row) override {
    for (int role : {int(Qt::EditRole), int(Qt::CheckStateRole)}) {
      const int columns = topColumnCount();
      for (int column = 1; column < columns; ++column) {
        modelCell_t<T> cell;
        cell.role = role;
        cell.topLevel = true;
        cell.row = 0;
        cell.column = column;
        // Only into cells that hold such a value: a check state the
        // column does not have is no default.
        const QVariant v = blankCellData(cell);
        const QModelIndex target = this->index(row, column);
        if (isBlankRowValue(v) && data(target, role).isValid())
          setData(target, v, role);
      }
      const QModelIndex parent = this->index(row, 0);
      const int childRows = parent.isValid() && hasChildRows() ? childRowCount(parent) : 0;
      const int childColumns = parent.isValid() ? childColumnCount(parent) : 0;
      for (int r = 0; r < childRows; ++r) {
        for (int c = 0; c < childColumns; ++c) {
          modelCell_t<T> cell;
          cell.role = role;
          cell.topLevel = false;
          cell.row = 0;
          cell.column = 0;
          cell.childRow = r;
          cell.childColumn = c;
          const QVariant v = blankCellData(cell);
          if (isBlankRowValue(v))
            setData(this->index(r, c, parent), v, role);
        }
      }
    }
    emit signal_copyFrozen(row);
  }

  // ------------------------------------------------------------ names

  // Gives the entity the name, or a generated one when the name is taken
  // (by any entity, itself included); true when it got the name. Without
  // recomputing, the entity and its dependants keep their values (a read
  // settling its names changes no value, and recomputing every entity of a
  // large model again is most of the settling's cost).
  bool renameUnique(T *entity, const QString &name, bool recompute = true) {
    if (!entity)
      return false;
    const bool taken = container.findByName(abstractEntity::simplifiedName(name)) != nullptr;
    setNameFiled(entity, taken ? uniqueName(name) : name, recompute);
    return !taken;
  }

  // ------------------------------------------------------------ removing and merging

  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override {
    Q_UNUSED(parent);
    if (count < 1)
      return true;
    if (row < 0 || qint64(row) + count > qint64(container.count()))
      return false; // a row of the range holds no entity
    const std::vector<T *> &rows = container.rows();
    const std::vector<T *> taken(rows.begin() + row, rows.begin() + row + count);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (T *e : taken)
      detachSteps(e);
    container.removeAll(taken);
    namesChanged();
    endRemoveRows();
    deleteUnrecorded(taken);
    emit signal_modelChanged();
    return true;
  }

  bool detachEntity(abstractEntity *entity) override {
    if (container.indexOf(entity) < 0)
      return false;
    return detach(static_cast<T *>(entity));
  }

  void detachEntities(const std::vector<abstractEntity *> &entities) override {
    QModelIndexList rows;
    rows.reserve(qsizetype(entities.size()));
    for (abstractEntity *e : entities) {
      const int row = container.indexOf(e);
      if (row >= 0)
        rows << createIndex(row, 0, topLevelId);
    }
    if (!rows.isEmpty())
      removeRowList(rows);
  }

  // Takes the entity out of the model without deleting it; false when the
  // model does not hold it.
  bool detach(T *entity) {
    const int row = container.indexOf(entity);
    if (row < 0)
      return false;
    beginRemoveRows(QModelIndex(), row, row);
    detachSteps(entity);
    container.remove(entity);
    endRemoveRows();
    namesChanged();
    emit signal_modelChanged();
    return true;
  }

  // Removes the entities standing in the given rows. The entities are taken
  // before any is removed, so the rows named are the rows removed, in
  // whatever order they are given; rows without an entity are skipped.
  // Undo records are those that removing them one by one in the given order
  // would make; the rows go as contiguous blocks, the highest block first,
  // so a view's row count agrees with every announcement.
  bool removeRowList(const QModelIndexList &rows) {
    std::vector<T *> taken;
    std::vector<int> origin; // row of each taken entity before any removal
    QSet<const T *> seen;
    for (const QModelIndex &index : rows) {
      T *e = container.at(unsigned(index.row()));
      if (e && !seen.contains(e)) {
        seen.insert(e);
        taken.push_back(e);
        origin.push_back(index.row());
      }
    }
    if (!taken.empty()) {
      const int n = container.count();
      const std::vector<std::pair<int, int>> steps = removalSteps(origin, n);
      for (std::size_t k = 0; k < taken.size(); ++k) {
        T *e = taken[k];
        if (doc) {
          // Recorded while it still stands in its groups' and loadcases' lists.
          const int follower = steps[k].second;
          doc->pushUndoRemovedAt(this, e, steps[k].first,
                                 follower < n ? container.at(unsigned(follower)) : nullptr);
          e->unlinkReferences();
        }
        if (currentEntity == e)
          currentEntity = nullptr;
      }
      const std::vector<std::pair<int, int>> blocks = rowBlocks(origin);
      if (blocksCheaperThanReset(blocks, n)) {
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
          beginRemoveRows(QModelIndex(), it->first, it->second);
          container.removeRange(it->first, it->second);
          endRemoveRows();
        }
      } else {
        beginResetModel();
        container.removeAll(taken);
        endResetModel();
      }
      deleteUnrecorded(taken);
    }
    namesChanged();
    emit signal_modelChanged();
    return true;
  }

  // Deletes the entity at once, with no undo record; it may also be one that
  // no model holds.
  bool deleteEntity(T *entity) {
    const int row = container.indexOf(entity);
    if (row >= 0) {
      beginRemoveRows(QModelIndex(), row, row);
      container.remove(entity);
      endRemoveRows();
    }
    if (currentEntity == entity)
      currentEntity = nullptr;
    delete entity;
    namesChanged();
    emit signal_modelChanged();
    return true;
  }

  void clear() override {
    currentEntity = nullptr;
    if (container.isEmpty())
      return;
    beginRemoveRows(QModelIndex(), 0, container.count() - 1);
    container.deleteAll();
    namesChanged();
    endRemoveRows();
    emit signal_modelChanged();
  }

  // Puts a detached entity back, as the last row.
  void reinsertEntity(abstractEntity *untyped) override {
    T *entity = dynamic_cast<T *>(untyped);
    if (!entity || container.contains(entity))
      return;
    const int n = container.count();
    beginInsertRows(QModelIndex(), n, n);
    entity->relinkReferences();
    container.add(entity);
    namesChanged();
    endInsertRows();
    emit signal_modelChanged();
  }

  void mergeFrom(modelBaseclass_statics *untyped) override {
    auto *other = dynamic_cast<modelBaseclass *>(untyped);
    if (!other || other == this || other->container.isEmpty())
      return;
    const std::vector<T *> moved = other->container.rows();
    // The marked names keep the moved entities apart from this model's
    // names until each has found its own.
    for (T *e : moved)
      other->renameUnique(e, QStringLiteral("!!_%1").arg(e->name()));
    appendList(moved);
    other->beginRemoveRows(QModelIndex(), 0, int(moved.size()) - 1);
    other->container.releaseStorage();
    other->currentEntity = nullptr;
    other->namesChanged();
    other->endRemoveRows();
    emit other->signal_modelChanged();
    for (T *e : moved)
      renameUnique(e, e->name().mid(3));
  }

  // Merges an imported entity into the holder of its name: every entity that
  // refers to the imported one is re-pointed to the holder, which it then
  // replaces. Every referrer is asked first, so a refusal changes nothing.
  bool consolidate(T *holder, T *imported) {
    if (!holder || !imported || holder == imported)
      return false;
    if (!holder->canMergeWith(imported))
      return false;
    const std::vector<abstractEntity *> deps =
        imported->link ? imported->link->dependants.toVector() : std::vector<abstractEntity *>();
    for (abstractEntity *d : deps)
      if (!d->canReplaceReferenceTo(imported, holder))
        return false;
    for (abstractEntity *d : deps)
      d->replaceReferenceTo(imported, holder);
    const int row = container.indexOf(imported);
    if (row >= 0) {
      beginRemoveRows(QModelIndex(), row, row);
      detachSteps(imported);
      container.remove(imported);
      endRemoveRows();
    }
    namesChanged();
    if (topRowCount() > 0)
      emit dataChanged(this->index(0, 0), this->index(topRowCount() - 1, 0));
    emit signal_modelChanged();
    return true;
  }

  // Gives an entity read from a file its stored name: the name itself when
  // free, else the holder of the name absorbs it (the holder is handed out),
  // else a generated name (false).
  bool adoptName(T *entity, const QString &name, T **holderOut = nullptr, bool recompute = true) {
    if (holderOut)
      *holderOut = nullptr;
    if (!entity)
      return false;
    T *holder = container.findByName(abstractEntity::simplifiedName(name));
    if (!holder || holder == entity) {
      setNameFiled(entity, name, recompute);
      return true;
    }
    if (consolidate(holder, entity)) {
      if (holderOut)
        *holderOut = holder;
      return true;
    }
    setNameFiled(entity, uniqueName(name), recompute);
    return false;
  }

  // The entity of the first name, else of the second, else null.
  T *findByNameOrAlias(const QString &first, const QString &second) const {
    if (T *e = container.findByName(first))
      return e;
    return container.findByName(second);
  }

protected:
  // Without an undo list the model is the last owner of what it removes.
  void deleteUnrecorded(const std::vector<T *> &removed) {
    if (doc)
      return;
    for (T *e : removed)
      delete e;
  }

  // Taking one entity out: it unlinks from what it references and the
  // removal is recorded for undo (with a document); it stops being current.
  // The container removal is the caller's.
  void detachSteps(T *entity) {
    if (doc) {
      // Recorded while it still stands in its groups' and loadcases' lists.
      doc->pushUndoRemoved(this, entity);
      entity->unlinkReferences();
    }
    if (currentEntity == entity)
      currentEntity = nullptr;
  }

  void setNameFiled(T *entity, const QString &name, bool recompute = true) {
    const QString oldName = entity->name();
    entity->setName(name);
    if (oldName != entity->name())
      nameReleased(oldName);
    if (recompute)
      entity->update();
    container.resortEntry(entity);
    nameCacheInsert(entity);
  }

  // A name typed by the user; a refused one is reported.
  static bool acceptableTypedName(const QString &text) {
    const QString problem = abstractEntity::nameProblem(text);
    if (problem.isEmpty())
      return true;
    messagePresenter::warn(problem);
    return false;
  }

  bool isInitialising(int row) const {
    return std::find(initialisingRows.begin(), initialisingRows.end(), row) !=
           initialisingRows.end();
  }

  // A rename typed into the name cell. Names stay unique ignoring case: a
  // name held by another entity gives way to a generated one.
  void renameFromCell(T *entity, const QString &text) {
    T *holder = container.findByName(text.simplified());
    const QString name = holder && holder != entity ? uniqueName(text) : text;
    entity->setName(name);
    container.resortEntry(entity);
    namesChanged();
  }
};

// The model template's code for one entity class is compiled once, in the
// source file of that class's table (ORMO_MODEL_TEMPLATE_CODE there, after
// everything the code uses); every other file only refers to it, where it
// was compiled again in each (the meta-object file alone took a minute and
// a half). The table's header says so right after its type information.
#define ORMO_MODEL_TEMPLATE_ELSEWHERE(T)                                                           \
  extern template class containerPointer<T>;                                                       \
  extern template class modelBaseclass<containerPointer<T>, T>
#define ORMO_MODEL_TEMPLATE_CODE(T)                                                                \
  template class containerPointer<T>;                                                              \
  template class modelBaseclass<containerPointer<T>, T>
