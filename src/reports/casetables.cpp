// Report tables of groups and cases: groups, loadcases and natural modes as
// side-by-side lists; swaycases, mass cases, footfalls and combinations as
// cards three to a row.

#include "document/document.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/groupswaycase.h"
#include "entities/numeric.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "reports/reporttablegenerators.h"
#include "reports/reporttables.h"

#include <algorithm>
#include <functional>

namespace {
using W = reportTableWriter;
// Already escaped, since it goes into the HTML as it stands: a bare <unknown> would be taken for a
// tag.
const QString unknownName = QStringLiteral("&lt;unknown&gt;");

// One row of k cells per entity; more than five entities stand in two
// halves beside each other, fewer in one half and a blank column.
QString sideBySide(const QString &title, const QStringList &block, const QList<int> &blockWidths,
                   int n, const std::function<QStringList(int)> &cellsOf) {
  // No entities, no table: the caller gets an empty string, without a title.
  if (n == 0)
    return QString();
  QStringList headers = W::twoHalfHeaders(block, n);
  QList<int> widths = blockWidths;
  // Exactly five entities still stand in one half. The widths are made to total 100 either way, so
  // a block must come to 48: for the groups 14 + 11 + 11 + 12 = 48, then 48 + 52 = 100 with the
  // blank column, or 48 + 4 + 48 = 100 with two halves and the gap between them.
  if (n <= 5) {
    headers << QString();
    widths << 52;
  } else {
    widths << 4;
    widths += blockWidths;
  }
  // Gives the single half one more, empty cell per row, to go with the blank header and the width
  // of 52 added above.
  const auto cells = [&](int i) {
    QStringList c = cellsOf(i);
    if (n <= 5)
      c << QString();
    return c;
  };
  return W::tableOpen(title, headers, widths) + W::twoHalfRows(n, int(block.size()), cells) +
         W::tableClose();
}

// Entities three to a row, each a column of lines under its name; a row of
// cards without any line is left out.
struct card_t {
  QString name;
  // Markup for one cell under the name, printed only when cards() is told to describe. The
  // footfalls park their property table here until it can be moved into the lines.
  QString description;
  QStringList lines;
};
// Builds one table of five columns: cards in the first, third and fifth, narrow gaps between them.
// Each three cards give a header row of names, a row of descriptions if `describe` is set, and
// then as many rows as the longest card has lines.
QString cards(const QString &title, const std::vector<card_t> &all, bool describe) {
  if (all.empty())
    return QString();
  // Three cards of 30 and two gaps of 5 make 100.
  const QList<int> widths{30, 5, 30, 5, 30};
  QString html = W::tableOpen(title, QStringList(5, QString()), widths);
  // Seven cards make rows starting at 0, 3 and 6; the last holds one card.
  for (std::size_t first = 0; first < all.size(); first += 3) {
    // A column without a card stays null, which spread() turns into an empty cell, so that a short
    // last row still has its five cells.
    const card_t *column[3] = {};
    int lineCount = 0;
    for (std::size_t c = 0; c < 3 && first + c < all.size(); ++c) {
      column[c] = &all[first + c];
      lineCount = std::max(lineCount, int(column[c]->lines.size()));
    }
    if (lineCount == 0)
      continue;
    // Makes the five cells of one table row from one text per card: text, gap, text, gap, text.
    const auto spread = [&column](const std::function<QString(const card_t &)> &textOf) {
      QStringList cells;
      for (int c = 0; c < 3; ++c) {
        if (c > 0)
          cells << QString();
        cells << (column[c] ? textOf(*column[c]) : QString());
      }
      return cells;
    };
    html += W::tableHeaderRows(spread([](const card_t &k) { return k.name; }), widths, true);
    if (describe)
      html += W::tableRow(spread([](const card_t &k) { return k.description; }), true);
    // value(i) gives an empty string past the end of a list, so shorter cards are filled up with
    // blank cells. With 1, 3 and 2 lines there are three rows, and only the third passes true to
    // tableRow.
    for (int i = 0; i < lineCount; ++i)
      html += W::tableRow(spread([i](const card_t &k) { return k.lines.value(i); }),
                          i == lineCount - 1);
  }
  return html + W::tableClose();
}

// One line per term, in the order of the list: the target's name, then " x" and the factor. An
// empty list gives no lines, which can make cards() drop the row.
QStringList termLines(const caseFactorList &terms) {
  QStringList lines;
  for (const caseFactor_t &term : terms.items())
    lines << QStringLiteral("%1 x%2").arg(term.target ? W::nameCell(term.target) : unknownName,
                                          W::numericCell(term.factor, 7, 2));
  return lines;
}

QString fixed2(double v) {
  return W::numericCell(v, 0, 2);
}

// One line of a property table, label to the right and value to the left of the middle. The value
// is inserted as it stands, so it must already be valid markup, as the cells and unknownName are.
QString propertyRow(const char *label, const QString &value) {
  return QStringLiteral("<tr><td class=\"dataNorm\" align=\"right\">%1</td><td class=\"dataNorm\" "
                        "align=\"left\">%2</td></tr>")
      .arg(QLatin1String(label), value);
}
} // namespace

