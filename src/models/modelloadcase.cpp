/*
 * Keeps a table of loadcases, and the membership columns through which a load table shows one
 * column per loadcase. Names that enter by creation, appending, typing or the blank row are
 * checked against the partner table before the base class goes on with them. Changes in a
 * loadcase's result tables are relayed as changes of this table, while changes in the load tables
 * arrive through the connections made by follow and end in one announcement of the count columns.
 * The gravity pointers are set by createGravityLoadcases, guard the removal methods and are
 * dropped by clear.
 */
#include "models/modelloadcase.h"

#include "entities/resulttable.h"

modelLoadcase::modelLoadcase(undoRecorder *owner, QObject *parent) : modelBaseclass(owner, parent) {
  // Every way a loadcase enters (blank row, file, merge, undo) inserts rows
  // or resets the table, so the relay follows those, not one factory path.
  connect(this, &QAbstractItemModel::rowsInserted, this, &modelLoadcase::slot_casesArrived);
  connect(this, &QAbstractItemModel::modelReset, this, &modelLoadcase::slot_allCasesArrived);
}

void modelLoadcase::slotRelay_modelChanged() {
  emit signal_modelChanged();
}

void modelLoadcase::slot_loadsChanged() {
  // A burst of load changes (an undo replays one per load) is told once,
  // when it is over: every load table follows this table's changes.
  if (countsPending)
    return;
  countsPending = true;
  // The queued call runs once control is back in the event loop. With this object as its context
  // it is dropped if the table is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this]() {
        // Cleared before the signal goes out, so a load change made in answer to dataChanged
        // queues a new announcement instead of being lost.
        countsPending = false;
        // Counted on delivery, not when the change came in, as rows may have come or gone since.
        // An empty table has no last row to name and announces nothing.
        const int rows = count();
        if (rows > 0)
          emit dataChanged(index(0, firstCountColumn), index(rows - 1, lastCountColumn));
      },
      Qt::QueuedConnection);
}

void modelLoadcase::slot_casesArrived(const QModelIndex &parent, int, int) {
  // A row made from the blank row is announced as the fresh blank row below
  // it, so the announced rows do not name the new loadcase: every loadcase
  // is looked at (a table holds few), each connected once.
  if (!parent.isValid())
    slot_allCasesArrived();
}

void modelLoadcase::slot_allCasesArrived() {
  for (groupLoadcase *lc : container.rows())
    connectRelay(lc);
}

void modelLoadcase::connectRelay(groupLoadcase *loadcase) {
  if (!loadcase)
    return;
  resultTable *tables[] = {loadcase->reactions, loadcase->displacements, loadcase->memberForces};
  for (resultTable *t : tables) {
    // A missing result table, or one whose table object is of another class, gives null here and
    // is passed over. The unique connection lets this method run again for the same loadcase
    // without doubling the relay.
    auto *model = t ? qobject_cast<modelBaseclass_statics *>(t->tableObject()) : nullptr;
    if (model)
      connect(model, &modelBaseclass_statics::signal_modelChanged, this,
              &modelLoadcase::slotRelay_modelChanged, Qt::UniqueConnection);
  }
}

// ---------------------------------------------------------------- names

void modelLoadcase::setPartner(modelLoadcase *other, bool isUserTable) {
  // Sets this side of the pair alone; the other table needs its own call to know this one.
  partner = other;
  userTable = isUserTable;
}

QStringList modelLoadcase::gravityNames() {
  return {QStringLiteral("Gravity in X"), QStringLiteral("Gravity in Y"),
          QStringLiteral("Gravity in Z")};
}

