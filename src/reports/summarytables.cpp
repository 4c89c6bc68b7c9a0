// Report tables that sum the model up: the statistics and the material list
// (numbers, lengths and masses per section type, by material).

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "reports/reporttablegenerators.h"
#include "reports/reporttables.h"

#include <QHash>
#include <QSet>

namespace {
using W = reportTableWriter;
} // namespace

// The counts come straight from the model's containers; only supports and member pins need a walk,
// as they are properties of nodes and members. The entity and group filter arguments are unnamed
// and unused, so the figures cover the whole document. Each table row is three groups of four
// cells joined together.
QString reportTables::statistics(reportTableContext &context, abstractEntity *,
                                 const reportGroupFilter &) {
  const document *doc = context.doc;
  // Sets of pointers give the number of distinct objDOF objects beside the number of uses. Five
  // supported nodes that share two such objects give a count of 5 followed by "of 2".
  QSet<const objDOF *> supports, pins;
  int supportCount = 0, pinCount = 0;
  for (const objNode *node : doc->nodeModel->container.rows())
    if (node->dof) {
      ++supportCount;
      supports.insert(node->dof);
    }
  // Both ends count separately: a member with dofA and dofB set adds two pins, but only one set
  // entry if both point to the same object.
  for (const objMember *member : doc->memberModel->container.rows())
    for (const objDOF *release : {member->dofA, member->dofB})
      if (release) {
        ++pinCount;
        pins.insert(release);
      }
  const auto number = [](int n) { return QString::number(n); };
  // Four empty cells, as many as group() returns, so a missing group keeps the later columns in
  // place.
  const QStringList none(4, QString());
  const auto group = [&number](const char *label, int value, const QString &third = QString()) {
    return QStringList{QLatin1String(label), number(value), third, QString()};
  };
  const int lofs = doc->lofModel->container.count();
  const int thermals = doc->thermalModel->container.count();

  QString html =
      W::tableOpen(QStringLiteral("Statistics"), QStringList(12, QStringLiteral("&nbsp;")),
                   {18, 6, 6, 3, 18, 6, 6, 3, 18, 6, 6, 3});
  // The title is free text and is escaped before it goes into the markup, so an ampersand or angle
  // bracket in it shows as typed.
  html += QStringLiteral("<tr><td class=\"dataSpace\" align=\"right\">Filename :</td><td "
                         "colspan=\"7\" class=\"dataSummary\" align=\"left\">%1</td><td></td></tr>")
              .arg(doc->fileTitle.toHtmlEscaped());
  // A zero count of lack of fits or thermal effects blanks its group, but the row is still
  // written, with twelve empty cells.
  const QStringList rows[5] = {
      group("Nodes :", doc->nodeModel->container.count()) +
          group("Members :", doc->memberModel->container.count()) +
          group("Node loads :", doc->nodeLoadModel->container.count()),
      // The space before "of" is part of the text: a reader of the HTML
      // without the preview's cell padding would join it to the count.
      group("Supports :", supportCount, QStringLiteral("|L|&nbsp;of %1").arg(supports.size())) +
          group("Member pins :", pinCount, QStringLiteral("|L|&nbsp;of %1").arg(pins.size())) +
          group("Distributed loads :", doc->distLoadModel->container.count()),
      none + group("Section types :", doc->sectionTypeModel->container.count()) +
          group("Settlements :", doc->settlementModel->container.count()),
      none + none + (lofs ? group("Lack of fits :", lofs) : none),
      none + none + (thermals ? group("Thermal effects :", thermals) : none)};
  for (const QStringList &cells : rows)
    html += W::tableRow(cells, true);
  return html + W::tableClose();
}

// Works in two passes: members are first summed per section type, then the types are written
// grouped by material. The result is an empty string, with no heading, when the filter is empty or
// no listed type has an admitted member.
QString reportTables::materialList(reportTableContext &context, abstractEntity *,
                                   const reportGroupFilter &groups) {
  if (groups.isEmpty())
    return QString();
  struct counted_t {
    int members = 0;
    double length = 0;
  };
  QHash<const absSecType *, counted_t> counted;
  for (const objMember *member : context.doc->memberModel->container.rows())
    if (member->sectionType && groups.admits(member->groups)) {
      // The first access creates a zeroed entry, so a type is in the hash only if some member
      // counted towards it.
      counted_t &c = counted[member->sectionType];
      ++c.members;
      c.length += member->length;
    }
  // The order comes from tableEntities(), because iterating the hash would give no dependable one.
  QList<const absSecType *> listed;
  for (abstractEntity *e : context.tableEntities(context.doc->sectionTypeModel, true, true))
    if (counted.contains(static_cast<absSecType *>(e)))
      listed.append(static_cast<absSecType *>(e));
  if (listed.isEmpty())
    return QString();

  QString html = W::tableOpen(QStringLiteral("Material list"),
                              {QStringLiteral("Section"), QStringLiteral("Serial size"),
                               QStringLiteral("Material"), QStringLiteral("Members"),
                               QStringLiteral("Mass (kg/m)"), QStringLiteral("Length (m)"),
                               QStringLiteral("Total (kg)"), QStringLiteral("&nbsp;")},
                              {14, 28, 16, 8, 10, 10, 10, 4});
  // Materials in the order they first appear among the listed types.
  QList<const absMaterial *> materials;
  for (const absSecType *t : listed)
    if (!materials.contains(t->material))
      materials.append(t->material);
  for (const absMaterial *material : materials) {
    // Total and row number restart for each material.
    double total = 0;
    int row = 0;
    for (const absSecType *t : listed) {
      if (t->material != material)
        continue;
      // Each listed type was found in the hash above, so this lookup inserts nothing.
      const counted_t &c = counted[t];
      const double mass = t->values[absSecType::valueMass];
      // Sums the raw products, not the formatted cells: 12.5 m at 20 kg/m adds 250 kg.
      total += c.length * mass;
      html += W::tableRow({W::nameCell(t), W::nameCell(t->section), W::nameCell(material),
                           QString::number(c.members), W::numericCell(mass, 10, 1),
                           W::numericCell(c.length, 10, 3), W::numericCell(c.length * mass, 10, 1),
                           QString()},
                          W::spacedRow(row++));
    }
    // Spanning six columns puts the sum under "Total (kg)", the seventh.
    html += QStringLiteral("<tr><td colspan=\"6\" class=\"dataSummary\" align=\"right\">Total "
                           "mass:</td><td class=\"dataSummary\" align=\"right\">%1</td></tr>")
                .arg(W::numericCell(total, 10, 1));
  }
  return html + W::tableClose();
}