// The loadcase and the group filter are left unnamed because they do not narrow this table, nor
// any other in this group of reports.
QString reportTables::groups(reportTableContext &context, abstractEntity *,
                             const reportGroupFilter &) {
  const QList<groupGroup *> list =
      reportTables::userEntities<groupGroup>(context, context.doc->groupModel);
  const QStringList usages = groupGroup::usageNames();
  return sideBySide(QStringLiteral("Groups"),
                    {QStringLiteral("Name"), QStringLiteral("Category"),
                     QStringLiteral("Nodal<br>quantity"), QStringLiteral("Member<br>quantity")},
                    {14, 11, 11, 12}, int(list.size()), [&](int i) {
                      const groupGroup *g = list.at(i);
                      // A comparison adds 1 or 0, so each member counts in one column at the most;
                      // members of other types count in neither.
                      int nodes = 0, members = 0;
                      for (const abstractEntity *e : g->members()) {
                        nodes += e->typeCode() == entityType::typeNode;
                        members += e->typeCode() == entityType::typeMember;
                      }
                      // Usages are numbered from 1 and the names from 0: usage 1 reads name 0. A
                      // usage outside the names, such as 0, gives an empty cell through value().
                      return QStringList{W::nameCell(g), usages.value(g->usage - 1),
                                         QString::number(nodes), QString::number(members)};
                    });
}

QString reportTables::loadcases(reportTableContext &context, abstractEntity *,
                                const reportGroupFilter &) {
  const QList<groupLoadcase *> list =
      reportTables::userEntities<groupLoadcase>(context, context.doc->loadcaseModel);
  return sideBySide(QStringLiteral("Loadcases"),
                    {QStringLiteral("Name"), QStringLiteral("Node load<br>quantity"),
                     QStringLiteral("Member load<br>quantity"),
                     QStringLiteral("Settlement<br>quantity")},
                    {14, 11, 11, 12}, int(list.size()), [&](int i) {
                      const groupLoadcase *lc = list.at(i);
                      // The quantities are the sizes of the loadcase's own lists, so a load that
                      // stands in two loadcases counts in both.
                      return QStringList{W::nameCell(lc), QString::number(lc->nodeLoads.size()),
                                         QString::number(lc->distLoads.size()),
                                         QString::number(lc->settlements.size())};
                    });
}

QString reportTables::naturalModes(reportTableContext &context, abstractEntity *,
                                   const reportGroupFilter &) {
  const QList<groupNaturalMode *> list =
      reportTables::userEntities<groupNaturalMode>(context, context.doc->naturalModeModel);
  return sideBySide(QStringLiteral("Natural Modes"),
                    {QStringLiteral("Name"), QStringLiteral("Mode"),
                     QStringLiteral("Self-weight<br>factor"), QStringLiteral("Mass case"),
                     QStringLiteral("Freq.<br>(Hz)")},
                    {12, 6, 12, 12, 6}, int(list.size()), [&](int i) {
                      const groupNaturalMode *m = list.at(i);
                      // A negligible frequency reads "n/a" rather than as a number near zero.
                      return QStringList{W::nameCell(m), QString::number(m->modeNumber),
                                         fixed2(m->selfWeightFactor), W::nameCell(m->masscase),
                                         isNegligible(m->frequency, -40) ? QStringLiteral("n/a")
                                                                         : fixed2(m->frequency)};
                    });
}

QString reportTables::swaycases(reportTableContext &context, abstractEntity *,
                                const reportGroupFilter &) {
  // The position in this array is the stored `interpret` value, so the order must not change.
  static const char *const interpretations[] = {
      "Using all forces (signed)", "Using all forces (magnitude)", "Using -ve forces only (signed)",
      "Using -ve forces only (magnitude)", "Using +ve forces only"};
  std::vector<card_t> all;
  for (const groupSwaycase *s :
       reportTables::userEntities<groupSwaycase>(context, context.doc->swaycaseModel)) {
    QStringList description;
    // Keeps the index inside the five texts; with another value the card simply has no such line.
    if (s->interpret >= 0 && s->interpret < 5)
      description << QLatin1String(interpretations[s->interpret]);
    const char force[] = {'x', 'y', 'z'};
    const char axis[] = {'X', 'Y', 'Z'};
    const int from[] = {s->fromX, s->fromY, s->fromZ};
    // from[f] names the sway axis that force component f is applied in, 1 to 3 for X to Z; other
    // values leave the component out. With fromX = 3 the card says "Fx applied in +Z".
    for (int f = 0; f < 3; ++f)
      if (from[f] >= 1 && from[f] <= 3)
        description << QStringLiteral("F%1 applied in +%2")
                           .arg(QString(QLatin1Char(force[f])),
                                QString(QLatin1Char(axis[from[f] - 1])));
    // The description becomes one cell with line breaks, so it takes a single table row however
    // many entries it has.
    all.push_back({W::nameCell(s), description.join(QStringLiteral("<br>")), termLines(s->terms)});
  }
  return cards(QStringLiteral("Swaycases"), all, true);
}

