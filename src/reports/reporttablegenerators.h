#pragma once
// The report tables: one generator per contents table (structure, loads,
// results, statistics and material list, groups and cases), installed into
// the preview's dispatch by index.

#include "reports/reportgenerators.h"

// Installs the 21 table generators in place of whatever the dispatch holds.
void installReportTableGenerators();

namespace reportTables {
// The user's entities of a table, in name order.
template <typename T>
QList<T *> userEntities(reportTableContext &context, modelBaseclass_statics *model) {
  QList<T *> kept;
  for (abstractEntity *e : context.tableEntities(model, true, true))
    kept.append(static_cast<T *>(e));
  return kept;
}

// The generators by name, in contents order.
QString statistics(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString materialList(reportTableContext &context, abstractEntity *,
                     const reportGroupFilter &groups);
QString nodes(reportTableContext &context, abstractEntity *, const reportGroupFilter &groups);
QString members(reportTableContext &context, abstractEntity *, const reportGroupFilter &groups);
QString sectionTypes(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString supports(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString nodeLoads(reportTableContext &context, abstractEntity *loadcase,
                  const reportGroupFilter &groups);
QString memberLoads(reportTableContext &context, abstractEntity *loadcase,
                    const reportGroupFilter &groups);
QString settlements(reportTableContext &context, abstractEntity *loadcase,
                    const reportGroupFilter &groups);
QString groups(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString loadcases(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString swaycases(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString masscases(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString naturalModes(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString footfalls(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString combinations(reportTableContext &context, abstractEntity *, const reportGroupFilter &);
QString displacements(reportTableContext &context, abstractEntity *combination,
                      const reportGroupFilter &groups);
QString reactions(reportTableContext &context, abstractEntity *combination,
                  const reportGroupFilter &groups);
QString memberEndForces(reportTableContext &context, abstractEntity *combination,
                        const reportGroupFilter &groups);
QString modeAmplitudes(reportTableContext &context, abstractEntity *naturalMode,
                       const reportGroupFilter &groups);
QString footfallResponses(reportTableContext &context, abstractEntity *footfall,
                          const reportGroupFilter &groups);
} // namespace reportTables
