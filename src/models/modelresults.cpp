/*
 * Supplies the headers, display texts, sort keys and CSV fields of the result tables, and the
 * factory that picks a table class for a kind of result. A view's read arrives in
 * modelResultBase::cellData, which calls the table's text or key; the node tables inherit both
 * from modelNodeVectors and supply just header, component and, where the scaling differs, shown.
 * Stored values are never changed for display: amplification and unit factors are applied while a
 * cell is formatted. Sort keys are taken from the stored values without amplification.
 */
#include "models/modelresults.h"

#include "entities/abssectype.h"
#include "entities/groupresult.h"
#include "entities/numeric.h"
#include "entities/objmember.h"
#include "entities/objnode.h"

#include "models/sortingpair.h"

#include <cmath>
#include <limits>

namespace {
// The table is created without a QObject parent, so whoever asked for it has to see to its
// lifetime. Both displacement kinds share one class, and both footfall kinds share another that is
// told apart by its argument.
resultTable *makeModelTable(resultTable::kind_t kind) {
  switch (kind) {
  case resultTable::kindReaction:
    return new modelReaction;
  case resultTable::kindDisplacement:
  case resultTable::kindStepDisplacement:
    return new modelDisplacement;
  case resultTable::kindMemberForce:
    return new modelMemberForce;
  case resultTable::kindOscillation:
    return new modelOscillation;
  case resultTable::kindFlexure:
    return new modelFlexure;
  case resultTable::kindResponse:
    return new modelResponse;
  case resultTable::kindTransientFootfall:
    return new modelFootfallResponse(0);
  case resultTable::kindResonanceFootfall:
    return new modelFootfallResponse(1);
  case resultTable::kindStepAcceleration:
    return new modelAcceleration;
  case resultTable::kindStepVelocity:
    return new modelVelocity;
  }
  // Because the switch has no default, a compiler can warn about a kind added without a table;
  // null is left for a value outside the cases.
  return nullptr;
}
} // namespace

void installResultTables() {
  setResultTableFactory(&makeModelTable);
}

double resultAmplification(const abstractResultRow *row) {
  return row && row->resultCase ? row->resultCase->amplificationFactor() : 1.0;
}

QVariant signedKey(double v) {
  return std::isnan(v) ? -std::numeric_limits<double>::infinity() : v;
}

QVariant magnitudeKey(double v) {
  // The magnitude of a NaN is still NaN, so signedKey places it below zero, the smallest real
  // magnitude. Values of -0.2 and 0.2 tie.
  return signedKey(std::fabs(v));
}

namespace {
// A quantity without a unit (a ratio) has no unit line.
QString valueHeader(const QString &quantity, const QString &unit) {
  return unit.isEmpty() ? quantity : QStringLiteral("%1\n(%2)").arg(quantity, unit);
}

// Column 2 to 7 of a node table: x, y, z of the first vector, then of the second.
double pick(const vector3 &a, const vector3 &b, int column) {
  // The column must lie in 2 to 7, as nothing is checked here: column 3 reads a[1] and column 6
  // reads b[1].
  return column <= 4 ? a[column - 2] : b[column - 5];
}

const char *const axisNames[] = {"x", "y", "z"};

QString tripleHeader(const char *first, const char *second, int column, const QString &unitA,
                     const QString &unitB) {
  const bool isFirst = column <= 4;
  // The axis repeats every three columns: for displacements, column 6 belongs to the second vector
  // and (6 - 2) % 3 = 1 selects "y", which gives "Ry" over "(mrad)".
  const QString q = QStringLiteral("%1%2").arg(QLatin1String(isFirst ? first : second),
                                               QLatin1String(axisNames[(column - 2) % 3]));
  return valueHeader(q, isFirst ? unitA : unitB);
}
} // namespace

// ---------------------------------------------------------------- node tables

