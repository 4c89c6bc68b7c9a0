#pragma once
// The child rows of the case tables (combinations, swaycases, masscases,
// forcings, footfall cases): under every case, the blank rows included, one
// row per offered case (loadcases and swaycases of the document's tables),
// in which that case is ticked into the case and given its factor. The
// forcing table extends the two child columns with its time pattern.

#include "entities/groupresult.h"
#include "models/modelbaseclass.h"

#include <QStringList>

// What a case holds for one offered case.
struct caseEntry_t {
  bool listed = false;
  double factor = 1.0;
};

// The type-independent parts of the child cells.
namespace caseFactorCells {
// Horizontal header, display role: the titles; nothing else.
QVariant header(int section, Qt::Orientation orientation, int role, const QStringList &titles);
// Column 0 of a child row: the offered case's name, tick, sort key, flags.
QVariant tickCell(const abstractEntity *offered, bool listed, int role);
// Column 0 of a child row under a blank row.
QVariant blankTickCell(const abstractEntity *offered, int role);
// Column 1: the factor with three decimals, "1.000" when not listed.
QVariant factorCell(const caseEntry_t &entry, int role);
// The exact value of the tick cell: the entry's stored values, an empty
// list when the case is not listed.
QVariant exactEntry(const caseEntry_t &entry);
// A finite number read from a cell value; false for anything else.
bool readNumber(const QVariant &value, double *out);
// A whole number read from a cell value (text or number, no fraction).
bool readWholeNumber(const QVariant &value, int *out);
// The flags of a child cell of an editable row: a tick column is
// checkable, a value column editable when its case is listed, else
// disabled.
Qt::ItemFlags childFlags(bool tickColumn, bool valueEditable);
// The alignment of a child cell: the case name left, check columns
// centred, values right; always vertically centred.
QVariant childAlignment(bool nameColumn, bool checkColumn);
} // namespace caseFactorCells

template <typename T> class modelCaseFactors : public modelBaseclass<containerPointer<T>, T> {
  using base = modelBaseclass<containerPointer<T>, T>;

public:
  modelCaseFactors(undoRecorder *owner, QObject *parent,
                   const std::vector<modelBaseclass_statics *> &offered)
      : base(owner, parent) {
    this->offerEntitiesOf(offered);
    for (modelBaseclass_statics *table : offered)
      if (table)
        this->connect(table, &modelBaseclass_statics::signal_modelChanged, this,
                      &modelCaseFactors::slot_emitAllChildrenChanged);
  }

  // The offered case of a child-row position; null past the end.
  groupResult *caseAt(int position) const {
    return static_cast<groupResult *>(this->offeredAt(position));
  }

  int childRowCount(const QModelIndex &parent) const override {
    return this->shownChildRowCount(parent.row());
  }
  int childColumnCount(const QModelIndex &) const override { return childTitles().size(); }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    return caseFactorCells::header(section, orientation, role, childTitles());
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    if (!index.isValid())
      return Qt::NoItemFlags;
    const bool topLevel = !index.parent().isValid();
    if (!this->isEditable(index))
      return topLevel ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::ItemIsEnabled;
    if (topLevel)
      return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const int row = index.parent().row();
    const T *e = this->container.at(unsigned(row));
    const groupResult *c = caseAt(this->childRowPosition(row, index.row()));
    const bool listed = e && c && entryOf(e, c).listed;
    // A factor typed for a case not yet listed lists it where the table
    // allows that.
    const bool editable = listed || (index.column() == 1 && c && factorListsCase());
    return caseFactorCells::childFlags(isTickColumn(index.column()), editable);
  }

  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override {
    if (role == Qt::TextAlignmentRole)
      return alignsCells();
    if (topLevel)
      return acceptsTopRole(role, index.column());
    if (role == roleExactValue)
      return index.column() < childColumnCount(index.parent());
    return role == Qt::CheckStateRole && isTickColumn(index.column());
  }

  QVariant cellData(const modelCell_t<T> &cell) const override {
    if (cell.topLevel)
      return topCellData(cell);
    const groupResult *c = caseAt(cell.childRow);
    return c ? childCellData(cell, c) : QVariant();
  }

  QVariant blankCellData(const modelCell_t<T> &cell) const override {
    if (cell.topLevel)
      return topBlankCellData(cell);
    const groupResult *c = caseAt(cell.childRow);
    if (!c)
      return base::defaultCellData(cell);
    const QVariant v = blankChildCellData(cell, c);
    return v.isValid() ? v : base::defaultCellData(cell);
  }

  bool setCell(cellEdit_t<T> &edit, QList<cellRange_t> &refresh) override {
    if (edit.topLevel)
      return setTopCell(edit, refresh);
    groupResult *c = caseAt(edit.childRow);
    if (!c)
      return false;
    if (edit.childColumn == 0) {
      if (edit.role == roleExactValue) {
        edit.changed = restoreEntry(edit.entity, c, edit.value->toList());
      } else {
        if (edit.role != Qt::CheckStateRole || !edit.intValid)
          return false;
        if (edit.intValue == Qt::Unchecked)
          edit.changed = removeFactor(edit.entity, c);
        else if (edit.intValue == Qt::Checked)
          edit.changed = tick(edit.entity, c);
        else
          return false;
      }
      // The factor cell of the row changes with the tick.
      cellEdit_t<T>::firstRange(refresh).bottomRight = edit.index->siblingAtColumn(1);
      return true;
    }
    return setChildValue(edit, c, refresh);
  }

