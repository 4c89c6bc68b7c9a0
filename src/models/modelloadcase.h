#pragma once
// The loadcase tables. The document holds two: the user's loadcases, which
// the load tables follow (one membership column per loadcase, in name order),
// and the special table with the three gravity loadcases, which is never
// stored and never followed.

#include "entities/entitytype.h"
#include "entities/grouploadcase.h"
#include "models/modelbaseclass.h"

#include <array>

template <> struct modelTypeInfo<groupLoadcase> {
  static int typeCode() { return entityType::typeLoadcase; }
  static QString typeName() { return QStringLiteral("Loadcase"); }
};

class modelLoadcase : public modelBaseclass<containerPointer<groupLoadcase>, groupLoadcase> {
  Q_OBJECT
public:
  enum column_t {
    columnUsage = 1,
    columnSortable = 2,
    firstColourColumn = 3, // node loads, member loads, settlements, thermal, lack of fit
    lastColourColumn = 7,
    firstCountColumn = 8, // node loads, distributed loads, settlements, thermal, lack of fit
    lastCountColumn = 12
  };

  modelLoadcase(undoRecorder *owner, QObject *parent);

  // The other instance: a name held there may not be given here, so that a
  // lookup by name across both never finds the wrong case. The user table
  // also keeps the gravity names free while the special table is empty.
  void setPartner(modelLoadcase *other, bool isUserTable);
  // "Gravity in X", "Gravity in Y", "Gravity in Z".
  static QStringList gravityNames();
  // Whether a user loadcase may not carry the name: it is, ignoring case,
  // the name of a special loadcase.
  bool isReservedName(const QString &name) const;
  // The name a loadcase read into this table gets: the name itself when
  // allowed, else a free one that is; `renamed` tells which.
  QString permittedName(const QString &name, bool *renamed = nullptr);

  // Makes the three gravity loadcases, in axis order, and keeps them: they
  // cannot be removed from the table, only cleared with it.
  void createGravityLoadcases();
  // The gravity loadcase of an axis (0 X, 1 Y, 2 Z); null when cleared.
  groupLoadcase *gravityLoadcase(int axis) const;

  int topColumnCount() const override { return 13; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  QVariant cellData(const modelCell_t<groupLoadcase> &cell) const override;
  QVariant blankCellData(const modelCell_t<groupLoadcase> &cell) const override;
  bool setCell(cellEdit_t<groupLoadcase> &edit, QList<cellRange_t> &refresh) override;
  groupLoadcase *createEntity(const QString &name) override;
  groupLoadcase *appendEntity(groupLoadcase *entity) override;

  // The root has rows (the blank rows at least).
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
  bool detachEntity(abstractEntity *entity) override;
  bool removeRowList(const QModelIndexList &rows);
  bool deleteEntity(groupLoadcase *entity);
  void clear() override;
  void copyBlankRowValues(int row) override;

public slots:
  // The loads of some kind changed: the counts of every loadcase may have.
  void slot_loadsChanged();

private slots:
  void slotRelay_modelChanged();
  void slot_casesArrived(const QModelIndex &parent, int first, int last);
  void slot_allCasesArrived();

private:
  bool isGravity(const groupLoadcase *loadcase) const;
  // Connects the change signals of the loadcase's reaction, displacement and
  // member-force tables to the relay, once.
  void connectRelay(groupLoadcase *loadcase);

  bool countsPending = false; // a change of the counts waits to be told
  modelLoadcase *partner = nullptr;
  bool userTable = false;
  std::array<groupLoadcase *, 3> gravity{{nullptr, nullptr, nullptr}};
};

// The membership columns of a load table: one per loadcase of the followed
// user-loadcase table, in its name order, from the first membership column
// on, and the columns of its two blank rows after them, which stand for no
// loadcase. A load made from the blank row joins the current loadcase.
class loadcaseMembershipColumns {
public:
  explicit loadcaseMembershipColumns(int firstColumn) : first(firstColumn) {}

  // Makes the table show the columns of another loadcase table (or none).
  void follow(modelBaseclass_statics *table, modelLoadcase *loadcaseModel);
  modelLoadcase *model() const { return loadcases; }

  int firstColumn() const { return first; }
  bool holds(int column) const { return column >= first; }
  int columnCount() const;
  groupLoadcase *loadcaseAt(int column) const;
  QVariant cellData(const loadcaseSet_t &memberOf, int column, int role) const;
  // The cell of the blank rows: checked for the current loadcase only.
  QVariant blankCellData(int column, int role) const;
  // A check state of 0 leaves, 2 joins; anything else, or no loadcase, is
  // refused.
  template <typename L>
  bool setCell(L *load, int column, int role, bool intValid, int value) const {
    groupLoadcase *lc = loadcaseAt(column);
    if (!lc || role != Qt::CheckStateRole || !intValid)
      return false;
    if (value == Qt::Unchecked)
      load->leaveLoadcase(lc);
    else if (value == Qt::Checked)
      load->joinLoadcase(lc);
    else
      return false;
    return true;
  }

private:
  const int first;
  modelLoadcase *loadcases = nullptr;
};
