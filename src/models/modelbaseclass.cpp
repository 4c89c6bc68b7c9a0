#include "models/modelbaseclass.h"

#include "entities/prefetchahead.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

modelBaseclass_statics::modelBaseclass_statics(undoRecorder *owner, QObject *parent)
    : QAbstractItemModel(parent), doc(owner) {}

modelBaseclass_statics::~modelBaseclass_statics() = default;

QModelIndex modelBaseclass_statics::index(int row, int column, const QModelIndex &parent) const {
  if (parent.isValid()) {
    if (parent.parent().isValid() || parent.column() != 0)
      return QModelIndex(); // child rows hang under column 0 and have no children
    if (unsigned(row) < unsigned(childRowCount(parent)))
      return createIndex(row, column, quintptr(parent.row()));
    return QModelIndex();
  }
  if (unsigned(row) < unsigned(topRowCount()))
    return createIndex(row, column, topLevelId);
  return QModelIndex();
}

QModelIndex modelBaseclass_statics::parent(const QModelIndex &child) const {
  if (!child.isValid())
    return QModelIndex();
  const quintptr id = child.internalId();
  if (id != topLevelId && id < quintptr(topRowCount()))
    return createIndex(int(id), 0, topLevelId);
  return QModelIndex();
}

// Child rows hang under column 0 and have no children, whatever a model
// class answers for them.
int modelBaseclass_statics::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return topRowCount();
  return parent.parent().isValid() || parent.column() != 0 ? 0 : childRowCount(parent);
}

int modelBaseclass_statics::columnCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return topColumnCount();
  return parent.parent().isValid() || parent.column() != 0 ? 0 : childColumnCount(parent);
}

bool modelBaseclass_statics::hasChildren(const QModelIndex &index) const {
  if (!index.isValid())
    return topRowCount() > 0 && topColumnCount() > 0;
  if (index.parent().isValid())
    return false;
  if (index.column() != 0)
    return false;
  if (childColumnCount(index) == 0)
    return false;
  return childRowCount(index) != 0;
}

Qt::ItemFlags modelBaseclass_statics::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  const bool topLevel = !index.parent().isValid();
  if (!isEditable(index)) {
    if (topLevel && index.column() == 0)
      return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled;
  }
  if (topLevel)
    return columnFlags(index.column()) | Qt::ItemIsEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

