/*
 * Sorts, filters and edits a source model for a view, and lays stored values over its blank row.
 * The records are made by freezeCell, freezeValue and holdTick, shown by data, and handed to a new
 * item by slot_getFrozenName and slot_copyFrozen, which act only while setData has insideSetData
 * set. With plainSort, a column is ranked once through ranksOf and rows compare by rank; without
 * it, lessThan puts rows numbered from creationThreshold on after the rest. plainLess compares the
 * sort keys where neither ranks nor creation numbers decide. The last ranking by name is taken
 * again when sameTexts finds the texts unchanged.
 */
#include "models/sortfilterproxy.h"

#include "entities/abstractentity.h"
#include "entities/prefetchahead.h"
#include "models/modelbaseclass.h"
#include "models/modelroles.h"
#include "models/modelvalues.h"

#include <QRegularExpression>
#include <algorithm>
#include <memory>

sortFilterProxy::sortFilterProxy(QObject *parent) : rankedSortProxy(parent) {
  for (int role = 0; role <= 13; ++role)
    frozenRoles.append(role);
  // Taken once, here: serials below this number belong to rows that existed when the proxy was
  // made, and lessThan compares against it from then on.
  creationThreshold = quint32(abstractEntity::nextCreationNumber());
}

sortFilterProxy::~sortFilterProxy() = default;

// Both tests must hold: the blank row's serial, then an X among the flags. Callers in this class
// pass the row's column 0 cell in the source, not a proxy index.
bool sortFilterProxy::isNewRow(const QModelIndex &sourceIndex) {
  if (!sourceIndex.isValid())
    return false;
  if (sourceIndex.data(roleSerial).toUInt() != blankRowSerial)
    return false;
  return sourceIndex.data(roleFlags).toString().contains(QLatin1Char('X'));
}

QVariant sortFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  // The base class maps sections through the top level's columns, so a section at or past
  // columnCount() has no mapping there and is asked of the source under the same number.
  if (orientation == Qt::Horizontal && sourceModel() && section >= columnCount())
    return sourceModel()->headerData(section, orientation, role);
  return rankedSortProxy::headerData(section, orientation, role);
}

// Answers from the frozen records for the blank row and its children, and from the source
// otherwise. The first matching record wins, so the order of frozenCells matters. The top-level
// cell in column 0 is never overlaid; a record of it reaches the new item through
// slot_getFrozenName.
QVariant sortFilterProxy::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return QVariant();
  const QModelIndex parent = index.parent();
  const bool topLevel = !parent.isValid();
  if (frozenCells.isEmpty() || (topLevel && index.column() == 0))
    return QSortFilterProxyModel::data(index, role);
  // A child cell belongs to the blank row when its parent does, so the parent's row is the one
  // tested.
  const int topRow = topLevel ? index.row() : parent.row();
  const QModelIndex source = mapToSource(this->index(topRow, 0));
  if (!isNewRow(source))
    return QSortFilterProxyModel::data(index, role);
  const int c = index.column();
  if (topLevel) {
    for (const frozenCell_t &f : frozenCells) {
      // A record of several columns is indexed from its own first column: with column 3 and four
      // values it covers columns 3 to 6, and column 5 reads values.at(2). Past its end the search
      // goes on to the next record.
      if (f.count != 1 && f.column <= c && c - f.column < f.values.size())
        return f.values.at(c - f.column).value(role);
      if (f.count == 1 && f.column == c && !f.childBlock)
        return f.values.isEmpty() ? QVariant() : f.values.first().value(role);
    }
    return QSortFilterProxyModel::data(index, role);
  }
  const int r = index.row();
  for (const frozenCell_t &f : frozenCells) {
    if (f.childBlock && f.column == c) {
      if (r < f.values.size())
        return f.values.at(r).value(role);
      // A child row beyond the stored block shows nothing rather than the source's value, so the
      // column shows stored values alone.
      return QVariant();
    }
  }
  return QSortFilterProxyModel::data(index, role);
}

