/*
 * Gives report table generators sorted views of the model tables and a group test for rows, and
 * keeps the generators themselves by table index. A generator asks its context for entities; the
 * context finds or makes the proxy, then maps each view row back to the source model. The
 * generator table is shared by the whole program, while the proxies live and die with their
 * context.
 */
#include "reports/reportgenerators.h"

#include "entities/groupgroup.h"
#include "models/modelbaseclass.h"
#include "models/modelroles.h"
#include "reports/reporttables.h"

#include <QSortFilterProxyModel>
#include <array>

bool reportGroupFilter::admits(const groupSet_t &memberships) const {
  if (groups.isEmpty() || memberships.items.empty())
    return false;
  // Later changes to groups don't reach the lookup; only emptying the list still counts, as that
  // is tested on each call.
  if (!lookupMade) {
    lookup = QSet<const groupGroup *>(groups.begin(), groups.end());
    lookupMade = true;
  }
  for (const groupGroup *g : memberships.items)
    if (lookup.contains(g))
      return true;
  return false;
}

QSortFilterProxyModel *newTableProxy(QAbstractItemModel *source, bool userOnly, bool byName,
                                     int column) {
  auto *proxy = new QSortFilterProxyModel;
  proxy->setDynamicSortFilter(true);
  proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
  if (userOnly) {
    proxy->setFilterRole(roleFlags);
    proxy->setFilterCaseSensitivity(Qt::CaseSensitive);
    // Matches anywhere in the flag string of column 0, the proxy's default filter column.
    proxy->setFilterFixedString(QStringLiteral("U"));
  }
  proxy->setSortRole(byName ? int(roleSortKey) : int(roleSortAscending));
  if (source)
    proxy->setSourceModel(source);
  proxy->sort(byName ? 0 : column, Qt::AscendingOrder);
  return proxy;
}

reportTableContext::~reportTableContext() {
  for (auto &entry : proxies)
    delete entry.second;
}

QSortFilterProxyModel *reportTableContext::makeTableProxy(modelBaseclass_statics *source,
                                                          bool userOnly, bool byName, int column) {
  // By name the column has no effect, so requests for columns 0 and 3 share one key and one view.
  if (byName)
    column = 0;
  const key_t key{source, userOnly, byName, column};
  for (auto &entry : proxies)
    if (entry.first == key)
      return entry.second;
  QSortFilterProxyModel *proxy = newTableProxy(source, userOnly, byName, column);
  proxies.append({key, proxy});
  return proxy;
}

QList<abstractEntity *> reportTableContext::tableEntities(modelBaseclass_statics *source,
                                                          bool userOnly, bool byName, int column) {
  QList<abstractEntity *> entities;
  if (!source)
    return entities;
  QSortFilterProxyModel *proxy = makeTableProxy(source, userOnly, byName, column);
  const int rows = proxy->rowCount();
  entities.reserve(rows);
  for (int row = 0; row < rows; ++row) {
    // The proxy's row 0 may be row 7 of the source, and rowEntity takes source rows.
    const QModelIndex index = proxy->mapToSource(proxy->index(row, 0));
    if (!index.isValid())
      continue;
    if (abstractEntity *entity = source->rowEntity(index.row()))
      entities.append(entity);
  }
  return entities;
}

namespace {
std::array<reportTableGenerator, reportPageBreakIndex> &generators() {
  // Made on first use, so installing works even during static initialisation.
  static std::array<reportTableGenerator, reportPageBreakIndex> table;
  return table;
}
} // namespace

reportTableGenerator setReportTableGenerator(int index, reportTableGenerator generator) {
  if (index < 0 || index >= reportPageBreakIndex)
    return reportTableGenerator();
  // After the swap the parameter holds the replaced generator; passing an empty function
  // uninstalls.
  std::swap(generators()[std::size_t(index)], generator);
  return generator;
}

reportTableGenerator reportTableGeneratorAt(int index) {
  if (index < 0 || index >= reportPageBreakIndex)
    return reportTableGenerator();
  return generators()[std::size_t(index)];
}