Qt::ItemFlags modelBaseclass_statics::columnFlags(int) const {
  return Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

int modelBaseclass_statics::followedColumnOffset() const {
  return 0;
}

void modelBaseclass_statics::followModel(QAbstractItemModel *followed) {
  if (!followed)
    return;
  connect(followed, &QAbstractItemModel::rowsAboutToBeInserted, this,
          &modelBaseclass_statics::slot_rowsAboutToBeInserted);
  connect(followed, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          &modelBaseclass_statics::slot_rowsAboutToBeRemoved);
  connect(followed, &QAbstractItemModel::rowsInserted, this,
          &modelBaseclass_statics::slot_rowsInserted);
  connect(followed, &QAbstractItemModel::rowsRemoved, this,
          &modelBaseclass_statics::slot_rowsRemoved);
  connect(followed, &QAbstractItemModel::dataChanged, this,
          &modelBaseclass_statics::slot_dataChanged);
  connect(followed, &QAbstractItemModel::modelAboutToBeReset, this,
          &QAbstractItemModel::modelAboutToBeReset);
  connect(followed, &QAbstractItemModel::modelReset, this, &QAbstractItemModel::modelReset);
  connect(followed, &QAbstractItemModel::layoutAboutToBeChanged, this,
          &QAbstractItemModel::layoutAboutToBeChanged);
  connect(followed, &QAbstractItemModel::layoutChanged, this, &QAbstractItemModel::layoutChanged);
}

void modelBaseclass_statics::replaceFollowed(QAbstractItemModel *previous,
                                             QAbstractItemModel *followed,
                                             const std::function<void()> &store) {
  beginResetModel();
  if (previous)
    disconnect(previous, nullptr, this, nullptr);
  store();
  followModel(followed);
  endResetModel();
}

void modelBaseclass_statics::slot_rowsAboutToBeInserted(const QModelIndex &, int first, int last) {
  const int offset = followedColumnOffset();
  beginInsertColumns(QModelIndex(), first + offset, last + offset);
}

void modelBaseclass_statics::slot_rowsAboutToBeRemoved(const QModelIndex &, int first, int last) {
  const int offset = followedColumnOffset();
  beginRemoveColumns(QModelIndex(), first + offset, last + offset);
}

void modelBaseclass_statics::slot_rowsInserted(const QModelIndex &, int, int) {
  endInsertColumns();
}

void modelBaseclass_statics::slot_rowsRemoved(const QModelIndex &, int, int) {
  endRemoveColumns();
}

void modelBaseclass_statics::slot_dataChanged(const QModelIndex &, const QModelIndex &) {
  const int rows = topRowCount();
  const int columns = topColumnCount();
  const int offset = followedColumnOffset();
  if (rows == 0 || columns <= offset)
    return;
  emit dataChanged(index(0, offset), index(rows - 1, columns - 1));
}

void modelBaseclass_statics::slot_emitAllChildrenChanged() {
  if (!hasChildRows())
    return;
  const int rows = topRowCount();
  for (int i = 0; i < rows; ++i) {
    const QModelIndex p = index(i, 0);
    if (!p.isValid())
      continue;
    const int childRows = childRowCount(p);
    const int childColumns = childColumnCount(p);
    if (childRows != 0 && childColumns != 0)
      emit dataChanged(index(0, 0, p), index(childRows - 1, childColumns - 1, p));
  }
}

void modelBaseclass_statics::slot_emitAllChanged(bool emitModelChanged) {
  const int rows = topRowCount();
  const int columns = topColumnCount();
  if (rows != 0 && columns != 0) {
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    slot_emitAllChildrenChanged();
  }
  if (emitModelChanged)
    emit signal_modelChanged();
}

void modelBaseclass_statics::slot_emitAllChanged() {
  slot_emitAllChanged(false);
}

void modelBaseclass_statics::emitRowsChanged(std::vector<int> &rows) {
  const int rowTotal = topRowCount();
  const int columns = topColumnCount();
  if (rows.empty() || rowTotal == 0 || columns == 0)
    return;
  if (rows.size() > 64 && !std::is_sorted(rows.begin(), rows.end())) {
    // Rows of a large change (every row after an undo) are marked in
    // place of a sort: the same sorted distinct rows in linear time.
    std::vector<char> marked(std::size_t(rowTotal), 0);
    for (int r : rows)
      if (r >= 0 && r < rowTotal)
        marked[std::size_t(r)] = 1;
    rows.clear();
    for (int r = 0; r < rowTotal; ++r)
      if (marked[std::size_t(r)])
        rows.push_back(r);
  } else {
    // A drag reports its rows in table order: nothing to sort.
    if (!std::is_sorted(rows.begin(), rows.end()))
      std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [rowTotal](int r) { return r < 0 || r >= rowTotal; }),
               rows.end());
  }
  if (rows.empty())
    return;
  // Past half the rows, one announcement costs a view less than many.
  if (2 * rows.size() > std::size_t(rowTotal)) {
    slot_emitAllChanged(false);
    return;
  }
  std::size_t k = 0;
  while (k < rows.size()) {
    std::size_t j = k;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
      ++j;
    emit dataChanged(index(rows[k], 0), index(rows[j], columns - 1));
    k = j + 1;
  }
  if (!hasChildRows())
    return;
  for (int r : rows) {
    const QModelIndex p = index(r, 0);
    const int childRows = childRowCount(p);
    const int childColumns = childColumnCount(p);
    if (childRows != 0 && childColumns != 0)
      emit dataChanged(index(0, 0, p), index(childRows - 1, childColumns - 1, p));
  }
}

bool modelBaseclass_statics::isBlankRowValue(const QVariant &value) {
  if (!value.isValid() || value.isNull())
    return false;
  return value.typeId() != QMetaType::QString || !value.toString().isEmpty();
}

void modelBaseclass_statics::beginBulkUpdate() {
  savedBlocking.push_back(blockSignals(true));
}

void modelBaseclass_statics::endBulkUpdate(bool emitModelChanged) {
  if (!savedBlocking.empty()) {
    blockSignals(savedBlocking.back());
    savedBlocking.pop_back();
  } else {
    blockSignals(false);
  }
  beginResetModel();
  endResetModel();
  slot_emitAllChanged(emitModelChanged);
}

