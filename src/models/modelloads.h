#pragma once
// The tables of the five load kinds: node loads, distributed loads,
// settlements, lacks of fit and thermal effects. Each shows its fixed columns
// (name, the node or member it acts on, its values, its formula) and then one
// check column per user loadcase, in the loadcases' name order, so a load
// table follows the user-loadcase table from its first membership column on.

#include "entities/entitytype.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "models/modelbaseclass.h"
#include "models/modelloadcase.h"
#include "models/modelreference.h"

template <> struct modelTypeInfo<objNodeLoad> {
  static int typeCode() { return entityType::typeNodeLoad; }
  static QString typeName() { return QStringLiteral("Node-load"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objNodeLoad);
template <> struct modelTypeInfo<objDistLoad> {
  static int typeCode() { return entityType::typeDistLoad; }
  static QString typeName() { return QStringLiteral("Distributed-load"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objDistLoad);
template <> struct modelTypeInfo<objSettlement> {
  static int typeCode() { return entityType::typeSettlement; }
  static QString typeName() { return QStringLiteral("Settlement"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objSettlement);
template <> struct modelTypeInfo<objLOF> {
  static int typeCode() { return entityType::typeLackOfFit; }
  static QString typeName() { return QStringLiteral("Lack-of-fit"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objLOF);
template <> struct modelTypeInfo<objThermal> {
  static int typeCode() { return entityType::typeThermalEffect; }
  static QString typeName() { return QStringLiteral("Thermal-effect"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objThermal);

// What the load tables share that does not depend on the load kind.
namespace loadCells {
// How a value column shows and reads its number: the stored SI value times
// the factor with that many decimals. Typed text is in display units; a
// number handed over by program code is SI unless `scaleNumbers`.
struct valueCodec_t {
  double factor = 1.0;
  int decimals = 3;
  bool scaleNumbers = false;
};
QVariant show(double stored, const valueCodec_t &codec);
// The SI value of an edit; false when it is no finite number or too large to
// keep at the finest rounding a load uses.
bool read(const QVariant &value, const valueCodec_t &codec, double *stored);
// A stored value put back as it was (undo): any finite number.
bool readExact(const QVariant &value, double *stored);

// The span ends of a distributed load: a distance in m (three decimals), or
// a negative fraction of the length shown as a percentage ("50.0 %").
QVariant showPosition(double position);
// A text ending in "%" is a percentage of the length (clamped to 0..100),
// anything else a number taken unchanged; false when it is no number.
bool readPosition(const QVariant &value, double *stored);

// The formula cell: the formula's values when shown, its text when edited,
// empty text without formula.
QVariant expressionCell(const object *load, int role);

// The reference of a load: the node of a node load or settlement, the member
// of a load on a member.
abstractEntity *reference(const nodeLoadBase *load);
abstractEntity *reference(const memberLoadBase *load);
int referenceType(const nodeLoadBase *);
int referenceType(const memberLoadBase *);
QString referenceKind(const nodeLoadBase *);
QString referenceKind(const memberLoadBase *);
// Exchanges the registered reference (null: none).
void setReference(nodeLoadBase *load, abstractEntity *target);
void setReference(memberLoadBase *load, abstractEntity *target);

// Whether a load may be renamed by "Sort all": it belongs to no loadcase
// whose Sortable flag is off.
bool isSortable(const loadcaseSet_t &loadcases);
// The order of loads by their references' name sort keys, stable, loads
// without reference first: a permutation of 0..n-1.
std::vector<int> orderByReference(const std::vector<const abstractEntity *> &references);
} // namespace loadCells

// What the load windows and the drops onto the 3D view ask of a load table,
// whatever its kind.
class loadTable_i {
public:
  virtual ~loadTable_i() = default;
  // The kind of entity the loads act on: node or member.
  virtual int targetTypeCode() const = 0;
  // The node or member a load of this table acts on (null: none).
  virtual abstractEntity *targetOf(const abstractEntity *load) const = 0;
  // A new load named by the lowest free plain number (its creation is its
  // undo record) with the formula, values and loadcases of `load`, acting
  // on `target`. Null when `load` is not a load of this table or `target`
  // is not of the acted-on kind.
  virtual abstractEntity *copyLoadOnto(const abstractEntity *load, abstractEntity *target) = 0;
};

// The load-table pattern, once for the five kinds: F fixed columns (0 name,
// 1 reference, the value and formula columns of the kind), then the
// membership columns. A kind describes its value columns by codec and stores
// them through storeValue.
template <typename T>
class loadModel : public modelBaseclass<containerPointer<T>, T>, public loadTable_i {
  using base = modelBaseclass<containerPointer<T>, T>;

public:
  static constexpr int columnReference = 1;

  loadModel(undoRecorder *owner, QObject *parent, int fixedColumns, int expressionColumn)
      : base(owner, parent), membership(fixedColumns), expressionColumn(expressionColumn) {}

  // The user-loadcase table, whose rows become the membership columns.
  void setLoadcaseModel(modelLoadcase *model) { membership.follow(this, model); }
  modelLoadcase *loadcaseModel() const { return membership.model(); }
  // Where typed reference names are looked up: the node or member table.
  void setReferenceModel(modelBaseclass_statics *model) { referenceModel = model; }

  int fixedColumnCount() const { return membership.firstColumn(); }
  int topColumnCount() const override {
    return membership.firstColumn() + membership.columnCount();
  }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  int followedColumnOffset() const override { return membership.firstColumn(); }
  Qt::ItemFlags columnFlags(int column) const override {
    if (membership.holds(column))
      return Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable;
  }
  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override {
    if (!topLevel)
      return false;
    if (role == roleExactValue)
      return hasExactValue(index.column());
    return role == Qt::CheckStateRole && membership.holds(index.column());
  }

  QVariant cellData(const modelCell_t<T> &cell) const override {
    if (!cell.topLevel)
      return QVariant();
    const T *e = cell.entity;
    if (membership.holds(cell.column))
      return membership.cellData(e->loadcases, cell.column, cell.role);
    if (cell.role == roleExactValue)
      return hasExactValue(cell.column) ? exactValue(e, cell.column) : QVariant();
    if (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole)
      return QVariant();
    if (cell.column == columnReference)
      return variantFromEntityName(loadCells::reference(e));
    if (cell.column == expressionColumn)
      return loadCells::expressionCell(e, cell.role);
    if (const loadCells::valueCodec_t *codec = codecOf(cell.column))
      return loadCells::show(storedValue(e, cell.column), *codec);
    return kindCellData(e, cell.column);
  }

  // The root has rows (the blank rows at least), as item views and the
  // model tester expect.
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override {
    if (!parent.isValid())
      return this->rowCount() > 0 && this->columnCount() > 0;
    return base::hasChildren(parent);
  }

  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    // The columns after the last loadcase stand for none: nothing to edit,
    // and no load is made from the blank row for them.
    if (index.isValid() && !index.parent().isValid() && membership.holds(index.column()) &&
        !membership.loadcaseAt(index.column()))
      return false;
    return base::setData(index, value, role);
  }

  QVariant blankCellData(const modelCell_t<T> &cell) const override {
    if (cell.topLevel && membership.holds(cell.column))
      return membership.blankCellData(cell.column, cell.role);
    return this->defaultCellData(cell);
  }

  bool setCell(cellEdit_t<T> &edit, QList<cellRange_t> &refresh) override {
    if (!edit.topLevel)
      return false;
    T *e = edit.entity;
    if (membership.holds(edit.column))
      return membership.setCell(e, edit.column, edit.role, edit.intValid, edit.intValue);
    const bool exact = edit.role == roleExactValue;
    if (exact) {
      double v = 0;
      if (!hasExactValue(edit.column) || !loadCells::readExact(*edit.value, &v))
        return false;
      storeValue(e, edit.column, v, true, edit.row, refresh);
      return true;
    }
    if (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole)
      return false;
    if (edit.column == columnReference) {
      abstractEntity *target = nullptr;
      if (!resolveTypedReference(referenceModel, edit.value->toString(),
                                 loadCells::referenceType(e), loadCells::referenceKind(e), &target))
        return false;
      loadCells::setReference(e, target);
      e->update();
      return true;
    }
    if (edit.column == expressionColumn) {
      if (edit.role != Qt::EditRole)
        return false;
      e->setExpressionText(edit.value->toString());
      return true;
    }
    if (const loadCells::valueCodec_t *codec = codecOf(edit.column)) {
      double v = 0;
      if (!loadCells::read(*edit.value, *codec, &v))
        return false;
      storeValue(e, edit.column, v, false, edit.row, refresh);
      return true;
    }
    return setKindCell(edit, refresh);
  }

  int targetTypeCode() const override {
    return loadCells::referenceType(static_cast<T *>(nullptr));
  }
  abstractEntity *targetOf(const abstractEntity *load) const override {
    return load && load->typeCode() == this->typeCode()
               ? loadCells::reference(static_cast<const T *>(load))
               : nullptr;
  }
  abstractEntity *copyLoadOnto(const abstractEntity *load, abstractEntity *target) override {
    if (!load || load->typeCode() != this->typeCode() || this->rowOf(load) < 0)
      return nullptr;
    if (target && target->typeCode() != targetTypeCode())
      return nullptr;
    T *copy = this->createEntity(QString());
    if (!copy)
      return nullptr;
    copy->copyValuesFrom(static_cast<const T *>(load));
    loadCells::setReference(copy, target);
    copy->update();
    this->entityChanged(copy, true);
    return copy;
  }

  void sortCandidates(std::vector<T *> &out) const override {
    out.clear();
    for (T *e : this->container.rows())
      if (loadCells::isSortable(e->loadcases))
        out.push_back(e);
  }
  void sortByKeys(std::vector<T *> &loads, int) override {
    std::vector<const abstractEntity *> refs;
    refs.reserve(loads.size());
    for (const T *e : loads)
      refs.push_back(loadCells::reference(e));
    const std::vector<int> order = loadCells::orderByReference(refs);
    std::vector<T *> sorted;
    sorted.reserve(loads.size());
    for (int i : order)
      sorted.push_back(loads[std::size_t(i)]);
    loads.swap(sorted);
  }

protected:
  // The value columns of the kind: their codec (null for other columns), the
  // stored SI value, and the store (exact: as given, without rounding or the
  // kind's coupling rules being re-rounded).
  virtual const loadCells::valueCodec_t *codecOf(int column) const = 0;
  virtual double storedValue(const T *load, int column) const = 0;
  virtual void storeValue(T *load, int column, double value, bool exact, int row,
                          QList<cellRange_t> &refresh) = 0;
  // Columns whose stored value undo keeps exactly: the value columns.
  virtual bool hasExactValue(int column) const { return codecOf(column) != nullptr; }
  virtual QVariant exactValue(const T *load, int column) const { return storedValue(load, column); }
  // Further fixed columns of the kind.
  virtual QVariant kindCellData(const T *, int) const { return QVariant(); }
  virtual bool setKindCell(cellEdit_t<T> &, QList<cellRange_t> &) { return false; }

  // Widens the announced cells by the given columns of the edited row.
  void refreshColumns(QList<cellRange_t> &refresh, int row, int first, int last) const {
    refresh.append(cellRange_t{this->index(row, first), this->index(row, last)});
  }

  loadcaseMembershipColumns membership;
  const int expressionColumn;
  modelBaseclass_statics *referenceModel = nullptr;
};

extern template class loadModel<objNodeLoad>;
class modelNodeLoad : public loadModel<objNodeLoad> {
  Q_OBJECT
public:
  enum column_t { columnNode = 1, columnForceX = 2, columnMomentZ = 7, columnExpression = 8 };
  modelNodeLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);

protected:
  const loadCells::valueCodec_t *codecOf(int column) const override;
  double storedValue(const objNodeLoad *load, int column) const override;
  void storeValue(objNodeLoad *load, int column, double value, bool exact, int row,
                  QList<cellRange_t> &refresh) override;
};

extern template class loadModel<objDistLoad>;
class modelDistLoad : public loadModel<objDistLoad> {
  Q_OBJECT
public:
  enum column_t {
    columnMember = 1,
    columnAxes = 2,
    columnShape = 3,
    columnExpression = 4,
    columnLoadA = 5,
    columnLoadB = 8,
    columnTorsionA = 11,
    columnTorsionB = 12,
    columnFrom = 13,
    columnTo = 14
  };
  enum shape_t { shapeTrapezoidal = 0, shapeUDL = 1, shapeTriangleA = 2, shapeTriangleB = 3 };
  modelDistLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);

  QVariant blankCellData(const modelCell_t<objDistLoad> &cell) const override;
  bool setCell(cellEdit_t<objDistLoad> &edit, QList<cellRange_t> &refresh) override;

protected:
  const loadCells::valueCodec_t *codecOf(int column) const override;
  double storedValue(const objDistLoad *load, int column) const override;
  void storeValue(objDistLoad *load, int column, double value, bool exact, int row,
                  QList<cellRange_t> &refresh) override;
  bool hasExactValue(int column) const override;
  QVariant exactValue(const objDistLoad *load, int column) const override;
  QVariant kindCellData(const objDistLoad *load, int column) const override;
  bool setKindCell(cellEdit_t<objDistLoad> &edit, QList<cellRange_t> &refresh) override;
};

extern template class loadModel<objSettlement>;
class modelSettlement : public loadModel<objSettlement> {
  Q_OBJECT
public:
  enum column_t { columnNode = 1, columnOffsetX = 2, columnRotationZ = 7, columnExpression = 8 };
  modelSettlement(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);

protected:
  const loadCells::valueCodec_t *codecOf(int column) const override;
  double storedValue(const objSettlement *load, int column) const override;
  void storeValue(objSettlement *load, int column, double value, bool exact, int row,
                  QList<cellRange_t> &refresh) override;
};

extern template class loadModel<objLOF>;
class modelLOF : public loadModel<objLOF> {
  Q_OBJECT
public:
  enum column_t { columnMember = 1, columnDelta = 2, columnFraction = 3, columnExpression = 4 };
  modelLOF(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);

protected:
  const loadCells::valueCodec_t *codecOf(int column) const override;
  double storedValue(const objLOF *load, int column) const override;
  void storeValue(objLOF *load, int column, double value, bool exact, int row,
                  QList<cellRange_t> &refresh) override;
};

extern template class loadModel<objThermal>;
class modelThermal : public loadModel<objThermal> {
  Q_OBJECT
public:
  enum column_t { columnMember = 1, columnTa = 2, columnDtminor = 5, columnExpression = 6 };
  modelThermal(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases = nullptr);

protected:
  const loadCells::valueCodec_t *codecOf(int column) const override;
  double storedValue(const objThermal *load, int column) const override;
  void storeValue(objThermal *load, int column, double value, bool exact, int row,
                  QList<cellRange_t> &refresh) override;
};

// "Sort all" of the load windows: within every group of sortable loads whose
// names differ only in their numbers, the names are handed out again in the
// order of the loads' nodes or members. One undo step.
void sortAllByName(modelBaseclass_statics *table);