protected:
  // The child columns' titles; the forcing table has more than two.
  virtual QStringList childTitles() const {
    return {QStringLiteral("Loadcase"), QStringLiteral("Factor")};
  }
  virtual bool isTickColumn(int column) const { return column == 0; }
  // Whether the cells answer the alignment role.
  virtual bool alignsCells() const { return false; }
  virtual bool acceptsTopRole(int role, int column) const {
    Q_UNUSED(role);
    Q_UNUSED(column);
    return false;
  }
  // Whether a factor written into the cell of a case that is not listed
  // lists it; where it does not, the cell is disabled until the case is
  // ticked.
  virtual bool factorListsCase() const { return true; }

  // What the case holds for an offered case, and the three edits of it;
  // each edit tells whether anything changed.
  virtual caseEntry_t entryOf(const T *entity, const groupResult *offered) const = 0;
  virtual bool storeFactor(T *entity, groupResult *offered, double factor) = 0;
  virtual bool removeFactor(T *entity, groupResult *offered) = 0;
  virtual bool tick(T *entity, groupResult *offered) { return storeFactor(entity, offered, 1.0); }
  // Puts back an entry as the tick cell's exact value held it.
  virtual bool restoreEntry(T *entity, groupResult *offered, const QVariantList &values) {
    if (values.isEmpty())
      return removeFactor(entity, offered);
    return storeFactor(entity, offered, values.first().toDouble());
  }

  virtual QVariant topCellData(const modelCell_t<T> &cell) const = 0;
  virtual QVariant topBlankCellData(const modelCell_t<T> &cell) const {
    return base::defaultCellData(cell);
  }
  virtual bool setTopCell(cellEdit_t<T> &edit, QList<cellRange_t> &refresh) = 0;

  virtual QVariant childCellData(const modelCell_t<T> &cell, const groupResult *offered) const {
    const caseEntry_t entry = entryOf(cell.entity, offered);
    if (cell.childColumn == 0)
      return cell.role == roleExactValue
                 ? caseFactorCells::exactEntry(entry)
                 : caseFactorCells::tickCell(offered, entry.listed, cell.role);
    if (cell.childColumn == 1)
      return caseFactorCells::factorCell(entry, cell.role);
    return QVariant();
  }
  // Invalid where the template's default holds.
  virtual QVariant blankChildCellData(const modelCell_t<T> &cell,
                                      const groupResult *offered) const {
    if (cell.childColumn == 0)
      return caseFactorCells::blankTickCell(offered, cell.role);
    if (cell.childColumn == 1 && (cell.role == Qt::DisplayRole || cell.role == Qt::EditRole))
      return QStringLiteral("1.000");
    return QVariant();
  }
  // A child cell other than the tick.
  virtual bool setChildValue(cellEdit_t<T> &edit, groupResult *offered, QList<cellRange_t> &) {
    if (edit.childColumn != 1)
      return false;
    if (edit.role == roleExactValue && edit.value->typeId() == QMetaType::QVariantList) {
      edit.changed = restoreEntry(edit.entity, offered, edit.value->toList());
      return true;
    }
    if (edit.role != Qt::EditRole && edit.role != roleExactValue)
      return false;
    if (!factorListsCase() && !entryOf(edit.entity, offered).listed)
      return false;
    double factor = 0;
    if (!caseFactorCells::readNumber(*edit.value, &factor))
      return false;
    edit.changed = storeFactor(edit.entity, offered, factor);
    return true;
  }
};