QIcon modelBaseclass_statics::markIcon(bool library) {
  static const QIcon invalid(QStringLiteral(":/invalid.png"));
  static const QIcon libraryMark(QStringLiteral(":/library.png"));
  return library ? libraryMark : invalid;
}

QBrush modelBaseclass_statics::highlightBrush(bool highlighted, int role) {
  const QPalette palette = QGuiApplication::palette();
  if (role == Qt::ForegroundRole)
    return highlighted ? QBrush(Qt::darkRed) : palette.brush(QPalette::WindowText);
  return highlighted ? QBrush(Qt::yellow) : palette.brush(QPalette::Base);
}

// ---------------------------------------------------------------- rows

std::vector<abstractEntity *> modelBaseclass_statics::entityList() const {
  std::vector<abstractEntity *> out;
  const int n = count();
  out.reserve(std::size_t(std::max(0, n)));
  for (int i = 0; i < n; ++i)
    out.push_back(entityAt(i));
  return out;
}

void modelBaseclass_statics::entityChanged(abstractEntity *entity, bool emitModelChanged) {
  if (!entity)
    return;
  const int row = rowOf(entity);
  if (row < 0 || row >= topRowCount())
    return;
  const int last = std::max(0, topColumnCount() - 1);
  emit dataChanged(index(row, 0), index(row, last));
  const QModelIndex parent = index(row, 0);
  if (hasChildren(parent)) {
    const int r = childRowCount(parent), c = childColumnCount(parent);
    emit dataChanged(index(0, 0, parent), index(r - 1, c - 1, parent));
  }
  if (emitModelChanged)
    emit signal_modelChanged();
}

namespace {
// Which entities a walk (or a reinsertion) has reached. Serials are unique among live entities
// and handed out densely from 1, so a bit per serial marks an entity; the
// rare entity without one is kept in a set of its own. No per-entity hash
// node and no table sized for every entity of the document.
class entityMarks {
public:
  bool test(const abstractEntity *e) const {
    const auto serial = std::size_t(e->serial());
    if (serial == 0)
      return unnumbered.contains(e);
    return serial < bits.size() && bits[serial];
  }
  void set(const abstractEntity *e) {
    const auto serial = std::size_t(e->serial());
    if (serial == 0) {
      unnumbered.insert(e);
      return;
    }
    if (serial >= bits.size())
      bits.resize(serial + serial / 4 + 64, false);
    bits[serial] = true;
  }

private:
  std::vector<bool> bits;
  QSet<const abstractEntity *> unnumbered;
};

// Lists of entities filed under an entity, each in the order of filing,
// found by the key's serial as entityMarks finds its marks. A link keeps its
// entity's serial, so that walking the lists reads no entity.
class entityLists {
public:
  struct link_t {
    abstractEntity *entity;
    int next;
    int serial;
  };
  void reserve(std::size_t n) { links.reserve(n); }
  bool empty() const { return links.empty(); }
  void append(const abstractEntity *key, abstractEntity *e) {
    const int k = int(links.size());
    links.push_back({e, -1, e->serial()});
    std::pair<int, int> *span = spanOf(key->serial(), key, true);
    if (span->first < 0)
      span->first = k;
    else
      links[std::size_t(span->second)].next = k;
    span->second = k;
  }
  // The first link filed under key (whose serial is given), -1 when none.
  int first(int serial, const abstractEntity *key) {
    const std::pair<int, int> *span = spanOf(serial, key, false);
    return span ? span->first : -1;
  }
  const link_t &at(int k) const { return links[std::size_t(k)]; }

private:
  std::pair<int, int> *spanOf(int keySerial, const abstractEntity *key, bool make) {
    const auto serial = std::size_t(keySerial);
    if (serial == 0) {
      auto it = unnumbered.find(key);
      if (it == unnumbered.end()) {
        if (!make)
          return nullptr;
        it = unnumbered.insert(key, {-1, -1});
      }
      return &*it;
    }
    if (serial >= spans.size()) {
      if (!make)
        return nullptr;
      spans.resize(std::max(serial + serial / 4 + 64, 2 * spans.size()), {-1, -1});
    }
    return &spans[serial];
  }