// Returns true when the tick was stored, and setData then leaves the source untouched. Returns
// false when holding is off, or the cell is a child, lies before heldTicksFrom or is not in the
// blank row; the edit then takes its usual way.
bool sortFilterProxy::holdTick(const QModelIndex &index, const QVariant &value) {
  const int c = index.column();
  if (heldTicksFrom < 0 || c < heldTicksFrom || index.parent().isValid() ||
      !isNewRow(mapToSource(this->index(index.row(), 0))))
    return false;
  // The memberships the "<new>" row shows now (frozen or its own), as one
  // frozen run that the tick then changes.
  auto covers = [c](const frozenCell_t &f) {
    // Only a run to the last column counts. A single frozen cell does not, so a tick on it leads
    // to a new run, which takes up that cell's shown value.
    return !f.childBlock && f.count == -1 && f.column <= c && c - f.column < f.values.size();
  };
  auto run = std::find_if(frozenCells.begin(), frozenCells.end(), covers);
  if (run == frozenCells.end()) {
    frozenCell_t record;
    record.column = heldTicksFrom;
    record.count = -1;
    for (int column = heldTicksFrom; column < columnCount(); ++column) {
      QMap<int, QVariant> roles;
      const QModelIndex shown = this->index(index.row(), column);
      // Read through this proxy's data, not from the source, so values already frozen in these
      // columns carry over into the run.
      for (int role : frozenRoles)
        roles.insert(role, data(shown, role));
      record.values.append(roles);
    }
    // Put in front because data takes the first match: the run must be found before older records
    // of the same columns.
    frozenCells.prepend(record);
    // Inserting may move the list's storage, which makes the earlier iterator invalid. With
    // heldTicksFrom 4, a tick in column 6 then changes values[2].
    run = frozenCells.begin();
  }
  (*run).values[c - run->column].insert(Qt::CheckStateRole, value);
  emitAllChanged();
  return true;
}

// A tick that holdTick stores ends here. Other edits go on only for the edit and check roles, and
// only when the value differs from what data shows, frozen values included; a refused edit returns
// false.
bool sortFilterProxy::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role == Qt::CheckStateRole && index.isValid() && holdTick(index, value))
    return true;
  // The former state is put back rather than cleared, so that an edit made while another is being
  // forwarded does not end the outer one's state early.
  const bool outer = insideSetData;
  insideSetData = true;
  bool result = false;
  if (index.isValid() && (role == Qt::EditRole || role == Qt::CheckStateRole) &&
      !cellValuesEqual(data(index, role), value))
    result = QSortFilterProxyModel::setData(index, value, role);
  insideSetData = outer;
  return result;
}

// Replaces name with the frozen text of column 0 while an edit is being forwarded. Without such a
// record, or when its text is only white space, name keeps the caller's value.
void sortFilterProxy::slot_getFrozenName(QString &name) {
  if (!insideSetData || frozenCells.isEmpty())
    return;
  for (const frozenCell_t &f : frozenCells) {
    // The first top-level record of column 0 that holds values decides, even when its text turns
    // out blank; later ones are not looked at.
    if (f.column != 0 || f.childBlock || f.values.isEmpty())
      continue;
    const QString text = f.values.first().value(Qt::EditRole).toString().trimmed();
    if (!text.isEmpty())
      name = text;
    return;
  }
}

