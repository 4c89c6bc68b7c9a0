#pragma once
// What a report table generator is given and how the preview finds it. The
// preview calls the generator of a contents table by its index in
// reportTableNames, with the case under its run's cursor (loadcase,
// combination, natural mode or footfall; null when the table is not
// arranged or the list is empty) and the group filter of that point of the
// contents. Generators are installed by index; tests put stand-ins in their
// place.

#include <QSet>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <tuple>

class QAbstractItemModel;
class QSortFilterProxyModel;
class abstractEntity;
class document;
class groupGroup;
class groupSet_t;
class modelBaseclass_statics;

// The groups by which tables keep their rows, in the order the contents
// named them (a group may stand twice).
class reportGroupFilter {
public:
  reportGroupFilter() = default;
  explicit reportGroupFilter(QList<groupGroup *> list) : groups(std::move(list)) {}

  QList<groupGroup *> groups;

  bool isEmpty() const { return groups.isEmpty(); }
  // True when the memberships share a group with the filter; false when
  // either is empty. A lookup set is made on the first call.
  bool admits(const groupSet_t &memberships) const;

private:
  mutable QSet<const groupGroup *> lookup;
  mutable bool lookupMade = false;
};

// What one preview offers its generators: the document and sorted views of
// its tables, made once per table and order for the whole preview (a
// generator repeated per case asks again and gets the same view).
class reportTableContext {
public:
  explicit reportTableContext(::document *doc) : doc(doc) {}
  ~reportTableContext();
  reportTableContext(const reportTableContext &) = delete;
  reportTableContext &operator=(const reportTableContext &) = delete;

  ::document *const doc;

  // The view newTableProxy makes, made once per table and arguments and
  // owned by the context.
  QSortFilterProxyModel *makeTableProxy(modelBaseclass_statics *source, bool userOnly, bool byName,
                                        int column = 0);
  // The entities of that view's rows in order (invalid rows and rows
  // without an entity are left out).
  QList<abstractEntity *> tableEntities(modelBaseclass_statics *source, bool userOnly, bool byName,
                                        int column = 0);
  // How many views this context has made (one per table and order).
  int proxyCount() const { return int(proxies.size()); }

private:
  using key_t = std::tuple<modelBaseclass_statics *, bool, bool, int>;
  QList<std::pair<key_t, QSortFilterProxyModel *>> proxies;
};

// A new sorted, filtered view of a table model without parent, following
// its source. userOnly keeps the rows whose flag string holds "U" (no
// blank rows, no library entities); byName sorts by name key on column 0,
// otherwise by the ascending sort key of the column; case ignored.
QSortFilterProxyModel *newTableProxy(QAbstractItemModel *source, bool userOnly, bool byName,
                                     int column = 0);

// The HTML of one table (or of several after one another), or empty text
// when it has nothing to show.
using reportTableGenerator = std::function<QString(
    reportTableContext &context, abstractEntity *caseEntity, const reportGroupFilter &groups)>;

// Installs the generator of the table at the index (0 to 20) and gives back
// the one it replaces.
reportTableGenerator setReportTableGenerator(int index, reportTableGenerator generator);
// The generator of the index; an empty function when none is installed.
reportTableGenerator reportTableGeneratorAt(int index);