  std::vector<link_t> links;
  std::vector<std::pair<int, int>> spans;
  QHash<const abstractEntity *, std::pair<int, int>> unnumbered;
};
} // namespace

void modelBaseclass_statics::reinsertEntitiesAt(const std::vector<reinsertion_t> &entities) {
  // Each entity goes right before its recorded follower, applied in the
  // given order; entities put before the same follower keep that order.
  // The final row order is produced in one pass, so putting back 50,000
  // rows costs no more than one walk over the model; the entities are
  // looked up by serial, not hashed.
  entityLists before;
  entityMarks placed;
  int placedCount = 0;
  std::vector<abstractEntity *> atEnd;
  const std::vector<abstractEntity *> old = entityList();
  // An emptied table (everything deleted, then undone) holds none of them:
  // no lookup per entity and follower, and every row afterwards is one put
  // back.
  const bool emptied = old.empty();
  if (emptied)
    atEnd.reserve(entities.size());
  before.reserve(entities.size());
  auto held = [this, &old](const abstractEntity *e) { return !old.empty() && rowOf(e) >= 0; };
  // The entities come in the order they were taken out, anywhere in
  // memory: each is asked for ahead of its serial being read.
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (i + prefetchEntityAhead < entities.size())
      prefetchMemory(entities[i + prefetchEntityAhead].entity);
    const reinsertion_t &r = entities[i];
    abstractEntity *e = r.entity;
    if (!e || placed.test(e) || held(e))
      continue;
    const abstractEntity *follower = r.before;
    if (follower && !placed.test(follower) && !held(follower))
      follower = nullptr; // gone as well: fall back to the row
    if (!follower && r.row >= 0 && r.row < int(old.size()))
      follower = old[std::size_t(r.row)];
    if (follower)
      before.append(follower, e);
    else
      atEnd.push_back(e);
    placed.set(e);
    ++placedCount;
  }
  if (placedCount == 0)
    return;
  std::vector<abstractEntity *> rows;
  rows.reserve(old.size() + std::size_t(placedCount));
  // Emits an entity after everything put before it, without recursion:
  // chains of followers can be as long as the deletion.
  std::vector<std::pair<abstractEntity *, int>> stack;
  auto emitWithPredecessors = [&](abstractEntity *root) {
    // Nothing is put before any entity: the rows stay in their order, and
    // no entity is read for its serial.
    if (before.empty()) {
      rows.push_back(root);
      return;
    }
    stack.emplace_back(root, before.first(root->serial(), root));
    while (!stack.empty()) {
      auto &[e, next] = stack.back();
      if (next >= 0) {
        const entityLists::link_t &link = before.at(next);
        next = link.next;
        stack.emplace_back(link.entity, before.first(link.serial, link.entity));
        continue;
      }
      rows.push_back(e);
      stack.pop_back();
    }
  };
  for (abstractEntity *e : old)
    emitWithPredecessors(e);
  for (abstractEntity *e : atEnd)
    emitWithPredecessors(e);
  const bool single = placedCount == 1;
  int singleRow = 0;
  if (single) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (placed.test(rows[i]))
        singleRow = int(i);
    beginInsertRows(QModelIndex(), singleRow, singleRow);
  } else {
    beginResetModel();
  }
  replaceRows(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    prefetchEntitiesAhead(rows.data(), i, rows.size());
    if (emptied || placed.test(rows[i]))
      rows[i]->relinkReferences();
  }
  namesChanged();
  if (single)
    endInsertRows();
  else
    endResetModel();
  emit signal_modelChanged();
}

