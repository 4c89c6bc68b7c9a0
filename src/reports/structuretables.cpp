// Report tables of the structure: nodes, members, section types and DOFs.

#include "document/document.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/numeric.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/modeldof.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "reports/reporttablegenerators.h"
#include "reports/reporttables.h"

#include <algorithm>

namespace {
using W = reportTableWriter;

// The user's entities of a table in name order that lie in the groups.
template <typename T>
QList<T *> collect(reportTableContext &context, modelBaseclass_statics *model,
                   const reportGroupFilter &groups) {
  QList<T *> kept;
  // A filter without groups gives an empty list before the table is read, and the callers then
  // write no table.
  if (groups.isEmpty())
    return kept;
  // The cast is unchecked, so the model passed in has to hold entities of type T; nodes and
  // members each pair the two at their call.
  for (abstractEntity *e : context.tableEntities(model, true, true))
    if (groups.admits(static_cast<T *>(e)->groups))
      kept.append(static_cast<T *>(e));
  return kept;
}

QString axisCell(const memberAxis_t &axis) {
  switch (axis.mode) {
  case memberAxis_t::modeNode:
    // Only this mode needs a reference; a node axis whose node is missing is marked as undefined,
    // as an unknown mode is below.
    return axis.node ? QStringLiteral("node ") + W::nameCell(axis.node) : undefinedMarkup;
  case memberAxis_t::modeX:
  case memberAxis_t::modeY:
  case memberAxis_t::modeZ:
    return axis.toText();
  default:
    return undefinedMarkup;
  }
}

// A stored value times factor is the number printed beside unit. For E, 2.1e11 x 1e-9 = 210
// kN/mm2.
struct sectionProperty_t {
  const char *label;
  const char *unit;
  double factor;
  const char *description;
};
// The position is the index into the values of a section type, so the order is bound to that of
// absSecType and the last entry used is valueZyy.
const sectionProperty_t sectionProperties[] = {
    {"E", "kN/mm<sup>2</sup>", 1e-9, "Young's Modulus (elasticity)"},
    {"G", "kN/mm<sup>2</sup>", 1e-9, "Shear Modulus (rigidity)"},
    {"Density", "kg/m<sup>3</sup>", 1, "Density"},
    {"CTE", "x10<sup>-6</sup>/K", 1e6, "Coefficient of thermal expansivity"},
    {"Py", "N/mm<sup>2</sup>", 1e-6, "Yield stress"},
    {"Ixx", "cm<sup>4</sup>", 1e8, "Area moment of inertia (major axis)"},
    {"Iyy", "cm<sup>4</sup>", 1e8, "Area moment of inertia (minor axis)"},
    {"J", "cm<sup>4</sup>", 1e8, "Torsional constant"},
    {"Area", "cm<sup>2</sup>", 1e4, "Cross-sectional area"},
    {"Depth", "mm", 1000, "Cross-sectional depth (major axis)"},
    {"Width", "mm", 1000, "Cross-sectional width (minor axis)"},
    {"Zxx", "cm<sup>3</sup>", 1e6, "Elastic modulus (major axis)"},
    {"Zyy", "cm<sup>3</sup>", 1e6, "Elastic modulus (minor axis)"},
};
} // namespace

QString reportTables::nodes(reportTableContext &context, abstractEntity *,
                            const reportGroupFilter &groups) {
  const QList<objNode *> list = collect<objNode>(context, context.doc->nodeModel, groups);
  if (list.isEmpty())
    return QString();
  const int n = int(list.size());
  const QStringList block{QStringLiteral("Node"), QStringLiteral("X (m)"), QStringLiteral("Y (m)"),
                          QStringLiteral("Z (m)"), QStringLiteral("Support")};
  // The 5 repeats the default smallLimit of the two-half functions. Past it there are eleven
  // headers, block, gap and block, and the eleven widths add up to 47 + 5 + 48 = 100.
  const QList<int> widths =
      n <= 5 ? QList<int>{10, 9, 9, 9, 10} : QList<int>{10, 9, 9, 9, 10, 5, 10, 9, 9, 9, 11};
  QString html = W::tableOpen(QStringLiteral("Nodes"), W::twoHalfHeaders(block, n), widths);
  // The function gives five cells, as many as the block has headers. Capturing list by reference
  // is enough because the rows are built before the call returns.
  html += W::twoHalfRows(n, int(block.size()), [&list](int i) {
    const objNode *node = list.at(i);
    const vector3 p = node->position();
    return QStringList{W::nameCell(node), W::numericCell(p.x()), W::numericCell(p.y()),
                       W::numericCell(p.z()), W::nameCell(node->dof)};
  });
  return html + W::tableClose();
}

QString reportTables::members(reportTableContext &context, abstractEntity *,
                              const reportGroupFilter &groups) {
  const QList<objMember *> list = collect<objMember>(context, context.doc->memberModel, groups);
  if (list.isEmpty())
    return QString();
  const QStringList headers{QStringLiteral("Member"),          QStringLiteral("Node A"),
                            QStringLiteral("Node B"),          QStringLiteral("Axis"),
                            QStringLiteral("Section<br>type"), QStringLiteral("Release<br>@ A"),
                            QStringLiteral("Release<br>@ B"),  QStringLiteral("Length<br>(m)")};
  QString html = W::tableOpen(QStringLiteral("Members"), headers, {12, 12, 12, 15, 15, 12, 12, 10});
  for (int i = 0; i < list.size(); ++i) {
    const objMember *m = list.at(i);
    // Nodes and section type are marked as undefined when missing, while a missing release leaves
    // a blank cell.
    html += W::tableRow({W::nameCell(m), W::referenceCell(m->nodeA), W::referenceCell(m->nodeB),
                         axisCell(m->axis()), W::referenceCell(m->sectionType),
                         W::nameCell(m->dofA), W::nameCell(m->dofB), W::numericCell(m->length)},
                        W::spacedRow(i));
  }
  return html + W::tableClose();
}

