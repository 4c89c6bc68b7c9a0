// Report tables of results: displacements, reactions and member end forces
// of a loadcase or a combination, the amplitudes of a natural mode and the
// responses of a footfall. Values are the stored ones; a combination's
// amplification is stated above its tables.

#include "entities/groupdynamic.h"
#include "entities/groupresult.h"
#include "entities/objdof.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "entities/resulttable.h"
#include "reports/reporttablegenerators.h"
#include "reports/reporttables.h"

#include <algorithm>
#include <vector>

namespace {
using W = reportTableWriter;

template <typename R> const objNode *subjectOf(const R *row) {
  return row->node;
}
// A plain function wins over the template for an equal match, so force rows are placed by their
// member and other rows by their node.
const objMember *subjectOf(const abstractFEM *row) {
  return row->member;
}

// The rows of a case's table whose node (member) lies in the groups,
// ordered by the natural sort key of that node (member) without regard to
// case, rows of one key in table order. Each key is made once.
template <typename R>
std::vector<const R *> collect(const resultTableOf<R> *table, const reportGroupFilter &groups) {
  struct keyed_t {
    QString key;
    const R *row;
  };
  std::vector<keyed_t> keyed;
  // A case without a stored table and a filter without groups both end as an empty list, which the
  // generators report as nothing to show.
  if (!table || groups.isEmpty())
    return {};
  const int n = table->count();
  keyed.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    const R *row = table->at(i);
    // Rows without a node or member are dropped here, so the code that takes the list may use that
    // pointer without a test.
    const auto *subject = row ? subjectOf(row) : nullptr;
    if (subject && groups.admits(subject->groups))
      keyed.push_back({subject->nameSortKey(), row});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const keyed_t &a, const keyed_t &b) {
    return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
  });
  std::vector<const R *> rows;
  rows.reserve(keyed.size());
  for (const keyed_t &k : keyed)
    rows.push_back(k.row);
  return rows;
}

QString titleFor(const char *title, const abstractEntity *resultCase) {
  return QLatin1String(title) +
         QStringLiteral(" - %1 '%2'").arg(resultCase->typeName(), W::nameCell(resultCase));
}

QString amplificationLine(const groupResult *resultCase) {
  const double factor = resultCase->amplificationFactor();
  // A factor of 1 within the tolerance gives empty text, and tableOpen then writes no subtitle
  // row.
  if (isNegligible(factor - 1.0, -40))
    return QString();
  return QStringLiteral("Relative amplification factor: %1").arg(W::numericCell(factor, 0, 2));
}

QStringList valueHeaders(const char *const labels[6], const QString &linearUnit,
                         const QString &angularUnit) {
  QStringList headers{QStringLiteral("Node"), QStringLiteral("Support")};
  // The first three labels take the linear unit, the last three the angular one. An empty unit
  // leaves the bare label, which the mode amplitudes rely on.
  for (int i = 0; i < 6; ++i) {
    const QString unit = i < 3 ? linearUnit : angularUnit;
    headers << (unit.isEmpty() ? QString::fromLatin1(labels[i])
                               : QStringLiteral("%1<br>(%2)").arg(QLatin1String(labels[i]), unit));
  }
  return headers;
}

// One row per node result: node, support, three linear and three angular
// values.
template <typename R, typename V>
QString nodeValueTable(const QString &title, const QString &subtitle, const QStringList &headers,
                       const std::vector<const R *> &rows, double factor, int decimals,
                       V valuesOf) {
  QString html = W::tableOpen(title, headers, {14, 14, 12, 12, 12, 12, 12, 12}, subtitle);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const R *row = rows[i];
    QStringList cells{W::referenceCell(row->node),
                      W::nameCell(row->node ? row->node->dof : nullptr)};
    const auto values = valuesOf(row);
    // The pair is linear first and angular second, as in valueHeaders. One factor serves both,
    // which holds because the units scale alike: m to mm and rad to mrad, N to kN and Nm to kNm.
    for (const vector3 &v : {values.first, values.second})
      for (int c = 0; c < 3; ++c)
        cells << W::numericCell(v[c] * factor, 10, decimals);
    html += W::tableRow(cells, W::spacedRow(int(i)));
  }
  return html + W::tableClose();
}