QString modelDisplacement::header(int column) const {
  // Column 0 does not reach this from headerData, which answers "Name" for it by itself.
  if (column == 1)
    return QStringLiteral("Node");
  return tripleHeader("D", "R", column, QStringLiteral("mm"), QStringLiteral("mrad"));
}
double modelDisplacement::component(const abstractDisplacement *row, int column) const {
  // This is the bare stored number; the inherited shown() multiplies it by 1000 to match the mm
  // and mrad of the header, and key() uses it unscaled.
  return pick(row->offset, row->rotation, column);
}

QString modelVelocity::header(int column) const {
  if (column == 1)
    return QStringLiteral("Node");
  return tripleHeader("V", "R", column, QStringLiteral("mm/s"), QStringLiteral("mrad/s"));
}
double modelVelocity::component(const abstractVelocity *row, int column) const {
  return pick(row->linear, row->rotation, column);
}

QString modelAcceleration::header(int column) const {
  if (column == 1)
    return QStringLiteral("Node");
  return tripleHeader("A", "R", column, QStringLiteral("mm/s^2"), QStringLiteral("mrad/s^2"));
}
double modelAcceleration::component(const abstractAcceleration *row, int column) const {
  return pick(row->linear, row->rotation, column);
}

QString modelReaction::header(int column) const {
  if (column == 1)
    return QStringLiteral("Node");
  return tripleHeader("F", "M", column, QStringLiteral("kN"), QStringLiteral("kNm"));
}
double modelReaction::shown(const abstractReaction *row, int column) const {
  // Replaces the inherited factor of 1000, since forces and moments shrink on display: 12500
  // stored, with an amplification of 1, shows as 12.5 kN.
  return amplification(row) * component(row, column) * 0.001;
}
double modelReaction::component(const abstractReaction *row, int column) const {
  return pick(row->force, row->moment, column);
}

QString modelOscillation::header(int column) const {
  if (column == 1)
    return QStringLiteral("Node");
  // Mode shapes are shown without a unit, so the header is the letter and axis alone: column 7
  // gives "Rz".
  return QStringLiteral("%1%2").arg(QLatin1String(column <= 4 ? "D" : "R"),
                                    QLatin1String(axisNames[(column - 2) % 3]));
}
double modelOscillation::shown(const abstractOscillation *row, int column) const {
  return component(row, column); // mode shapes are not amplified
}
double modelOscillation::component(const abstractOscillation *row, int column) const {
  return pick(row->offset, row->rotation, column);
}

QString modelFlexure::header(int) const {
  // The table has two columns and headerData answers the first, so the column number need not be
  // looked at; the same holds for the text and key below.
  return QStringLiteral("Member");
}
QVariant modelFlexure::text(const abstractFlexure *row, int) const {
  return subjectName(row);
}
QVariant modelFlexure::key(const abstractFlexure *row, int, bool) const {
  return subjectKey(row);
}

// ---------------------------------------------------------------- responses

namespace {
// Columns 3 to 26 of the response table, by column - 3.
const char *const responseQuantities[24] = {"Dx",  "Dy",  "Dz",  "Drx", "Dry", "Drz", "Vx",   "Vy",
                                            "Vz",  "Vrx", "Vry", "Vrz", "Ax",  "Ay",  "Az",   "Arx",
                                            "Ary", "Arz", "Ax",  "Ay",  "Az",  "Axz", "Axyz", ""};
// Runs parallel to responseQuantities, entry for entry; a quantity moved in one list must move in
// the other, and in the vector order of responseValue.
const char *const responseUnits[24] = {
    "mm",       "mm",       "mm",     "mrad",   "mrad",   "mrad",   "mm/s",   "mm/s",
    "mm/s",     "mrad/s",   "mrad/s", "mrad/s", "mm/s^2", "mm/s^2", "mm/s^2", "mrad/s^2",
    "mrad/s^2", "mrad/s^2", "x3.57",  "x5.00",  "x3.57",  "x3.57",  "",       ""};
// Metres and radians show in thousandths; perception ratios as they are.
double responseFactor(int i) {
  // The first 18 entries are the six components each of displacement, velocity and acceleration;
  // perception begins at entry 18, which is column 21.
  return i < 18 ? 1000.0 : 1.0;
}

// Six columns per vector: column 17 gives i = 14, so 14 / 6 = 2 selects the acceleration and 14 %
// 6 = 2 its third component. Callers must have checked that the column is 3 to 26, or the read
// runs past the array.
double responseValue(const abstractResponse *row, int column) {
  const int i = column - 3;
  const vector6 *v[4] = {&row->displacement, &row->velocity, &row->acceleration, &row->perception};
  return (*v[i / 6])[i % 6];
}
} // namespace