// Writes the frozen values into the given row, which is a row of the source and not of the proxy.
// It acts only during a forwarded edit, and the writes go straight to the source, so they do not
// pass through setData above.
void sortFilterProxy::slot_copyFrozen(int row) {
  QAbstractItemModel *source = sourceModel();
  if (!insideSetData || frozenCells.isEmpty() || !source)
    return;
  // Copied, as the writes below may lead the window to change its entries.
  const QList<frozenCell_t> cells = frozenCells;
  // Two passes over all records: every edit value is written before the first check state.
  for (int role : {int(Qt::EditRole), int(Qt::CheckStateRole)}) {
    auto write = [&](const QModelIndex &target, const QMap<int, QVariant> &map) {
      const QVariant v = map.value(role);
      // A role the record holds no value for leaves the target cell as it is, instead of clearing
      // it.
      if (target.isValid() && v.isValid() && !v.isNull())
        source->setData(target, v, role);
    };
    for (const frozenCell_t &f : cells) {
      if (f.values.isEmpty())
        continue;
      if (f.childBlock) {
        const QModelIndex parent = source->index(row, 0);
        if (!parent.isValid())
          continue;
        // The shorter of block and child list sets the limit: five stored values over three child
        // rows write three. The count is read anew in each pass, as earlier writes may have
        // changed it.
        const int rows = std::min(int(f.values.size()), source->rowCount(parent));
        for (int j = 0; j < rows; ++j)
          write(source->index(j, f.column, parent), f.values.at(j));
      } else if (f.count == 1) {
        // A single record of column 0 is the name, which slot_getFrozenName hands over, so it is
        // not written here.
        if (f.column > 0)
          write(source->index(row, f.column), f.values.first());
      } else {
        const int columns = source->columnCount();
        for (int j = f.column; j < columns && j - f.column < f.values.size(); ++j)
          write(source->index(row, j), f.values.at(j - f.column));
      }
    }
  }
}

void sortFilterProxy::freezeCell(int column, const QModelIndex &proxyIndex, int kind) {
  // Kind 1 drops the column's earlier record whatever its count, so a run can replace a single
  // cell and the other way round. This happens before the index is checked, and a failed check
  // leaves nothing stored.
  unfreezeCell(column, proxyIndex, 1);
  const QModelIndex source = mapToSource(proxyIndex);
  QAbstractItemModel *model = sourceModel();
  if (!source.isValid() || !model)
    return;
  auto roles = [&](const QModelIndex &cell) {
    QMap<int, QVariant> map;
    // Read from the source cell itself, so what is stored is the item's own value and not a frozen
    // one shown over it.
    for (int role : frozenRoles)
      map.insert(role, cell.data(role));
    return map;
  };
  frozenCell_t record;
  record.column = column;
  record.count = kind;
  const QModelIndex parent = source.parent();
  // For a cell inside a child block the kind only goes into count; what is stored is this column
  // of every child row under the same parent.
  if (parent.isValid()) {
    record.childBlock = true;
    const int rows = model->rowCount(parent);
    for (int r = 0; r < rows; ++r)
      record.values.append(roles(model->index(r, column, parent)));
  } else if (kind == -1) {
    const int columns = model->columnCount();
    // One map per column to the end of the table: from column 3 of 8 this stores five, for columns
    // 3 to 7.
    for (int c = column; c < columns; ++c)
      record.values.append(roles(model->index(source.row(), c)));
  } else {
    record.values.append(roles(source));
  }
  frozenCells.append(record);
  emitAllChanged();
}

// Drops at most one record, the first that matches. proxyIndex only tells whether the cell is a
// top-level one or a child, as both may use the same column number.
void sortFilterProxy::unfreezeCell(int column, const QModelIndex &proxyIndex, int kind) {
  const QModelIndex source = mapToSource(proxyIndex);
  if (!source.isValid() || !source.model())
    return;
  const bool childBlock = source.parent().isValid();
  for (int i = 0; i < frozenCells.size(); ++i) {
    const frozenCell_t &f = frozenCells.at(i);
    // Kind 1 matches any count, while another kind matches only records stored with that same
    // count.
    if (f.column == column && f.childBlock == childBlock && (kind == 1 || f.count == kind)) {
      frozenCells.removeAt(i);
      // The loop must end here: f refers to the removed entry and the later positions have
      // shifted.
      break;
    }
  }
  emitAllChanged();
}

// Replaces an earlier single top-level record of the column; runs and child blocks that start
// there stay.
void sortFilterProxy::freezeValue(int column, const QVariant &value) {
  for (int i = 0; i < frozenCells.size(); ++i)
    if (frozenCells.at(i).column == column && frozenCells.at(i).count == 1 &&
        !frozenCells.at(i).childBlock) {
      frozenCells.removeAt(i);
      break;
    }
  frozenCell_t record;
  record.column = column;
  QMap<int, QVariant> roles;
  // Both roles are needed: the display value is what the view paints, and the edit value is what
  // slot_copyFrozen writes. Any other role of the cell reads as an invalid variant.
  roles.insert(Qt::DisplayRole, value);
  roles.insert(Qt::EditRole, value);
  record.values.append(roles);
  frozenCells.append(record);
  emitAllChanged();
}