// A case's table with no row to show (none stored, or none in the groups)
// still stands in the report, so that the reader is not left to guess.
QString nothingToShow(const QString &title) {
  // The single empty header gives the title one column to span and keeps tableOpen from writing a
  // header row; the message takes the subtitle's place.
  return W::tableOpen(title, {QString()}, {100}, QStringLiteral("No results to show.")) +
         W::tableClose();
}

const char *const displacementLabels[6] = {"Dx", "Dy", "Dz", "Rx", "Ry", "Rz"};
const char *const reactionLabels[6] = {"Fx", "Fy", "Fz", "Mx", "My", "Mz"};
} // namespace

QString reportTables::displacements(reportTableContext &, abstractEntity *combination,
                                    const reportGroupFilter &groups) {
  // The cast gives null for no entity and for an entity of another kind; both yield empty text,
  // unlike a valid case without rows, which still gets a titled table.
  const auto *c = dynamic_cast<const groupResult *>(combination);
  if (!c)
    return QString();
  const auto rows = collect(c->displacements, groups);
  if (rows.empty())
    return nothingToShow(titleFor("Displacements", c));
  // With factor 1000 a stored offset of 0.0025 is printed as 2.500 mm, and a rotation of 0.0025 as
  // 2.500 mrad.
  return nodeValueTable(
      titleFor("Displacements", c), amplificationLine(c),
      valueHeaders(displacementLabels, QStringLiteral("mm"), QStringLiteral("mrad")), rows, 1000, 3,
      [](const abstractDisplacement *r) { return std::make_pair(r->offset, r->rotation); });
}

QString reportTables::reactions(reportTableContext &, abstractEntity *combination,
                                const reportGroupFilter &groups) {
  const auto *c = dynamic_cast<const groupResult *>(combination);
  if (!c)
    return QString();
  const auto rows = collect(c->reactions, groups);
  if (rows.empty())
    return nothingToShow(titleFor("Nodal reactions", c));
  return nodeValueTable(
      titleFor("Nodal reactions", c), amplificationLine(c),
      valueHeaders(reactionLabels, QStringLiteral("kN"), QStringLiteral("kNm")), rows, 0.001, 3,
      [](const abstractReaction *r) { return std::make_pair(r->force, r->moment); });
}

QString reportTables::modeAmplitudes(reportTableContext &, abstractEntity *naturalMode,
                                     const reportGroupFilter &groups) {
  const auto *mode = dynamic_cast<const groupNaturalMode *>(naturalMode);
  if (!mode)
    return QString();
  const auto rows = collect(mode->oscillations, groups);
  if (rows.empty())
    return nothingToShow(titleFor("Relative amplitudes", mode));
  // Amplitudes are relative: factor 1 and empty units print them as stored, and six decimals keep
  // a value such as 0.000125 from being rounded to 0.000.
  return nodeValueTable(
      titleFor("Relative amplitudes", mode),
      QStringLiteral("Frequency: %1 Hz").arg(W::numericCell(mode->frequency, 0, 2)),
      valueHeaders(displacementLabels, QString(), QString()), rows, 1, 6,
      [](const abstractOscillation *r) { return std::make_pair(r->offset, r->rotation); });
}