modelResponse::modelResponse(undoRecorder *owner, QObject *parent)
    : modelResultBase(owner, parent) {
  // Set in the constructor, before the table can take a row; the node vector tables keep the flags
  // they inherit.
  entityIndex.setFlags(resultIndex::flagSorted | resultIndex::flagUnique);
}

QString modelResponse::header(int column) const {
  if (column == 1)
    return QStringLiteral("Node");
  if (column == 2)
    return QStringLiteral("Time\n(secs)");
  if (column < 3 || column > 26)
    return QString();
  return valueHeader(QLatin1String(responseQuantities[column - 3]),
                     QLatin1String(responseUnits[column - 3]));
}

QVariant modelResponse::text(const abstractResponse *row, int column) const {
  if (column == 1)
    return subjectName(row);
  if (column == 2)
    return variantFromDouble(row->time, 3); // times are not amplified
  if (column < 3 || column > 26)
    return QVariant();
  // The amplification covers the perception columns too, where only the unit factor is 1. A
  // displacement of 0.0025 m at an amplification of 2 shows as 5 mm.
  return variantFromDouble(
      amplification(row) * responseValue(row, column) * responseFactor(column - 3), 3);
}

QVariant modelResponse::key(const abstractResponse *row, int column, bool) const {
  if (column == 1)
    return subjectKey(row);
  // Time sorts by its signed value, unlike the quantities below, which sort by size whatever their
  // direction.
  if (column == 2)
    return signedKey(row->time);
  if (column < 3 || column > 26)
    return QVariant();
  // The amplification and unit factor are left out: a positive factor shared by the rows would not
  // alter their order.
  return magnitudeKey(responseValue(row, column));
}

// ---------------------------------------------------------------- footfall responses

modelFootfallResponse::modelFootfallResponse(int kind, undoRecorder *owner, QObject *parent)
    : modelResultBase(owner, parent), responseKind(kind) {
  entityIndex.setFlags(resultIndex::flagSorted | resultIndex::flagUnique);
}

QString modelFootfallResponse::header(int column) const {
  // Only the headings of columns 5 and 6 depend on the kind.
  const bool velocity = responseKind == 0;
  switch (column) {
  case 1:
    return QStringLiteral("Node");
  case 2:
    return QStringLiteral("Perception");
  case 3:
    return QStringLiteral("Frequency\n(Hz)");
  case 4:
    return QStringLiteral("Critical\nnode");
  case 5:
    return velocity ? QStringLiteral("Peak velocity\n(mm/s)")
                    : QStringLiteral("Peak acceleration\n(mm/s^2)");
  case 6:
    return velocity ? QStringLiteral("RMS velocity\n(mm/s)")
                    : QStringLiteral("RMS acceleration\n(mm/s^2)");
  default:
    return QString();
  }
}

// Footfall responses are never amplified.
QVariant modelFootfallResponse::text(const abstractFootfallResponse *row, int column) const {
  switch (column) {
  case 1:
    return subjectName(row);
  case 2:
    return variantFromDouble(row->perception, 2);
  case 3:
    return variantFromDouble(row->criticalFrequency, 2);
  case 4:
    return variantFromEntityName(row->criticalNode);
  case 5:
    // One factor serves both kinds, because m/s to mm/s and m/s^2 to mm/s^2 are each a step of
    // 1000.
    return variantFromDouble(row->peak * 1000.0, 2);
  case 6:
    return variantFromDouble(row->rms * 1000.0, 2);
  default:
    return QVariant();
  }
}

