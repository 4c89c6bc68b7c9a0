// Report tables of the loading: node loads, member loads and settlements,
// each for one loadcase or for every load.

#include "document/document.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "models/modelloads.h"
#include "reports/reporttablegenerators.h"
#include "reports/reporttables.h"

namespace {
using W = reportTableWriter;

// The user's loads of a table in name order that belong to the loadcase
// (every load without one) and whose node or member lies in the groups.
template <typename L, typename S>
QList<L *> collect(reportTableContext &context, modelBaseclass_statics *model,
                   abstractEntity *loadcase, const reportGroupFilter &groups, S subjectOf) {
  QList<L *> kept;
  // An empty filter admits nothing, so the load tables built on this come out as empty strings.
  if (groups.isEmpty())
    return kept;
  // With no loadcase, or an entity of another kind, `lc` is null and the test on loadcases below
  // is off.
  const auto *lc = dynamic_cast<const groupLoadcase *>(loadcase);
  for (abstractEntity *e : context.tableEntities(model, true, true)) {
    // The cast is unchecked: the caller must pair L with the model that holds loads of that type.
    L *load = static_cast<L *>(e);
    // A load may belong to several loadcases; it is kept if the wanted one is among them.
    if (lc && !load->loadcases.contains(lc))
      continue;
    // subjectOf gives the node or member that carries the load, which lets one template serve all
    // three tables. A load not attached to anything has no groups to test and is left out.
    const auto *subject = subjectOf(load);
    if (subject && groups.admits(subject->groups))
      kept.append(load);
  }
  return kept;
}

// Gives for example "Node loads - Loadcase 'LC1'", or the bare title when every load is listed.
QString titleFor(const char *title, const abstractEntity *loadcase) {
  QString text = QLatin1String(title);
  if (loadcase)
    text += QStringLiteral(" - Loadcase '%1'").arg(W::nameCell(loadcase));
  return text;
}

// Puts the unit on a line of its own under each label: "Fx" with "kN" becomes "Fx<br>(kN)".
QStringList unitHeaders(const QStringList &labels, const QString &unit) {
  QStringList headers;
  for (const QString &label : labels)
    headers << QStringLiteral("%1<br>(%2)").arg(label, unit);
  return headers;
}

// The three components of a vector times the factor.
void appendVector(QStringList &cells, const vector3 &v, double factor) {
  // Adds exactly three cells, also for zero components; the tables count on that to stay in line
  // with their headers.
  for (int i = 0; i < 3; ++i)
    cells << W::numericCell(v[i] * factor);
}
} // namespace

QString reportTables::nodeLoads(reportTableContext &context, abstractEntity *loadcase,
                                const reportGroupFilter &groups) {
  const QList<objNodeLoad *> list =
      collect<objNodeLoad>(context, context.doc->nodeLoadModel, loadcase, groups,
                           [](const objNodeLoad *l) { return l->node; });
  // No load kept, no table: not even the title is printed.
  if (list.isEmpty())
    return QString();
  const QStringList headers =
      QStringList{QStringLiteral("Load"), QStringLiteral("Node")} +
      unitHeaders({QStringLiteral("Fx"), QStringLiteral("Fy"), QStringLiteral("Fz")},
                  QStringLiteral("kN")) +
      unitHeaders({QStringLiteral("Mx"), QStringLiteral("My"), QStringLiteral("Mz")},
                  QStringLiteral("kNm"));
  // Eight widths for the eight headers, 2 + 3 + 3; they total 100, as 2 x 14 + 6 x 12.
  QString html =
      W::tableOpen(titleFor("Node loads", loadcase), headers, {14, 14, 12, 12, 12, 12, 12, 12});
  for (int i = 0; i < list.size(); ++i) {
    const objNodeLoad *load = list.at(i);
    QStringList cells{W::nameCell(load), W::referenceCell(load->node)};
    // The factor takes newtons to the kilonewtons of the header, and newton metres to kNm: 2500 is
    // printed as 2.5. The computed values are shown, in the order of the headers, forces before
    // moments.
    appendVector(cells, load->computedLinear(), 0.001);
    appendVector(cells, load->computedMoment(), 0.001);
    html += W::tableRow(cells, W::spacedRow(i));
  }
  return html + W::tableClose();
}

