/*
 * One pass over a local array gives each generator the dispatch slot of its position.
 */
#include "reports/reporttablegenerators.h"

void installReportTableGenerators() {
  using namespace reportTables;
  // Positions follow the contents list, so nodes sits at 2; the page break at 21 has no generator.
  const reportTableGenerator all[] = {
      statistics,       materialList,  nodes,       members,         sectionTypes,
      supports,         nodeLoads,     memberLoads, settlements,     groups,
      loadcases,        swaycases,     masscases,   naturalModes,    footfalls,
      combinations,     displacements, reactions,   memberEndForces, modeAmplitudes,
      footfallResponses};
  for (int i = 0; i < int(std::size(all)); ++i)
    setReportTableGenerator(i, all[i]);
}