QVariant modelFootfallResponse::key(const abstractFootfallResponse *row, int column, bool) const {
  switch (column) {
  case 1:
    return subjectKey(row);
  case 2:
    return magnitudeKey(row->perception);
  case 3:
    return signedKey(row->criticalFrequency);
  case 4: {
    const objNode *n = row->criticalNode;
    // A row without a critical node gets an empty key, so the column still compares strings with
    // strings.
    return n ? n->nameSortKey() : QString();
  }
  case 5:
    return magnitudeKey(row->peak);
  case 6:
    return magnitudeKey(row->rms);
  default:
    return QVariant();
  }
}

// ---------------------------------------------------------------- member forces

const double modelMemberForce::displayFactor[20] = {
    0.001, 0.001, 0.001, 0.001, 0.001, 0.001, 0.000001, 0.0,  0.001, 0.001,
    0.001, 0.001, 0.001, 0.001, 1000,  1000,  1000,     1000, 1000,  1000};

modelMemberForce::modelMemberForce(undoRecorder *owner, QObject *parent)
    : modelResultBase(owner, parent) {
  // From column 3 on, the keys are sortingPair values inside a QVariant, so their types are
  // registered before any key can be asked for.
  registerSortingPairTypes();
  entityIndex.setFlags(resultIndex::flagSorted | resultIndex::flagUnique);
}

QString modelMemberForce::header(int column) const {
  // The position in the list is the column number. A new column also needs a change in
  // topColumnCount, endValues, displayFactor, text and appendCsvRecord, which all count columns in
  // the same way.
  static const char *const headers[21] = {"Name",
                                          "Member",
                                          "Section\ntype",
                                          "Nodes\nA - B",
                                          "Fx\n(kN)",
                                          "Fy\n(kN)",
                                          "Fz\n(kN)",
                                          "Mx\n(kNm)",
                                          "My\n(kNm)",
                                          "Mz\n(kNm)",
                                          "Stress\n(N/mm^2)",
                                          "Tension /\nCompression",
                                          "Global Fx\n(kN)",
                                          "Global Fy\n(kN)",
                                          "Global Fz\n(kN)",
                                          "Global Mx\n(kNm)",
                                          "Global My\n(kNm)",
                                          "Global Mz\n(kNm)",
                                          "dx\n(mm)",
                                          "dy\n(mm)",
                                          "dz\n(mm)"};
  return column >= 0 && column < 21 ? QString::fromLatin1(headers[column]) : QString();
}

// The lists run from end A at the front to end B at the back, so a list with a single station
// gives the same value twice. Callers must not use the outputs after false: they may be unset or,
// for the global forces, NaN.
bool modelMemberForce::endValues(const abstractFEM *row, int column, double *a, double *b) {
  // Rows from a file may lack stations: nothing is read outside the lists.
  if (column >= 4 && column <= 9) {
    if (row->actions.empty())
      return false;
    *a = row->actions.front()[column - 4];
    *b = row->actions.back()[column - 4];
  } else if (column == 10) {
    if (row->stress.empty())
      return false;
    *a = row->stress.front();
    *b = row->stress.back();
  } else if (column == 11) {
    // Tension or compression is read from the first action, the same pair of values that column 4
    // shows as Fx.
    if (row->actions.empty())
      return false;
    *a = row->actions.front()[0];
    *b = row->actions.back()[0];
  } else if (column >= 12 && column <= 17) {
    // NaN: not computed (a member whose axes cannot be formed), blank.
    *a = row->globalEndForces[column - 12];
    *b = row->globalEndForces[column - 12 + 6];
    // The twelve global values are six for end A followed by six for end B, so column 14 reads
    // entries 2 and 8. One NaN is enough to blank both ends.
    if (std::isnan(*a) || std::isnan(*b))
      return false;
  } else if (column >= 18 && column <= 20) {
    if (row->deflections.empty())
      return false;
    *a = row->deflections.front()[column - 18];
    *b = row->deflections.back()[column - 18];
  } else {
    return false;
  }
  return true;
}