QString reportTables::sectionTypes(reportTableContext &context, abstractEntity *,
                                   const reportGroupFilter &) {
  // The groups are not applied here, so the table lists the user's section types whatever filter
  // the caller sets.
  const QList<absSecType *> list =
      reportTables::userEntities<absSecType>(context, context.doc->sectionTypeModel);
  if (list.isEmpty())
    return QString();
  const QString custom = QStringLiteral("Custom");
  // The empty fourth header goes with the empty fourth cell of each row and fills the remaining 5
  // percent.
  QString html = W::tableOpen(QStringLiteral("Section Types"),
                              {QStringLiteral("Section"), QStringLiteral("Serial size"),
                               QStringLiteral("Material"), QString()},
                              {20, 50, 25, 5});
  for (int i = 0; i < list.size(); ++i) {
    const absSecType *t = list.at(i);
    html += W::tableRow({W::nameCell(t), t->section ? W::nameCell(t->section) : custom,
                         t->material ? W::nameCell(t->material) : custom, QString()},
                        W::spacedRow(i));
  }
  html += W::tableClose();

  // The properties side by side, k section types to a block.
  const int n = int(list.size());
  // At most five types share a block. With seven, k is 5: the first block shows 0 to 4, the second
  // 5 and 6 with three blank columns.
  const int k = std::min(n, 5);
  QList<int> widths{5};
  for (int j = 0; j < k; ++j)
    widths << 12;
  // The description takes what the types leave: 5 + 12k + 5 + 90 - 12k is 100 for each k, so k = 5
  // gives it 30.
  widths << 5 << 90 - 12 * k;
  // All headers are empty, so tableOpen writes no header row; each block writes its own from the
  // names of its types.
  html += W::tableOpen(QString(), QStringList(3 + k, QString()), widths);
  for (int first = 0; first < n; first += k) {
    QStringList names{QString()};
    for (int j = 0; j < k; ++j)
      names << (first + j < n ? QStringLiteral("<b>") + W::nameCell(list.at(first + j)) +
                                    QStringLiteral("</b>")
                              : QString());
    names << QString() << QString();
    html += W::tableHeaderRows(names, widths, true);
    // valueZyy is the last index, so the bound includes it. Its row alone is written spaced, which
    // marks the end of a block.
    for (int p = 0; p < absSecType::valueZyy + 1; ++p) {
      const sectionProperty_t &property = sectionProperties[p];
      QStringList cells{QLatin1String(property.label)};
      for (int j = 0; j < k; ++j)
        cells << (first + j < n
                      ? W::numericCell(list.at(first + j)->values[p] * property.factor, 10, 2)
                      : QString());
      cells << QString::fromUtf8(property.unit)
            << QStringLiteral("<small>") + QString::fromUtf8(property.description) +
                   QStringLiteral("</small>");
      html += W::tableRow(cells, p == absSecType::valueZyy);
    }
  }
  return html + W::tableClose();
}

QString reportTables::supports(reportTableContext &context, abstractEntity *,
                               const reportGroupFilter &) {
  const QList<objDOF *> list = reportTables::userEntities<objDOF>(context, context.doc->dofModel);
  if (list.isEmpty())
    return QString();
  QStringList headers{QStringLiteral("Name"), QStringLiteral("Restrained<br>directions")};
  for (const char *label : {"Kx", "Ky", "Kz"})
    headers << QStringLiteral("%1<br>(%2)").arg(QLatin1String(label), QStringLiteral("kN/m"));
  for (const char *label : {"Krx", "Kry", "Krz"})
    headers << QStringLiteral("%1<br>(%2)").arg(QLatin1String(label), QStringLiteral("kN/rad"));
  QString html = W::tableOpen(QStringLiteral("Supports, Releases, & Springs"), headers,
                              {20, 20, 10, 10, 10, 10, 10, 10});
  static const char *const letters[6] = {"X ", "Y ", "Z ", "Rx ", "Ry ", "Rz"};
  for (int i = 0; i < list.size(); ++i) {
    const objDOF *dof = list.at(i);
    QString directions = QStringLiteral("<tt>");
    // letters holds the directions in the index order of isRestrained and springRate: three
    // linear, then three rotational, as the spring headers run.
    for (int d = 0; d < 6; ++d) {
      const QLatin1String text(letters[d]);
      directions += dof->isRestrained(d) ? QString(text) : QString(text.size(), QLatin1Char(' '));
    }
    directions += QStringLiteral("</tt>");
    QStringList cells{W::nameCell(dof), directions};
    for (int d = 0; d < 6; ++d) {
      // The order of the tests matters. Without springs all six cells stay blank, restrained
      // directions too; with springs a restrained direction shows the infinity sign before its
      // rate is looked at, and only a rate that is not negligible is printed. A stored 250000
      // gives 250.0.
      if (!dof->hasSprings)
        cells << QString();
      else if (dof->isRestrained(d))
        cells << QString(QChar(0x221E));
      else if (isNegligible(dof->springRate(d), -40))
        cells << QString();
      else
        cells << W::numericCell(dof->springRate(d) * 0.001, 8, 1);
    }
    html += W::tableRow(cells, W::spacedRow(i));
  }
  return html + W::tableClose();
}