std::vector<std::pair<int, int>>
modelBaseclass_statics::removalSteps(const std::vector<int> &origin, int n) {
  // Removed rows so far below a row (a Fenwick tree) and the next row not
  // yet removed (path-halving jumps): where each entity would stand and what
  // would follow it at its turn.
  std::vector<std::pair<int, int>> steps;
  steps.reserve(origin.size());
  std::vector<int> removedBelow(std::size_t(n) + 1, 0);
  std::vector<int> nextAlive(std::size_t(n) + 1);
  for (int i = 0; i <= n; ++i)
    nextAlive[std::size_t(i)] = i;
  auto alive = [&](int i) {
    while (nextAlive[std::size_t(i)] != i) {
      nextAlive[std::size_t(i)] = nextAlive[std::size_t(nextAlive[std::size_t(i)])];
      i = nextAlive[std::size_t(i)];
    }
    return i;
  };
  for (int r : origin) {
    int below = 0;
    for (int i = r; i > 0; i -= i & -i)
      below += removedBelow[std::size_t(i)];
    steps.emplace_back(r - below, alive(r + 1));
    for (int i = r + 1; i <= n; i += i & -i)
      ++removedBelow[std::size_t(i)];
    nextAlive[std::size_t(r)] = r + 1;
  }
  return steps;
}

std::vector<std::pair<int, int>> modelBaseclass_statics::rowBlocks(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  std::vector<std::pair<int, int>> blocks;
  for (int r : rows) {
    if (!blocks.empty() && blocks.back().second + 1 == r)
      blocks.back().second = r;
    else
      blocks.emplace_back(r, r);
  }
  return blocks;
}

bool modelBaseclass_statics::blocksCheaperThanReset(const std::vector<std::pair<int, int>> &blocks,
                                                    int n) {
  // Each block moves the rows above it; when that adds up to more than a few
  // passes over the rows, one reset is cheaper than the blocks.
  qint64 moves = 0;
  for (const auto &b : blocks)
    moves += n - 1 - b.second;
  return moves <= 4 * qint64(n) + 1024;
}

void modelBaseclass_statics::refreshAll() {
  refreshAll({this});
}

void modelBaseclass_statics::refreshAll(const std::vector<modelBaseclass_statics *> &models) {
  entityMarks visited;
  std::vector<abstractEntity *> stack;
  for (modelBaseclass_statics *m : models) {
    // The rows are read in place: a refresh renames nothing and moves no row.
    for (int row = 0; row < m->count(); ++row) {
      abstractEntity *root = m->entityAt(row);
      if (!root || visited.test(root))
        continue;
      stack.push_back(root);
      while (!stack.empty()) {
        abstractEntity *e = stack.back();
        stack.pop_back();
        if (visited.test(e))
          continue;
        visited.set(e);
        e->refreshReferenceNames();
        if (!e->link)
          continue;
        // Reversed once pushed, so that dependants are taken in set order;
        // no copy of the set for each entity.
        const std::size_t first = stack.size();
        e->link->dependants.forEach([&](abstractEntity *d) {
          if (!visited.test(d) && !(d->link && d->link->inCycle))
            stack.push_back(d);
        });
        std::reverse(stack.begin() + std::ptrdiff_t(first), stack.end());
      }
    }
  }
}

// ---------------------------------------------------------------- names

void modelBaseclass_statics::namesChanged() {
  nameCache.valid = false;
  suffixHints.clear();
}

// The base and number of a generated "%1_(%2)" name; false for other names.
static bool splitSuffixedName(const QString &name, QString *base, int *number) {
  if (!name.endsWith(QLatin1Char(')')))
    return false;
  const int open = name.lastIndexOf(QLatin1String("_("));
  if (open <= 0)
    return false;
  bool ok = false;
  const int n = QStringView(name).mid(open + 2, name.size() - open - 3).toInt(&ok);
  if (!ok || n < 2)
    return false;
  *base = name.left(open);
  *number = n;
  return true;
}

void modelBaseclass_statics::nameReleased(const QString &oldName) {
  if (suffixHints.isEmpty())
    return;
  QString base;
  int number = 0;
  if (!splitSuffixedName(oldName, &base, &number))
    return;
  auto it = suffixHints.find(base.toCaseFolded());
  if (it != suffixHints.end() && number < it.value())
    it.value() = number;
}

QString modelBaseclass_statics::uniqueName(const QString &requested) {
  QString name = abstractEntity::simplifiedName(requested);
  if (name.isEmpty())
    name = QStringLiteral("1");
  if (!findByName(name))
    return name;
  return nameBesides(name);
}

QString modelBaseclass_statics::uniqueNameBesideHeld(const QString &requested) {
  QString name = abstractEntity::simplifiedName(requested);
  if (name.isEmpty())
    name = QStringLiteral("1");
  return nameBesides(name);
}