QString reportTables::memberEndForces(reportTableContext &, abstractEntity *combination,
                                      const reportGroupFilter &groups) {
  const auto *c = dynamic_cast<const groupResult *>(combination);
  if (!c)
    return QString();
  const auto rows = collect(c->memberForces, groups);
  if (rows.empty())
    return nothingToShow(titleFor("Member End Forces", c));
  // Three name columns, three forces, three moments and the stress make ten, matching the ten
  // widths, which add up to 100. endCells fills the last seven in this order.
  QStringList headers{QStringLiteral("Member"), QStringLiteral("Node"), QStringLiteral("Release")};
  for (const char *label : {"Axial", "Shear-Y", "Shear-Z"})
    headers << QStringLiteral("%1<br>(%2)").arg(QLatin1String(label), QStringLiteral("kN"));
  for (const char *label : {"Torsion", "Moment-Y", "Moment-Z"})
    headers << QStringLiteral("%1<br>(%2)").arg(QLatin1String(label), QStringLiteral("kNm"));
  headers << QStringLiteral("Stress");
  QString html = W::tableOpen(titleFor("Member End Forces", c), headers,
                              {12, 12, 12, 9, 9, 9, 9, 9, 9, 10}, amplificationLine(c));
  // A row without stations has nothing to show at its ends: blank cells.
  // The end forces act on the member: at end A the first station's action,
  // at end B minus the last's, so that the two ends and the loads between
  // them balance.
  const auto endCells = [](QStringList &cells, const abstractFEM *row, bool atB) {
    // front and back are undefined on an empty list, so this test has to come first. Six blanks
    // keep the stress in its own column.
    if (row->actions.empty()) {
      for (int i = 0; i < 6; ++i)
        cells << QString();
    } else {
      // A member with 5000 stored at both its first and its last station shows 5.000 at end A and
      // -5.000 at end B.
      const vector6 &a = atB ? row->actions.back() : row->actions.front();
      const double scale = atB ? -0.001 : 0.001;
      for (int i = 0; i < 6; ++i)
        cells << W::numericCell(a[i] * scale);
    }
    // Stress is tested on its own, since it is a separate list from the actions. It keeps its sign
    // at end B, and 1e-6 turns 235000000 into 235.000.
    cells << (row->stress.empty()
                  ? QString()
                  : W::numericCell((atB ? row->stress.back() : row->stress.front()) * 1e-6));
  };
  for (const abstractFEM *row : rows) {
    // collect has dropped rows without a member, so m is not null; its nodes may still be missing
    // and are then marked as undefined.
    const objMember *m = row->member;
    QStringList a{W::referenceCell(m), W::referenceCell(m->nodeA), W::nameCell(m->dofA)};
    endCells(a, row, false);
    html += W::tableRow(a, false);
    // End B leaves the member cell blank, so the two rows read as one entry, and the spaced form
    // marks the second row as its end.
    QStringList b{QString(), W::referenceCell(m->nodeB), W::nameCell(m->dofB)};
    endCells(b, row, true);
    html += W::tableRow(b, true);
  }
  return html + W::tableClose();
}