QVariant modelMemberForce::text(const abstractFEM *row, int column) const {
  // A row may have no member, so each use below tests the pointer and passes null on as the
  // entity.
  const objMember *m = row->member;
  switch (column) {
  case 1:
    return subjectName(row);
  case 2:
    return variantFromEntityName(m ? m->sectionType : nullptr);
  case 3:
    // End A stands above end B, the layout the numeric columns use as well.
    return QStringLiteral("%1\n%2").arg(variantFromEntityName(m ? m->nodeA : nullptr).toString(),
                                        variantFromEntityName(m ? m->nodeB : nullptr).toString());
  default:
    break;
  }
  double a = 0, b = 0;
  if (!endValues(row, column, &a, &b))
    return QString(QLatin1String(""));
  if (column == 11) {
    // Rounding comes first so that numerical noise gets no label: an axial force of 0.0004 rounds
    // to 0 and leaves the cell empty. Negative is tension, positive compression, judged at end A
    // and without the amplification.
    const double n = roundToPowerOfTen(a, -3);
    return n < 0 ? QStringLiteral("Tension") : n > 0 ? QStringLiteral("Compression") : QString();
  }
  // One string for both ends: every cell of the large tables comes here.
  const double g = amplification(row);
  // The factors start at column 4. The one for column 11 is 0 and not used, as that column has
  // returned above. For stress, 235000000 times 0.000001 shows as 235.000.
  const double f = displayFactor[column - 4];
  QString text;
  text.reserve(32);
  appendFixedDecimalText(text, g * a * f, 3);
  text += QLatin1Char('\n');
  appendFixedDecimalText(text, g * b * f, 3);
  return text;
}

// Writes the same content as text(), but straight into the buffers instead of through a string per
// cell. The two must be changed together, or the CSV will differ from the table on screen.
bool modelMemberForce::appendCsvRecord(int row, const std::vector<int> &columns, csvBuffer &first,
                                       csvBuffer &second) const {
  // The case's amplification once a row, not once a cell.
  const abstractFEM *const shown =
      unsigned(row) < unsigned(count()) ? container.at(unsigned(row)) : nullptr;
  // The unsigned comparison above also catches a negative row, which turns into a very large
  // number. The 1.0 is then never used, because appendCsvCells finds no row either and does not
  // call the cell writer.
  const double g = shown ? amplification(shown) : 1.0;
  return appendCsvCells(row, columns, first, second,
                        [g](const abstractFEM *r, int column, csvBuffer &one, csvBuffer &two) {
                          // The value returned for each cell tells whether it put text on the
                          // second line; the single-line columns return false.
                          const objMember *m = r->member;
                          switch (column) {
                          case 0:
                            return appendCsvCell(one, two, r->nameView());
                          // Names are simplified: a line each.
                          case 1:
                            appendCsvField(one, nameOf(r->subject()));
                            return false;
                          case 2:
                            appendCsvField(one, nameOf(m ? m->sectionType : nullptr));
                            return false;
                          case 3: {
                            // End A's node on the first line, end B's on the second.
                            appendCsvField(one, nameOf(m ? m->nodeA : nullptr));
                            const QStringView b = nameOf(m ? m->nodeB : nullptr);
                            appendCsvField(two, b);
                            // A second line is reported only when end B has a name to put there.
                            return !b.isEmpty();
                          }
                          default:
                            break;
                          }
                          double a = 0, b = 0;
                          if (!endValues(r, column, &a, &b))
                            return false;
                          if (column == 11) {
                            // The same rounding and signs as in text(), so both give the same
                            // label.
                            const double n = roundToPowerOfTen(a, -3);
                            // The lengths passed to put count the quotation marks: 7 letters and 2
                            // marks make 9, 11 and 2 make 13. They have to follow any change of
                            // the words.
                            if (n < 0)
                              one.put("\"Tension\"", 9);
                            else if (n > 0)
                              one.put("\"Compression\"", 13);
                            return false;
                          }
                          const double f = displayFactor[column - 4];
                          appendCsvNumber(one, g * a * f, 3);
                          appendCsvNumber(two, g * b * f, 3);
                          return true;
                        });
}