void sortFilterProxy::unfreezeAll() {
  frozenCells.clear();
  emitAllChanged();
}

void sortFilterProxy::emitAllChanged() {
  const int rows = rowCount();
  const int columns = columnCount();
  // An empty proxy has no valid corner cells to announce. The range spans top-level cells only.
  if (rows > 0 && columns > 0)
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

// Tries three comparisons in turn: the names of two linked entities, then variantLess on the keys,
// then Qt's own. Each later one serves the pairs the earlier one cannot decide.
bool sortFilterProxy::plainLess(const QModelIndex &left, const QModelIndex &right) const {
  // Entity rows of a table compare their names' natural keys without
  // building them: a key is derived anew at every ask, and a sort asks
  // n log n times.
  if (sortRole() == roleSortKey && !left.parent().isValid() && !right.parent().isValid())
    if (const auto *table = qobject_cast<const modelBaseclass_statics *>(sourceModel())) {
      // Rows from count on have no entity to ask and fall through to the comparison of their keys,
      // as does a pair where either entity or its link is null.
      const int count = table->count();
      if (left.row() < count && right.row() < count) {
        const abstractEntity *a = table->entityAt(left.row());
        const abstractEntity *b = table->entityAt(right.row());
        if (a && b && a->link && b->link)
          return abstractEntity::compareSortKeys(a->link->name, b->link->name) < 0;
      }
    }
  bool handled = false;
  const bool less =
      variantLess(left.data(sortRole()), right.data(sortRole()), sortCaseSensitivity(), &handled);
  // variantLess is given the case setting but not the locale one, so its answer counts only when
  // the sort is not locale aware.
  if (handled && !isSortLocaleAware())
    return less;
  return QSortFilterProxyModel::lessThan(left, right);
}

namespace {
// Rows read in order (a reset filters every row, a re-sort compares every
// name): the entity some rows ahead and the link of a nearer one are asked
// for, as prefetchEntitiesAhead does over a list.
void prefetchRowsAhead(const modelBaseclass_statics *table, int row) {
  const int n = table->count();
  if (row + int(prefetchEntityAhead) < n)
    prefetchMemory(table->entityAt(row + int(prefetchEntityAhead)));
  // Reading the link touches the entity itself, which is why this distance is the shorter one: the
  // entity was asked for some rows earlier.
  if (row + int(prefetchLinkAhead) < n)
    if (const abstractEntity *ahead = table->entityAt(row + int(prefetchLinkAhead)))
      prefetchMemory(ahead->link);
}
} // namespace

bool sortFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  // Child rows are the terms of their entity (a case's factors, a title's
  // lines): every one is shown, whatever its own flags.
  if (sourceParent.isValid())
    return true;
  // A filter that is one class of plain characters ("[UV]", "[^V]" over the
  // flags) is tested on the cell's text directly: every row passes here at
  // each change of a table, and the expression engine costs more than the
  // row.
  const QRegularExpression &filter = filterRegularExpression();
  const QString &pattern = filter.pattern();
  // Needs at least one character between the brackets. A pattern with options, another shape or no
  // fixed key column goes to Qt's own filter below.
  if (filterKeyColumn() >= 0 && filter.patternOptions() == QRegularExpression::NoPatternOption &&
      pattern.size() >= 3 && pattern.front() == QLatin1Char('[') &&
      pattern.back() == QLatin1Char(']')) {
    const bool negated = pattern.at(1) == QLatin1Char('^');
    // "[UV]" leaves "UV" and "[^V]" leaves "V". "[^]" leaves nothing, so it is not plain and goes
    // to the expression engine.
    const QStringView members = QStringView(pattern).mid(negated ? 2 : 1).chopped(1);
    // Characters without a meaning inside a class: no escape, range or
    // nested class.
    const bool plain =
        !members.isEmpty() && std::all_of(members.begin(), members.end(), [](QChar c) {
          const char16_t u = c.unicode();
          return u >= 0x20 && u < 0x7F && u != '\\' && u != '[' && u != ']' && u != '-' && u != '^';
        });
    const QAbstractItemModel *source = sourceModel();
    if (plain && source) {
      if (filterKeyColumn() >= source->columnCount(sourceParent))
        return true; // as Qt answers for a column the source lacks
      // An entity row's flags are read from the entity, as the table gives
      // them, without a cell and a variant per row.
      const auto *table = qobject_cast<const modelBaseclass_statics *>(source);
      // The shortcut holds only when the filter reads the flags in column 0, and only for rows
      // that have an entity; the others are read through their cell.
      const bool byEntity = table && filterRole() == roleFlags && filterKeyColumn() == 0 &&
                            sourceRow < table->count();
      const abstractEntity *e = byEntity ? table->entityAt(sourceRow) : nullptr;
      // A reset filters every row in order: the rows ahead are asked for.
      if (byEntity)
        prefetchRowsAhead(table, sourceRow);
      const QString text = e ? (e->link ? e->link->flags.get() : QString())
                             : source->index(sourceRow, filterKeyColumn(), sourceParent)
                                   .data(filterRole())
                                   .toString();
      // As in an unanchored search, one fitting character is enough: "[^V]" accepts "XV" because
      // of the X, but refuses "V". An empty text is refused by either form, and so is an entity
      // without a link.
      return std::any_of(text.begin(), text.end(),
                         [&](QChar c) { return members.contains(c) != negated; });
    }
  }
  return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool sortFilterProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const {
  // Two ranked rows are top-level rows: their ranks answer before any
  // question to the source about their parents.
  bool less = false;
  if (plainSort && rankedLess(left, right, less))
    return less;
  // Child rows keep the table's own order.
  if (left.parent().isValid() || right.parent().isValid())
    return left.row() < right.row();
  // Ranks missed, as for rows being placed after a change; the base class compares this pair. A
  // pair from two different columns goes to plainLess below.
  if (plainSort && left.isValid() && right.isValid() && left.column() == right.column())
    return rankedSortProxy::lessThan(left, right);
  if (plainSort || !left.isValid() || !right.isValid())
    return plainLess(left, right);
  // With a threshold of 100, serials 40 and 70 compare by their keys, 70 comes before 105 whatever
  // the keys, and 105 comes before 108 by number.
  const quint32 a = left.data(roleSerial).toUInt();
  const quint32 b = right.data(roleSerial).toUInt();
  const quint32 t = creationThreshold;
  if (a < t && b < t)
    return plainLess(left, right);
  if (a < t)
    return true;
  if (b < t)
    return false;
  return a < b;
}

// Ranks stand for the plain order alone, so they must not be used while creation numbers take
// part. A column of -1 means no sort.
bool sortFilterProxy::ranksColumn(int column) const {
  return plainSort && column >= 0;
}

// The text is a view into the entity's name or into held, so held must outlive it, and the next
// call with the same held may invalidate it.
bool sortFilterProxy::rowText(const modelBaseclass_statics *table, int row, int column, bool &named,
                              QStringView &text, QString &held) const {
  const abstractEntity *e = row < table->count() ? table->entityAt(row) : nullptr;
  named = e && e->link;
  if (named) {
    text = e->link->name.view();
    return true;
  }
  const QVariant key = table->index(row, column).data(sortRole());
  if (key.userType() != QMetaType::QString)
    return false;
  held = key.toString();
  text = held;
  return true;
}

// Fills ranks and returns true only when the row count, column, role, comparison settings and
// every row's text match the last ranking; otherwise ranks stays untouched.
bool sortFilterProxy::sameTexts(int column, std::vector<int> &ranks) const {
  const rankedTexts_t &last = lastRanking;
  const auto *table = qobject_cast<const modelBaseclass_statics *>(sourceModel());
  const std::size_t n = table ? std::size_t(table->rowCount()) : 0;
  if (last.ranks.size() != n || n == 0 || last.column != column || last.role != sortRole() ||
      last.cs != sortCaseSensitivity() || last.localeAware != isSortLocaleAware())
    return false;
  QString held;
  for (std::size_t row = 0; row < n; ++row) {
    prefetchRowsAhead(table, int(row));
    bool named = false;
    QStringView text;
    // Equal text is not enough: an entity's name is ranked by the key derived from it, a plain
    // row's text is the key itself, so a row that changed from one to the other needs a new
    // ranking.
    if (!rowText(table, int(row), column, named, text, held) || named != last.named[row])
      return false;
    const quint32 begin = row == 0 ? 0 : last.ends[row - 1];
    const QStringView kept(last.texts.data() + begin, qsizetype(last.ends[row] - begin));
    if (kept.size() != text.size() || !std::equal(kept.begin(), kept.end(), text.begin()))
      return false;
  }
  ranks = last.ranks;
  return true;
}

std::vector<int> sortFilterProxy::ranksOf(int column) const {
  // plainLess on rows read once: an entity row of a table by its name's key,
  // any other pair through the rows' indexes.
  struct row_t {
    int row;
    const abstractEntity *entity;
    QString key;
  };
  const QAbstractItemModel *source = sourceModel();
  const auto *table = qobject_cast<const modelBaseclass_statics *>(source);
  const bool byName = table && sortRole() == roleSortKey;
  std::vector<int> ranks;
  if (byName && sameTexts(column, ranks))
    return ranks;
  const int n = source ? source->rowCount() : 0;
  std::vector<row_t> rows;
  rows.reserve(std::size_t(n));
  for (int row = 0; row < n; ++row) {
    const abstractEntity *e = byName && row < table->count() ? table->entityAt(row) : nullptr;
    // An entity without a link has no name to read, so it is ranked through its index like a row
    // without an entity.
    if (e && !e->link)
      e = nullptr;
    rows.push_back({row, e, e ? e->nameSortKey() : QString()});
  }
  // Kept only for a table worth it: a few rows rank at once, and a table
  // emptied for a while (everything deleted, then undone) keeps the ranks of
  // its full rows.
  rankedTexts_t texts;
  bool keep = byName && n >= 64;
  if (keep) {
    texts.ends.reserve(std::size_t(n));
    texts.named.reserve(std::size_t(n));
    QString held;
    for (int row = 0; row < n && keep; ++row) {
      bool named = false;
      QStringView text;
      // One row whose key is not a text ends the recording. The partly filled texts are then
      // dropped and the ranking kept earlier stays in place.
      keep = rowText(table, row, column, named, text, held);
      texts.texts.insert(texts.texts.end(), text.utf16(), text.utf16() + text.size());
      // The running end of each row's text: "ab" and "cde" give 2 and 5, so the second row's text
      // is found at positions 2 to 4.
      texts.ends.push_back(quint32(texts.texts.size()));
      texts.named.push_back(named);
    }
  }
  // Rows that compare equal share a rank: the keys B, A, A give the ranks 1, 0, 0, listed by
  // source row.
  ranks = ranksOfKeys(std::move(rows), [this, source, column](const row_t &a, const row_t &b) {
    if (a.entity && b.entity)
      return a.key < b.key;
    return plainLess(source->index(a.row, column), source->index(b.row, column));
  });
  if (keep) {
    texts.ranks = ranks;
    texts.column = column;
    texts.role = sortRole();
    texts.cs = sortCaseSensitivity();
    texts.localeAware = isSortLocaleAware();
    // Stored last, when texts, ranks and settings are complete, since sameTexts relies on all of
    // them describing one and the same ranking.
    lastRanking = std::move(texts);
  }
  return ranks;
}

// Used in place of the default route through orderOf, so that rows placed one by one follow the
// same comparison as a whole sort.
bool sortFilterProxy::placedLess(const QModelIndex &left, const QModelIndex &right) const {
  return plainLess(left, right);
}

#include "moc_sortfilterproxy.cpp"