QString modelBaseclass_statics::nameBesides(const QString &name) {
  const QString pattern = abstractEntity::keyPatternOf(name);
  if (isNumberedPattern(pattern)) {
    if (!nameCache.valid || nameCache.pattern != pattern)
      buildNameCache(pattern);
    if (!nameCache.byNumber.empty()) {
      std::size_t k = nameCache.walkPos;
      int i = nameCache.walkNumber;
      const std::vector<numberedEntry_t> &v = nameCache.byNumber;
      while (k < v.size()) {
        if (v[k].number == i) {
          ++i;
          ++k;
        } else if (v[k].number > i) {
          break;
        } else {
          ++k;
        }
      }
      nameCache.walkPos = k;
      nameCache.walkNumber = i;
      const QString candidate = composeNumberedName(name, i);
      if (!findByName(candidate)) {
        // Past every filed number, the next request of the pattern most
        // likely asks for the next number (the copies of a table): its
        // lookup is asked for now, while the entity is made.
        if (k == v.size())
          prefetchName(composeNumberedName(name, i + 1));
        return candidate;
      }
    }
  }
  // Copies of one name would probe from 2 again each time: the search
  // starts where the last one for this name found every number taken.
  const QString key = name.toCaseFolded();
  for (int c = suffixHints.value(key, 2);; ++c) {
    const QString candidate = QStringLiteral("%1_(%2)").arg(name, QString::number(c));
    if (!findByName(candidate)) {
      suffixHints.insert(key, c);
      return candidate;
    }
  }
}

void modelBaseclass_statics::nameCacheInsert(const abstractEntity *entity) {
  if (!nameCache.valid || !entity || !entity->link || !entity->link->hasPattern(nameCache.pattern))
    return;
  const int number = entity->link->firstNumber();
  auto &v = nameCache.byNumber;
  // Copies and new entities mostly take the next free number, above every
  // filed one: they go at the end without a search through the cache.
  if (v.empty() || v.back().number < number) {
    v.push_back(numberedEntry_t{number, const_cast<abstractEntity *>(entity)});
    return;
  }
  auto it = lowerBoundByNumber(v.begin(), v.end(), number);
  for (auto j = it; j != v.end() && j->number == number; ++j)
    if (j->entity == entity)
      return;
  const std::size_t pos = std::size_t(it - v.begin());
  v.insert(it, numberedEntry_t{number, const_cast<abstractEntity *>(entity)});
  if (pos < nameCache.walkPos)
    ++nameCache.walkPos;
}

void modelBaseclass_statics::buildNameCache(const QString &pattern) {
  nameCache.pattern = pattern;
  nameCache.byNumber.clear();
  // Every name of the table is read: at a hundred thousand rows the links
  // lie beyond the cache and are asked for ahead.
  const std::vector<abstractEntity *> rows = entityList();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    prefetchEntitiesAhead(rows.data(), i, rows.size());
    abstractEntity *e = rows[i];
    if (e->link && e->link->hasPattern(pattern))
      nameCache.byNumber.push_back(numberedEntry_t{e->link->firstNumber(), e});
  }
  std::stable_sort(
      nameCache.byNumber.begin(), nameCache.byNumber.end(),
      [](const numberedEntry_t &a, const numberedEntry_t &b) { return a.number < b.number; });
  nameCache.walkPos = 0;
  nameCache.walkNumber = 1;
  nameCache.valid = true;
}

void modelBaseclass_statics::restoreName(abstractEntity *entity, const QString &name) {
  const int row = rowOf(entity);
  if (row < 0)
    return;
  entity->setName(name);
  entity->update();
  refileName(entity);
  namesChanged();
  emit dataChanged(index(row, 0), index(row, 0));
  emit signal_modelChanged();
}