QString reportTables::memberLoads(reportTableContext &context, abstractEntity *loadcase,
                                  const reportGroupFilter &groups) {
  const QList<objDistLoad *> list =
      collect<objDistLoad>(context, context.doc->distLoadModel, loadcase, groups,
                           [](const objDistLoad *l) { return l->member; });
  if (list.isEmpty())
    return QString();
  const QStringList headers{QStringLiteral("Load"),
                            QStringLiteral("Member"),
                            QStringLiteral("Node"),
                            QStringLiteral("Fx<br>(kN)"),
                            QStringLiteral("Fy<br>(kN)"),
                            QStringLiteral("Fz<br>(kN)"),
                            QStringLiteral("Torsion<br>(kNm)")};
  // Seven widths totalling 100: 14 + 15 + 15 + 4 x 14.
  QString html =
      W::tableOpen(titleFor("Member loads", loadcase), headers, {14, 15, 15, 14, 14, 14, 14});
  // Each load takes two rows, one for each end of its member. The first names the load, the member
  // and node A with the values at A; the second has node B with the values at B.
  for (const objDistLoad *load : list) {
    const objMember *member = load->member;
    QStringList a{W::nameCell(load), W::referenceCell(member),
                  W::referenceCell(member ? member->nodeA : nullptr)};
    appendVector(a, load->computedLinearA, 0.001);
    // The torsion is the seventh cell, after three names and three force components; both rows
    // must come to seven.
    a << W::numericCell(load->computedTorsionA * 0.001);
    // False here and true on the second row: the flag falls on the end of the pair, not between
    // its halves.
    html += W::tableRow(a, false);
    // The column of the member tells the axes of the load in this row, as the member itself is
    // already named above.
    QStringList b{QString(), load->localAxes ? QStringLiteral("Local") : QStringLiteral("Global"),
                  W::referenceCell(member ? member->nodeB : nullptr)};
    appendVector(b, load->computedLinearB, 0.001);
    b << W::numericCell(load->computedTorsionB * 0.001);
    html += W::tableRow(b, true);
  }
  return html + W::tableClose();
}

QString reportTables::settlements(reportTableContext &context, abstractEntity *loadcase,
                                  const reportGroupFilter &groups) {
  const QList<objSettlement *> list =
      collect<objSettlement>(context, context.doc->settlementModel, loadcase, groups,
                             [](const objSettlement *l) { return l->node; });
  if (list.isEmpty())
    return QString();
  const QStringList headers =
      QStringList{QStringLiteral("Settlement"), QStringLiteral("Node")} +
      unitHeaders({QStringLiteral("Dx"), QStringLiteral("Dy"), QStringLiteral("Dz")},
                  QStringLiteral("mm")) +
      unitHeaders({QStringLiteral("Rx"), QStringLiteral("Ry"), QStringLiteral("Rz")},
                  QStringLiteral("mrad"));
  // The same eight columns as for the node loads, again totalling 100.
  QString html =
      W::tableOpen(titleFor("Settlements", loadcase), headers, {14, 14, 12, 12, 12, 12, 12, 12});
  for (int i = 0; i < list.size(); ++i) {
    const objSettlement *s = list.at(i);
    QStringList cells{W::nameCell(s), W::referenceCell(s->node)};
    // Metres to millimetres here and radians to milliradians below: an offset of 0.012 is printed
    // as 12 mm, a rotation of 0.002 as 2 mrad.
    appendVector(cells, s->computedOffset, 1000);
    appendVector(cells, s->computedRotation, 1000);
    // Each settlement is one row, so the flag comes from the row's index rather than from an end
    // of a pair.
    html += W::tableRow(cells, W::spacedRow(i));
  }
  return html + W::tableClose();
}