QString reportTables::footfallResponses(reportTableContext &, abstractEntity *footfall,
                                        const reportGroupFilter &groups) {
  const auto *f = dynamic_cast<const groupFootfall *>(footfall);
  if (!f)
    return QString();
  const auto transient = collect(f->transientFootfall, groups);
  const auto impulse = collect(f->resonanceFootfall, groups);
  if (transient.empty() && impulse.empty())
    return nothingToShow(titleFor("Footfall responses", f));
  // The entry of the greatest positive perception, the first of equals.
  const auto critical = [](const std::vector<const abstractFootfallResponse *> &list) {
    // A list without a positive perception gives null, and then no row of it is highlighted.
    const abstractFootfallResponse *best = nullptr;
    for (const abstractFootfallResponse *r : list)
      if (r->perception > 0 && (!best || r->perception > best->perception))
        best = r;
    return best;
  };
  const abstractFootfallResponse *criticalT = critical(transient);
  const abstractFootfallResponse *criticalI = critical(impulse);

  // One node column, five transient columns, a divider and four impulse columns make eleven. The
  // spans in extra and the eleven widths below follow the same split and have to change with it.
  const QStringList headers{
      QStringLiteral("Node"),
      QStringLiteral("Perception"),
      QStringLiteral("Frequency<br>(Hz)"),
      QStringLiteral("Critical<br>node"),
      QStringLiteral("Velocity<br>peak (mm/s)"),
      QStringLiteral("Velocity<br>RMS (mm/s)"),
      QStringLiteral("<span style=\"background-color:#eeeeee;\">&nbsp;</span>"),
      QStringLiteral("Perception"),
      QStringLiteral("Frequency<br>(Hz)"),
      QStringLiteral("Critical<br>node"),
      QStringLiteral("Acceleration<br>peak (mm/s<sup>2</sup>)")};
  const QString extra = QStringLiteral(
      "<tr><th></th><th class=\"headExplicit\" colspan=\"5\" align=\"center\">Transient "
      "response</th><th></th><th class=\"headExplicit\" colspan=\"4\" align=\"center\">Impulse "
      "response</th></tr><tr><th></th><th colspan=\"5\"><hr width=\"100%\"></th><th></th><th "
      "colspan=\"4\"><hr width=\"100%\"></th></tr>");
  QString html = W::tableOpen(titleFor("Footfall responses", f), headers,
                              {14, 9, 9, 9, 9, 9, 5, 9, 9, 9, 9}, QString(), extra);
  const auto keyOf = [](const abstractFootfallResponse *r) {
    return r->node ? r->node->nameSortKey() : QString();
  };
  const QString highlight = QStringLiteral("|H|");
  std::size_t ia = 0, ib = 0;
  // ia and ib each advance on their own. At least one of useA and useB is true in each pass, so
  // the loop ends, and equal keys set both and put the two responses in one row.
  for (int row = 0; ia < transient.size() || ib < impulse.size(); ++row) {
    const abstractFootfallResponse *a = ia < transient.size() ? transient[ia] : nullptr;
    const abstractFootfallResponse *b = ib < impulse.size() ? impulse[ib] : nullptr;
    const QString keyA = a ? keyOf(a) : QString();
    const QString keyB = b ? keyOf(b) : QString();
    const bool useA = a && (!b || !(keyA > keyB));
    const bool useB = b && (!a || !(keyB > keyA));
    const bool criticalA = useA && a == criticalT;
    const bool criticalB = useB && b == criticalI;
    const QString prefixA = criticalA ? highlight : QString();
    const QString prefixB = criticalB ? highlight : QString();
    // The node cell is highlighted if either response is critical. When useA is false useB is
    // true, so b is not null where its node is read.
    QStringList cells{(criticalA || criticalB ? highlight : QString()) +
                      W::nameCell(useA ? a->node : b->node)};
    // The tag goes on each cell by itself because tableRow reads tags cell by cell. Velocities and
    // the acceleration are multiplied by 1000 for mm, so a peak of 0.0042 is printed as 4.20;
    // perception and frequency are printed as stored.
    if (useA)
      cells << prefixA + W::numericCell(a->perception, 0, 2)
            << prefixA + W::numericCell(a->criticalFrequency, 0, 2)
            << prefixA + W::referenceCell(a->criticalNode)
            << prefixA + W::numericCell(a->peak * 1000, 0, 2)
            << prefixA + W::numericCell(a->rms * 1000, 0, 2);
    else
      cells << QString() << QString() << QString() << QString() << QString();
    // The divider cell is blank in each row, and a missing side is filled with five or four
    // blanks, so a row has eleven cells either way.
    cells << QString();
    if (useB)
      cells << prefixB + W::numericCell(b->perception, 0, 2)
            << prefixB + W::numericCell(b->criticalFrequency, 0, 2)
            << prefixB + W::referenceCell(b->criticalNode)
            << prefixB + W::numericCell(b->peak * 1000, 0, 2);
    else
      cells << QString() << QString() << QString() << QString();
    html += W::tableRow(cells, W::spacedRow(row));
    if (useA)
      ++ia;
    if (useB)
      ++ib;
  }
  return html + W::tableClose();
}