QString modelBaseclass_statics::insertNumbered(abstractEntity *entity) {
  if (!entity || !entity->link)
    return QString();
  const QString name = entity->name();
  const QString pattern = entity->link->pattern();
  if (!isNumberedPattern(pattern))
    return name;
  const int n = entity->link->firstNumber();
  const std::vector<abstractEntity *> rows = entityList();
  // The renames are recorded, so that one Undo gives the names back.
  if (doc)
    doc->beginUndoGroup();
  for (abstractEntity *e : rows) {
    if (!e->link || e->link->firstNumber() < n || !e->link->hasPattern(pattern))
      continue;
    const QString oldName = e->name();
    e->setName(composeNumberedName(e->name(), e->link->firstNumber() + 1));
    if (doc)
      doc->pushUndoRename(this, e, oldName);
    e->update();
  }
  resortByName();
  namesChanged();
  abstractEntity *created = createUntyped(name);
  if (created) {
    const int row = rowOf(created);
    copyBlankRowValues(row);
    emit dataChanged(index(row, 0), index(row, std::max(0, topColumnCount() - 1)));
    emit signal_modelChanged();
  }
  if (doc)
    doc->endUndoGroup();
  return name;
}

void modelBaseclass_statics::renumber() {
  std::vector<QString> patterns;
  QHash<QString, std::vector<abstractEntity *>> groups;
  for (abstractEntity *e : entityList()) {
    if (!e->link)
      continue;
    const QString pattern = e->link->pattern();
    if (!isNumberedPattern(pattern))
      continue;
    auto it = groups.find(pattern);
    if (it == groups.end()) {
      patterns.push_back(pattern);
      it = groups.insert(pattern, std::vector<abstractEntity *>());
    }
    it.value().push_back(e);
  }
  if (doc)
    doc->beginUndoGroup();
  for (const QString &p : patterns) {
    std::vector<abstractEntity *> &group = groups[p];
    std::stable_sort(group.begin(), group.end(),
                     [](const abstractEntity *a, const abstractEntity *b) {
                       return abstractEntity::compareSortKeys(a->link->name, b->link->name) < 0;
                     });
    int j = 0;
    for (abstractEntity *e : group) {
      const QString oldName = e->name();
      e->setName(composeNumberedName(e->name(), ++j));
      if (e->link->name == oldName)
        continue;
      if (doc)
        doc->pushUndoRename(this, e, oldName);
      e->update();
    }
    for (abstractEntity *e : group)
      refileName(e);
  }
  if (doc)
    doc->endUndoGroup();
  namesChanged();
  if (topRowCount() > 0)
    emit dataChanged(index(0, 0), index(topRowCount() - 1, 0));
  emit signal_modelChanged();
}

void modelBaseclass_statics::sortAll(int packedKeys) {
  std::vector<abstractEntity *> candidates;
  sortCandidateEntities(candidates);
  if (candidates.size() < 2)
    return;
  static const QRegularExpression numberChars(QStringLiteral("[+\\-\\d]"));
  std::vector<QString> order;
  QHash<QString, std::vector<abstractEntity *>> groups;
  for (abstractEntity *e : candidates) {
    QString pattern = e->nameSortKey();
    pattern.replace(numberChars, QStringLiteral("X"));
    auto it = groups.find(pattern);
    if (it == groups.end()) {
      order.push_back(pattern);
      it = groups.insert(pattern, std::vector<abstractEntity *>());
    }
    it.value().push_back(e);
  }
  if (doc)
    doc->beginUndoGroup();
  for (const QString &pattern : order) {
    std::vector<abstractEntity *> &group = groups[pattern];
    if (group.size() < 2)
      continue;
    // The names in ascending sort-key order; members with equal keys keep
    // their names in name order, so each member still gets exactly one.
    std::vector<std::pair<QString, QString>> names;
    names.reserve(group.size());
    for (abstractEntity *e : group)
      names.emplace_back(e->nameSortKey(), e->name());
    std::stable_sort(names.begin(), names.end());
    sortEntitiesByKeys(group, packedKeys);
    for (std::size_t k = 0; k < group.size(); ++k) {
      const QString oldName = group[k]->name();
      group[k]->setName(names[k].second);
      // Recorded so that Undo gives every entity its name back.
      if (doc && group[k]->name() != oldName)
        doc->pushUndoRename(this, group[k], oldName);
    }
  }
  if (doc)
    doc->endUndoGroup();
  resortByName();
  namesChanged();
  for (abstractEntity *e : entityList())
    e->update();
  if (topRowCount() > 0)
    emit dataChanged(index(0, 0), index(topRowCount() - 1, 0));
  emit signal_modelChanged();
}

// ---------------------------------------------------------------- offered child rows