bool modelLoadcase::isReservedName(const QString &name) const {
  // Outer blanks are dropped and inner runs shrink to one, so " Gravity  in X " is compared as
  // "Gravity in X".
  const QString simplified = name.simplified();
  if (partner && partner->findByName(simplified))
    return true;
  // The special table stops here, or createGravityLoadcases would find its own names reserved and
  // get renamed loadcases.
  if (!userTable)
    return false;
  for (const QString &g : gravityNames())
    if (simplified.compare(g, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

QString modelLoadcase::permittedName(const QString &name, bool *renamed) {
  if (renamed)
    *renamed = false;
  // An allowed name is returned untouched, without a look at whether this table already holds it.
  if (!isReservedName(name))
    return name;
  if (renamed)
    *renamed = true;
  // In the user table "Gravity in Y" becomes "Gravity in Y_(2)", or "Gravity in Y_(3)" if the
  // former is taken. A candidate must be free in both tables, hence the two tests.
  for (int k = 2;; ++k) {
    const QString candidate = QStringLiteral("%1_(%2)").arg(name.simplified()).arg(k);
    if (!isReservedName(candidate) && !container.findByName(candidate))
      return candidate;
  }
}

// ---------------------------------------------------------------- gravity

void modelLoadcase::createGravityLoadcases() {
  const QStringList names = gravityNames();
  // The names are listed in axis order, so the slot number is the axis. The pointers, not the
  // names, mark these loadcases as gravity from here on.
  for (int axis = 0; axis < 3; ++axis)
    gravity[std::size_t(axis)] = createEntity(names[axis]);
}

groupLoadcase *modelLoadcase::gravityLoadcase(int axis) const {
  return axis >= 0 && axis < 3 ? gravity[std::size_t(axis)] : nullptr;
}

bool modelLoadcase::isGravity(const groupLoadcase *loadcase) const {
  // The null test has to come first: after clear the slots are null, and a null loadcase would
  // otherwise be found among them.
  return loadcase && std::find(gravity.begin(), gravity.end(), loadcase) != gravity.end();
}

// ---------------------------------------------------------------- cells

QVariant modelLoadcase::cellData(const modelCell_t<groupLoadcase> &cell) const {
  if (!cell.topLevel || (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole))
    return QVariant();
  const groupLoadcase *lc = cell.entity;
  switch (cell.column) {
  case columnUsage: {
    const QStringList names = groupLoadcase::usageNames();
    // Usage counts from 1, so usage 1 reads names[0]. A number outside the list shows an empty
    // text.
    return lc->usage >= 1 && lc->usage <= names.size() ? names[lc->usage - 1] : QString();
  }
  case columnSortable:
    return lc->sortable;
  // Colours travel as one packed number, the same form that setCell unpacks with setRgba.
  case firstColourColumn:
    return lc->nodeLoadColour.rgba();
  case firstColourColumn + 1:
    return lc->memberLoadColour.rgba();
  case firstColourColumn + 2:
    return lc->settlementColour.rgba();
  case firstColourColumn + 3:
    return lc->thermalColour.rgba();
  case lastColourColumn:
    return lc->lofColour.rgba();
  // The counts are taken from the loadcase's own load lists at each call. setCell has no case for
  // these columns, so they cannot be edited.
  case firstCountColumn:
    return variantFromInt(lc->nodeLoads.size());
  case firstCountColumn + 1:
    return variantFromInt(lc->distLoads.size());
  case firstCountColumn + 2:
    return variantFromInt(lc->settlements.size());
  case firstCountColumn + 3:
    return variantFromInt(lc->thermalEffects.size());
  case lastCountColumn:
    return variantFromInt(lc->lackOfFits.size());
  default:
    return QVariant();
  }
}

QVariant modelLoadcase::blankCellData(const modelCell_t<groupLoadcase> &cell) const {
  // A loadcase made from the blank row is sortable.
  if (cell.topLevel && cell.column == columnSortable)
    return true;
  return defaultCellData(cell);
}

bool modelLoadcase::setCell(cellEdit_t<groupLoadcase> &edit, QList<cellRange_t> &) {
  if (!edit.topLevel || (edit.role != Qt::DisplayRole && edit.role != Qt::EditRole))
    return false;
  groupLoadcase *lc = edit.entity;
  switch (edit.column) {
  case columnUsage:
    // The list position starts at 0 and usage at 1: the first name is stored as 1, which cellData
    // turns back into position 0.
    lc->usage = stringListIndexOf(groupLoadcase::usageNames(), edit.value->toString()) + 1;
    return true;
  case columnSortable:
    lc->sortable = edit.value->toBool();
    return true;
  case firstColourColumn:
  case firstColourColumn + 1:
  case firstColourColumn + 2:
  case firstColourColumn + 3:
  case lastColourColumn: {
    // A value that is no colour number is refused, never stored as
    // transparent black.
    bool ok = false;
    const quint32 packed = edit.value->toUInt(&ok);
    if (!ok)
      return false;
    // The order here must stay that of the colour columns, which cellData spells out as well.
    // Column 5 gives 5 - 3 = 2, the settlement colour.
    glColour_t *colours[] = {&lc->nodeLoadColour, &lc->memberLoadColour, &lc->settlementColour,
                             &lc->thermalColour, &lc->lofColour};
    colours[edit.column - firstColourColumn]->setRgba(packed);
    return true;
  }
  default:
    return false;
  }
}

// ---------------------------------------------------------------- entering and leaving

groupLoadcase *modelLoadcase::createEntity(const QString &name) {
  return modelBaseclass::createEntity(permittedName(name));
}

groupLoadcase *modelLoadcase::appendEntity(groupLoadcase *entity) {
  // Renamed before the base class takes the entity in, so it does not join the table under a name
  // that the partner holds.
  if (entity && isReservedName(entity->name()))
    setNameFiled(entity, permittedName(entity->name()));
  return modelBaseclass::appendEntity(entity);
}

bool modelLoadcase::hasChildren(const QModelIndex &parent) const {
  if (!parent.isValid())
    return rowCount() > 0 && columnCount() > 0;
  return modelBaseclass::hasChildren(parent);
}

bool modelLoadcase::setData(const QModelIndex &index, const QVariant &value, int role) {
  // A name that the other table holds is refused on entry.
  if (index.isValid() && !index.parent().isValid() && index.column() == 0 && role == Qt::EditRole &&
      isReservedName(value.toString())) {
    // A loadcase may be given its own present name again, in other letter case too. Any other
    // reserved name is refused, as it is when the row holds no loadcase.
    const groupLoadcase *e = container.at(unsigned(index.row()));
    if (!e || e->name().compare(value.toString().simplified(), Qt::CaseInsensitive) != 0) {
      messagePresenter::warn(
          QStringLiteral("The name \"%1\" belongs to a special loadcase.").arg(value.toString()));
      return false;
    }
  }
  return modelBaseclass::setData(index, value, role);
}

void modelLoadcase::copyBlankRowValues(int row) {
  // A name handed over for the new row (not typed into it) is checked too.
  groupLoadcase *lc = container.at(unsigned(row));
  if (lc && isReservedName(lc->name()))
    setNameFiled(lc, permittedName(lc->name()));
  modelBaseclass::copyBlankRowValues(row);
}

bool modelLoadcase::removeRows(int row, int count, const QModelIndex &parent) {
  // One gravity loadcase in the range refuses the whole request, before any row is gone. Row 1
  // with count 2 looks at rows 1 and 2; a negative row skips the loop, as it must not be cast to
  // unsigned.
  for (int r = row; r >= 0 && r < row + count; ++r)
    if (isGravity(container.at(unsigned(r))))
      return false;
  return modelBaseclass::removeRows(row, count, parent);
}

bool modelLoadcase::detachEntity(abstractEntity *entity) {
  // An entity of another class casts to null, which is no gravity loadcase, and is left to the
  // base class.
  if (isGravity(dynamic_cast<groupLoadcase *>(entity)))
    return false;
  return modelBaseclass::detachEntity(entity);
}

bool modelLoadcase::removeRowList(const QModelIndexList &rows) {
  // The list is checked to its end before anything is removed, so a refusal leaves the table
  // whole.
  for (const QModelIndex &index : rows)
    if (isGravity(container.at(unsigned(index.row()))))
      return false;
  return modelBaseclass::removeRowList(rows);
}

bool modelLoadcase::deleteEntity(groupLoadcase *entity) {
  if (isGravity(entity))
    return false;
  return modelBaseclass::deleteEntity(entity);
}

void modelLoadcase::clear() {
  // Dropped first, so that no slot points at a loadcase the table has let go. gravityLoadcase
  // answers null until the loadcases are made anew.
  gravity.fill(nullptr);
  modelBaseclass::clear();
}

// ---------------------------------------------------------------- membership columns

void loadcaseMembershipColumns::follow(modelBaseclass_statics *table,
                                       modelLoadcase *loadcaseModel) {
  if (loadcases == loadcaseModel)
    return;
  // Kept aside because the function handed to replaceFollowed overwrites the member, and the old
  // table is still needed for the disconnects.
  modelLoadcase *previous = loadcases;
  table->replaceFollowed(previous, loadcaseModel,
                         [this, loadcaseModel]() { loadcases = loadcaseModel; });
  // A load joins and leaves its loadcases through its own table: the
  // loadcases' counts follow every change of it.
  if (previous) {
    QObject::disconnect(table, &modelBaseclass_statics::signal_modelChanged, previous,
                        &modelLoadcase::slot_loadsChanged);
    QObject::disconnect(table, &QAbstractItemModel::modelReset, previous,
                        &modelLoadcase::slot_loadsChanged);
  }
  // Null means that no table is followed: columnCount is then 0 and loadcaseAt finds nothing.
  if (loadcaseModel) {
    QObject::connect(table, &modelBaseclass_statics::signal_modelChanged, loadcaseModel,
                     &modelLoadcase::slot_loadsChanged, Qt::UniqueConnection);
    QObject::connect(table, &QAbstractItemModel::modelReset, loadcaseModel,
                     &modelLoadcase::slot_loadsChanged, Qt::UniqueConnection);
  }
}

int loadcaseMembershipColumns::columnCount() const {
  return loadcases ? loadcases->rowCount() : 0;
}

groupLoadcase *loadcaseMembershipColumns::loadcaseAt(int column) const {
  // With the first membership column at 9, column 11 is position 2, the third loadcase by name.
  // The sign is tested before the cast, which would turn a negative position into a huge one.
  const int position = column - first;
  return loadcases && position >= 0 ? loadcases->container.atByName(unsigned(position)) : nullptr;
}

namespace {
QVariant membershipData(const groupLoadcase *loadcase, bool member, int role) {
  // A column without a loadcase is empty in every role, so it offers no check box either.
  if (!loadcase)
    return QVariant();
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    return variantFromEntityName(loadcase);
  case Qt::BackgroundRole:
  case Qt::ForegroundRole:
    return modelBaseclass_statics::highlightBrush(member, role);
  case Qt::CheckStateRole:
    // Unchecked is 0 and Checked is 2, the numbers that setCell takes back.
    return int(member ? Qt::Checked : Qt::Unchecked);
  default:
    return QVariant();
  }
}
} // namespace

QVariant loadcaseMembershipColumns::cellData(const loadcaseSet_t &memberOf, int column,
                                             int role) const {
  groupLoadcase *lc = loadcaseAt(column);
  return membershipData(lc, lc && memberOf.contains(lc), role);
}

QVariant loadcaseMembershipColumns::blankCellData(int column, int role) const {
  groupLoadcase *lc = loadcaseAt(column);
  // A loadcase found here implies a followed table, so the pointer is read only after lc is
  // tested.
  return membershipData(lc, lc && lc == loadcases->currentEntity, role);
}