QVariant modelMemberForce::key(const abstractFEM *row, int column, bool ascending) const {
  // The direction travels inside the pair, which is why this key, unlike those of the other
  // tables, makes use of its ascending argument.
  const int flag = ascending ? 1 : 0;
  if (column == 1)
    return subjectKey(row);
  if (column == 2) {
    const absSecType *s = row->member ? row->member->sectionType : nullptr;
    return s ? s->nameSortKey() : QString();
  }
  if (column == 3) {
    const objMember *m = row->member;
    // A missing node, or a row without a member, gives an empty string, so a pair can always be
    // formed.
    auto keyOf = [](const objNode *n) { return n ? n->nameSortKey() : QString(); };
    return QVariant::fromValue(
        sortingPair<QString>(keyOf(m ? m->nodeA : nullptr), keyOf(m ? m->nodeB : nullptr), flag));
  }
  double a = 0, b = 0;
  // Column 11 comes here too: it sorts by the size of the axial force, not by the words shown, and
  // so in the same order as column 4.
  keyMagnitudes(row, column, &a, &b);
  return QVariant::fromValue(sortingPair<double>(a, b, flag));
}

void modelMemberForce::keyMagnitudes(const abstractFEM *row, int column, double *a, double *b) {
  // Rows without values take part in the sort as zeros. Otherwise each end is reduced on its own:
  // -7.2346 scales to 7234.6, is cut to 7234, goes up by one because 0.6 is at least 0.5, and
  // becomes 7.235.
  if (!endValues(row, column, a, b)) {
    *a = *b = 0.0;
    return;
  }
  *a = keyMagnitude(*a);
  *b = keyMagnitude(*b);
}

ORMO_MODEL_TEMPLATE_CODE(abstractDisplacement);
ORMO_MODEL_TEMPLATE_CODE(abstractAcceleration);
ORMO_MODEL_TEMPLATE_CODE(abstractVelocity);
ORMO_MODEL_TEMPLATE_CODE(abstractResponse);
ORMO_MODEL_TEMPLATE_CODE(abstractReaction);
ORMO_MODEL_TEMPLATE_CODE(abstractFEM);
ORMO_MODEL_TEMPLATE_CODE(abstractOscillation);
ORMO_MODEL_TEMPLATE_CODE(abstractFlexure);
ORMO_MODEL_TEMPLATE_CODE(abstractFootfallResponse);
// These instantiations answer the extern template declarations in the header, which keep other
// sources from generating the same code. A table class added there needs its lines here, or its
// members will be missing at link time.
template class modelResultBase<abstractDisplacement>;
template class modelNodeVectors<abstractDisplacement>;
template class modelResultBase<abstractAcceleration>;
template class modelNodeVectors<abstractAcceleration>;
template class modelResultBase<abstractVelocity>;
template class modelNodeVectors<abstractVelocity>;
template class modelResultBase<abstractReaction>;
template class modelNodeVectors<abstractReaction>;
template class modelResultBase<abstractOscillation>;
template class modelNodeVectors<abstractOscillation>;
template class modelResultBase<abstractFlexure>;
template class modelResultBase<abstractFEM>;
template class modelResultBase<abstractResponse>;
template class modelResultBase<abstractFootfallResponse>;

#include "moc_modelresults.cpp"
