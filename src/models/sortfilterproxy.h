#pragma once
// The proxy that every property window puts over its entity model: rows
// created since the window opened sort after the others in creation order,
// edits that write back what the cell shows are refused, and "frozen" values
// carried over from the previous entity are shown in the "<new>" row and
// written into the next entity created from it.

#include "models/rankedsortproxy.h"

#include <QList>
#include <QMap>
#include <QVariant>

class modelBaseclass_statics;

// One frozen entry of the "<new>" row.
struct frozenCell_t {
  // One value per child row of the "<new>" row, for a field bound to a child cell.
  bool childBlock = false;
  // The source column (inside the child block for a child block).
  int column = 0;
  // 1 a single cell, -1 every column from column on, n > 1 a run of n columns.
  int count = 1;
  // Role -> value maps: one per cell, per column of a run or per child row.
  QList<QMap<int, QVariant>> values;
};

class sortFilterProxy : public rankedSortProxy {
  Q_OBJECT
public:
  explicit sortFilterProxy(QObject *parent = nullptr);
  ~sortFilterProxy() override;

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  // A child block wider than the top level (the mass-case's terms under a
  // name-only row) still takes its column titles from the source.
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

  // The roles captured for a frozen cell: Qt's roles 0 to 13.
  QList<int> frozenRoles;
  // True only while this proxy forwards an edit to its source model.
  bool insideSetData = false;
  // Kept by the property window through the three calls below; read here.
  QList<frozenCell_t> frozenCells;
  // Stores the values of the source cell behind proxyIndex for the "<new>"
  // row, replacing the earlier record of that column: one cell (kind 1), or
  // every column from it on (kind -1); a cell inside a child block stores
  // the whole block of that column.
  void freezeCell(int column, const QModelIndex &proxyIndex, int kind);
  // Drops the record of that column (of any kind when kind is 1).
  void unfreezeCell(int column, const QModelIndex &proxyIndex, int kind);
  void unfreezeAll();
  // Holds a given value for the "<new>" row's top-level cell in column, as a
  // frozen cell: what is dropped on a field of a blank item.
  void freezeValue(int column, const QVariant &value);
  // From this column on (memberships), a tick on the "<new>" row is held as
  // a frozen value for the next item instead of creating an item that has
  // nothing but the tick (a load without its node or member); -1: none.
  int heldTicksFrom = -1;
  // Entities with a creation number from here on were created after this proxy.
  quint32 creationThreshold = 0;
  // While set, lessThan is the plain comparison of the sort role, and a sort
  // ranks the rows once (a name's key is derived once per sort, not at each
  // of n log n comparisons).
  bool plainSort = false;

public slots:
  void slot_getFrozenName(QString &name);
  void slot_copyFrozen(int row);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
  bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
  bool ranksColumn(int column) const override;
  std::vector<int> ranksOf(int column) const override;
  bool placedLess(const QModelIndex &left, const QModelIndex &right) const override;

private:
  // The texts behind the last ranking of a name-sorted table, by source row
  // (an entity's name, or the key of a row without one), and the ranks they
  // gave. A sort over the same texts (the update queue announcing rows whose
  // names did not change, an undo putting the same rows back) takes those
  // ranks again instead of deriving and sorting every row's key: the ranks
  // depend on nothing else under the same sort settings.
  struct rankedTexts_t {
    // Row r's text is texts[ends[r - 1], ends[r]); one block for all rows.
    std::vector<char16_t> texts;
    std::vector<quint32> ends;
    std::vector<bool> named;
    std::vector<int> ranks;
    int column = -1, role = -1;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    bool localeAware = false;
  };
  mutable rankedTexts_t lastRanking;
  // The ranks of the last ranking when every row still holds its text.
  bool sameTexts(int column, std::vector<int> &ranks) const;
  // A row's text as the ranking keeps it: the entity's name, or else the
  // key when it is a text (false otherwise).
  bool rowText(const modelBaseclass_statics *table, int row, int column, bool &named,
               QStringView &text, QString &held) const;
  void emitAllChanged();
  bool plainLess(const QModelIndex &left, const QModelIndex &right) const;
  // The "<new>" row is told by its role values, not by its flags alone: an
  // unnamed entity also carries the flags "X".
  static bool isNewRow(const QModelIndex &sourceIndex);
  // Keeps a tick of the "<new>" row in the frozen memberships.
  bool holdTick(const QModelIndex &index, const QVariant &value);
};