QString reportTables::masscases(reportTableContext &context, abstractEntity *,
                                const reportGroupFilter &) {
  std::vector<card_t> all;
  for (const groupMasscase *m :
       reportTables::userEntities<groupMasscase>(context, context.doc->masscaseModel))
    all.push_back({W::nameCell(m), QString(), termLines(m->terms)});
  // The cards carry no descriptions, so the row for them is switched off.
  return cards(QStringLiteral("Mass cases"), all, false);
}

QString reportTables::footfalls(reportTableContext &context, abstractEntity *,
                                const reportGroupFilter &) {
  // Indexed by footfallType; the cell is left empty for 3 and above.
  static const char *const types[] = {"Floor (SCI)", "Floor (Arup)", "Stairs"};
  const QList<groupFootfall *> list =
      reportTables::userEntities<groupFootfall>(context, context.doc->footfallModel);
  std::vector<card_t> all;
  for (const groupFootfall *f : list) {
    const double low = f->resultValues[0];
    const double high = f->resultValues[1];
    // The range is shown only if its low end is not negligible and its high end lies more than
    // 0.01 above it: 4 and 12 are shown, 4 and 4.005 give "n/a". Written as !(high > ...), the
    // test also sends a NaN to "n/a".
    const QString range =
        isNegligible(low, -40) || !(high > low + 0.01)
            ? QStringLiteral("n/a")
            : QStringLiteral("%1 ~ %2 Hz").arg(W::numericCell(low, 7, 2), fixed2(high));
    // The properties form a table of their own, nested in one cell of the card. A footfall without
    // a response group shows the unknown name, while one without a mass case shows "n/a".
    const QString table =
        QStringLiteral("<table>") +
        propertyRow("Type:",
                    f->footfallType < 3 ? QLatin1String(types[f->footfallType]) : QString()) +
        propertyRow(
            "Walking pace:",
            QStringLiteral("%1 ~ %2 Hz").arg(fixed2(f->lowFrequency), fixed2(f->highFrequency))) +
        propertyRow("Pace quantity:", QString::number(f->paceCount)) +
        propertyRow("Mode range:", range) +
        propertyRow("Response group:", f->nodesGroup ? W::nameCell(f->nodesGroup) : unknownName) +
        propertyRow("Masscase:", f->masscase ? W::nameCell(f->masscase) : QStringLiteral("n/a")) +
        propertyRow("Self-weight factor:", fixed2(f->selfWeightFactor)) +
        propertyRow("Damping:", fixed2(f->damping)) + QStringLiteral("</table>");
    // The table waits in `description` because it belongs below the terms, at a line known only
    // once the neighbouring cards are there.
    all.push_back({W::nameCell(f), table, termLines(f->terms)});
  }
  // Every card of a row of three is as long as its longest term list, then
  // a blank line and its properties.
  for (std::size_t first = 0; first < all.size(); first += 3) {
    // Cut into the same threes as in cards(), or the padding would be measured against the wrong
    // neighbours. With four cards the second round covers only card 3.
    const std::size_t end = std::min(all.size(), first + 3);
    int terms = 0;
    for (std::size_t c = first; c < end; ++c)
      terms = std::max(terms, int(all[c].lines.size()));
    for (std::size_t c = first; c < end; ++c) {
      while (all[c].lines.size() < terms)
        all[c].lines << QString();
      // These two lines are added even to a footfall without terms, so cards() finds lines in
      // every row and leaves none of them out.
      all[c].lines << QString() << all[c].description;
      all[c].description.clear();
    }
  }
  return cards(QStringLiteral("Footfalls"), all, false);
}

QString reportTables::combinations(reportTableContext &context, abstractEntity *,
                                   const reportGroupFilter &) {
  std::vector<card_t> all;
  for (const groupCombination *c :
       reportTables::userEntities<groupCombination>(context, context.doc->combinationModel)) {
    QStringList lines = termLines(c->terms);
    // Only a combination with a natural mode gets this block, parted from its terms by a blank
    // line. It stands in the lines rather than the description, so it follows the card's own terms
    // directly and can begin at a different height in each column.
    if (c->naturalMode)
      lines << QString() << QStringLiteral("<i>+ Dynamic amplification</i>")
            << QStringLiteral("Mode: %1").arg(W::nameCell(c->naturalMode))
            << QStringLiteral("Forcing Hz: %1").arg(W::numericCell(c->forcingFrequency, 7, 2))
            << QStringLiteral("Damping: %1").arg(W::numericCell(c->damping, 7, 2));
    // A combination with neither terms nor a natural mode has no lines; its name is still printed
    // if a card beside it has some.
    all.push_back({W::nameCell(c), QString(), lines});
  }
  return cards(QStringLiteral("Combinations"), all, false);
}