void modelBaseclass_statics::offerEntitiesOf(const std::vector<modelBaseclass_statics *> &tables) {
  for (modelBaseclass_statics *table : tables) {
    if (!table)
      continue;
    offeredTables.emplace_back(table);
    connect(table, &QAbstractItemModel::rowsInserted, this,
            [this, table](const QModelIndex &parent, int first, int last) {
              if (!parent.isValid())
                offeredRowsInserted(table, first, last);
            });
    connect(table, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, table](const QModelIndex &parent, int first, int last) {
              if (!parent.isValid())
                offeredRowsAboutToBeRemoved(table, first, last);
            });
    connect(table, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent) {
      if (!parent.isValid())
        childShift.active = false;
    });
    // A new order or a reset there moves child rows in ways no row
    // announcement describes.
    connect(table, &QAbstractItemModel::modelAboutToBeReset, this, [this]() { beginResetModel(); });
    connect(table, &QAbstractItemModel::modelReset, this, [this]() { endResetModel(); });
    connect(table, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this]() { beginResetModel(); });
    connect(table, &QAbstractItemModel::layoutChanged, this, [this]() { endResetModel(); });
  }
}

int modelBaseclass_statics::offeredCount() const {
  int n = 0;
  for (const auto &table : offeredTables)
    if (table)
      n += table->count();
  return n;
}

abstractEntity *modelBaseclass_statics::offeredAt(int position) const {
  if (position < 0)
    return nullptr;
  for (const auto &table : offeredTables) {
    if (!table)
      continue;
    const int n = table->count();
    if (position < n)
      return table->entityAt(position);
    position -= n;
  }
  return nullptr;
}

// While a change is told parent by parent, the parents on one side of
// toldBelow see the offered list without the rows in question: during an
// insertion the parents not yet told (the tables already hold the new
// rows), during a removal the parents already told (the tables still hold
// the old rows).
int modelBaseclass_statics::shownChildRowCount(int parentRow) const {
  const int n = offeredCount();
  if (!childShift.active)
    return n;
  const bool reduced =
      childShift.insertion ? parentRow >= childShift.toldBelow : parentRow < childShift.toldBelow;
  return reduced ? std::max(0, n - childShift.count) : n;
}

int modelBaseclass_statics::childRowPosition(int parentRow, int childRow) const {
  if (!childShift.active || childRow < childShift.start)
    return childRow;
  const bool reduced =
      childShift.insertion ? parentRow >= childShift.toldBelow : parentRow < childShift.toldBelow;
  return reduced ? childRow + childShift.count : childRow;
}

int modelBaseclass_statics::offeredStart(const modelBaseclass_statics *table) const {
  int start = 0;
  for (const auto &t : offeredTables) {
    if (t == table)
      return start;
    if (t)
      start += t->count();
  }
  return -1;
}

void modelBaseclass_statics::offeredRowsInserted(const modelBaseclass_statics *table, int first,
                                                 int last) {
  const int start = offeredStart(table);
  const int n = last - first + 1;
  if (start < 0 || n <= 0)
    return;
  // A row made from a blank row is announced below the blank row it
  // replaced; the new entity is the last one.
  const int position = std::min(first, table->count() - n);
  if (position < 0)
    return;
  childShift = childShift_t{true, true, start + position, n, 0};
  const int parents = topRowCount();
  for (int p = 0; p < parents; ++p) {
    beginInsertRows(index(p, 0), childShift.start, childShift.start + n - 1);
    childShift.toldBelow = p + 1;
    endInsertRows();
  }
  childShift.active = false;
}

void modelBaseclass_statics::offeredRowsAboutToBeRemoved(const modelBaseclass_statics *table,
                                                         int first, int last) {
  const int start = offeredStart(table);
  last = std::min(last, table->count() - 1);
  const int n = last - first + 1;
  if (start < 0 || first < 0 || n <= 0)
    return;
  childShift = childShift_t{true, false, start + first, n, 0};
  const int parents = topRowCount();
  for (int p = 0; p < parents; ++p) {
    beginRemoveRows(index(p, 0), childShift.start, childShift.start + n - 1);
    childShift.toldBelow = p + 1;
    endRemoveRows();
  }
  // The reduced view holds for every parent until the table has removed
  // the rows.
}

#include "moc_modelbaseclass.cpp"
