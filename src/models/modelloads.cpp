/*
 * Converts load values between stored numbers and table cells, and supplies the column rules of
 * the five load tables. In each table codecOf tells which columns hold scaled numbers, storedValue
 * reads the raw number, and storeValue writes it, with an exact flag for putting a value back as
 * it was. The last two pick a component from the column alone, so the column has to be one of the
 * table's value columns. Distributed loads add a shape that ties both ends together: one edit may
 * overwrite several cells, and setCell gathers the overwritten values for Undo.
 */
#include "models/modelloads.h"

#include "models/storablevalues.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "expressions/absexpression.h"
#include "models/messagepresenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

// ---------------------------------------------------------------- shared cells

namespace loadCells {

QVariant show(double stored, const valueCodec_t &codec) {
  // The factor leads from the stored to the shown unit: a stored force of 12500 times 0.001 shows
  // as 12.5.
  return variantFromDouble(stored * codec.factor, codec.decimals);
}

namespace {
// Loads are kept to at most 10^-6 of their unit; a value whose rounding
// there would overflow is no value.
bool storable(double v) {
  // A double ends near 1.8e308, so sizes above about 1.8e302 are refused, and so are infinities
  // and NaN.
  return std::isfinite(v) && std::isfinite(v * 1e6);
}
} // namespace

bool read(const QVariant &value, const valueCodec_t &codec, double *stored) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number))
    return false;
  // Text is taken in the shown unit: "12.5" with factor 0.001 is stored as 12500. A plain number
  // is taken as already stored, unless the codec scales numbers too: 12.5 with factor 1000 is then
  // stored as 0.0125.
  const bool isText = value.typeId() == QMetaType::QString;
  const double factor = isText || codec.scaleNumbers ? codec.factor : 1.0;
  const double v = number / factor;
  // The limit is passed in terms of the entered number, since v * 1e6 equals number * (1e6 /
  // factor). On any refusal the target keeps its old value.
  if (!storableOrTold(storable(v), number, largestTyped(1e6 / factor)))
    return false;
  *stored = v;
  return true;
}

// Reads a raw stored value: no factor is applied, whatever the type, and a refusal is a plain
// false without storableOrTold.
bool readExact(const QVariant &value, double *stored) {
  bool ok = false;
  const double v = value.toDouble(&ok);
  if (!ok || !storable(v))
    return false;
  *stored = v;
  return true;
}

QVariant showPosition(double position) {
  // The sign tells the two kinds of position apart. Zero and above is a distance, below zero is a
  // fraction of the whole: -0.25 shows as 25 percent.
  if (position >= 0)
    return variantFromDouble(position, 3);
  return QStringLiteral("%1 %").arg(fixedDecimalText(position * -100.0, 1));
}

bool readPosition(const QVariant &value, double *stored) {
  if (value.typeId() == QMetaType::Double) {
    // A number handed over by program code: no text to look at.
    const double v = value.toDouble();
    if (!storable(v))
      return false;
    *stored = v;
    return true;
  }
  QString text = value.toString().trimmed();
  // A percentage is stored as a negative fraction, the form showPosition expects: "25 %" becomes
  // -0.25. It is held between 0 and 100, so "150 %" gives -1 and "-5 %" gives 0.
  if (text.endsWith(QLatin1Char('%'))) {
    text.chop(1);
    bool ok = false;
    const double p = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(p))
      return false;
    // Plus zero: no fraction at all is the distance 0, not "-0.000".
    *stored = -std::min(std::max(p / 100.0, 0.0), 1.0) + 0.0;
    return true;
  }
  bool ok = false;
  const double v = value.toDouble(&ok);
  // The tests run in this order so that text which is no number is refused before the size limit
  // comes up. The limit has no factor, as distances are entered in their stored unit.
  if (!ok || !std::isfinite(v) || !storableOrTold(storable(v), v, largestTyped(1e6)))
    return false;
  *stored = v;
  return true;
}

QVariant expressionCell(const object *load, int role) {
  if (!load->expression())
    return QString(QLatin1String(""));
  // The display role gets the expression's value text, any other role the expression text itself.
  // A load without an expression gives an empty string for both.
  return role == Qt::DisplayRole ? load->expression()->valueText() : load->expressionText();
}

// From here on come pairs of overloads, one for loads on nodes and one for loads on members. Code
// written for any load calls the same name, and the load's base class picks the right one.
abstractEntity *reference(const nodeLoadBase *load) {
  return load->node;
}
abstractEntity *reference(const memberLoadBase *load) {
  return load->member;
}
// The argument only selects the overload and is not read, so the type can be asked for without a
// real load.
int referenceType(const nodeLoadBase *) {
  return entityType::typeNode;
}
int referenceType(const memberLoadBase *) {
  return entityType::typeMember;
}
QString referenceKind(const nodeLoadBase *) {
  return QStringLiteral("node");
}
QString referenceKind(const memberLoadBase *) {
  return QStringLiteral("member");
}
// The cast is not checked at run time: the caller must pass a node, or null. referenceType names
// the type to test for beforehand.
void setReference(nodeLoadBase *load, abstractEntity *target) {
  load->setNode(static_cast<objNode *>(target));
}
void setReference(memberLoadBase *load, abstractEntity *target) {
  load->setMember(static_cast<objMember *>(target));
}

bool isSortable(const loadcaseSet_t &loadcases) {
  // One loadcase that is not sortable is enough to say no. A load in no loadcase at all counts as
  // sortable.
  for (const groupLoadcase *lc : loadcases)
    if (!lc->sortable)
      return false;
  return true;
}

// Returns a permutation: entry i is the old index of the load that belongs at place i. References
// named B, none and A give 1, 2, 0.
std::vector<int> orderByReference(const std::vector<const abstractEntity *> &references) {
  // A load without reference has no key to compare: it goes first, so that
  // the order stays total.
  struct key_t {
    bool hasReference;
    QString key;
  };
  // The keys are built once, ahead of the sort, instead of at each comparison.
  std::vector<key_t> keys;
  keys.reserve(references.size());
  for (const abstractEntity *r : references)
    keys.push_back(key_t{r != nullptr, r ? r->nameSortKey() : QString()});
  std::vector<int> order(references.size());
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps loads on the same node or member in their former order.
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
    const key_t &ka = keys[std::size_t(a)];
    const key_t &kb = keys[std::size_t(b)];
    // Decided before the keys are looked at: a missing reference also has an empty key and could
    // not be told from a reference whose key is empty.
    if (ka.hasReference != kb.hasReference)
      return !ka.hasReference;
    return ka.key < kb.key;
  });
  return order;
}

} // namespace loadCells

void sortAllByName(modelBaseclass_statics *table) {
  if (!table)
    return;
  // Held until the function returns, so it spans the whole sort. It comes after the null test, as
  // without a table there is nothing to wait for.
  waitCursorScope wait;
  table->sortAll(0);
}

namespace {
using loadCells::valueCodec_t;

// Forces and moments in kN and kNm; settlements in mm and mrad.
const valueCodec_t kilo{0.001, 3, false};
// A stored 0.0125 shows as 12.5. Typed text is divided by 1000 again, while plain numbers are
// taken as stored.
const valueCodec_t milli{1000.0, 3, false};
// Temperatures unscaled.
const valueCodec_t degrees{1.0, 1, false};
// The lack-of-fit table reads every number in its display unit.
const valueCodec_t lofMillimetres{1000.0, 1, true};
// A stored 0.25 shows as 25, and an entered 25 becomes 0.25 whether it comes as text or as a
// number.
const valueCodec_t lofPercent{100.0, 1, true};

void storeComponent(vector3 &target, int component, double value) {
  target[component] = value;
}
} // namespace

// ---------------------------------------------------------------- node loads

modelNodeLoad::modelNodeLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModel(owner, parent, 9, columnExpression) {
  setLoadcaseModel(loadcases);
}

const valueCodec_t *modelNodeLoad::codecOf(int column) const {
  // Null says that the column holds no force or moment.
  return column >= columnForceX && column <= columnMomentZ ? &kilo : nullptr;
}

double modelNodeLoad::storedValue(const objNodeLoad *load, int column) const {
  // The six value columns are adjacent, three forces and then three moments: columnForceX + 4
  // reads moment component 1.
  return column < columnForceX + 3 ? load->linear()[column - columnForceX]
                                   : load->moment()[column - columnForceX - 3];
}

void modelNodeLoad::storeValue(objNodeLoad *load, int column, double value, bool exact, int,
                               QList<cellRange_t> &) {
  const bool force = column < columnForceX + 3;
  const int component = force ? column - columnForceX : column - columnForceX - 3;
  // The setters take a whole vector, so the present one is copied and a single component replaced;
  // the other two go back with it.
  vector3 v = force ? load->linear() : load->moment();
  storeComponent(v, component, value);
  // Exact values go through setters of their own, so that a value put back is not treated like a
  // typed one.
  if (exact) {
    if (force)
      load->setLinearExact(v);
    else
      load->setMomentExact(v);
  } else if (force) {
    load->setLinear(v);
  } else {
    load->setMoment(v);
  }
}

// ---------------------------------------------------------------- settlements

modelSettlement::modelSettlement(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModel(owner, parent, 9, columnExpression) {
  setLoadcaseModel(loadcases);
}

const valueCodec_t *modelSettlement::codecOf(int column) const {
  return column >= columnOffsetX && column <= columnRotationZ ? &milli : nullptr;
}

double modelSettlement::storedValue(const objSettlement *load, int column) const {
  // Split like the node loads: columnOffsetX + 5 reads rotation component 2.
  return column < columnOffsetX + 3 ? load->offset[column - columnOffsetX]
                                    : load->rotation[column - columnOffsetX - 3];
}

void modelSettlement::storeValue(objSettlement *load, int column, double value, bool exact, int,
                                 QList<cellRange_t> &) {
  const bool offset = column < columnOffsetX + 3;
  const int component = offset ? column - columnOffsetX : column - columnOffsetX - 3;
  vector3 v = offset ? load->offset : load->rotation;
  storeComponent(v, component, value);
  // An exact value is written straight into the field, past the setters, and so update has to be
  // called here.
  if (exact) {
    (offset ? load->offset : load->rotation) = v;
    load->update();
  } else if (offset) {
    load->setOffset(v);
  } else {
    load->setRotation(v);
  }
}

// ---------------------------------------------------------------- lacks of fit

modelLOF::modelLOF(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModel(owner, parent, 5, columnExpression) {
  setLoadcaseModel(loadcases);
}

const valueCodec_t *modelLOF::codecOf(int column) const {
  if (column == columnDelta)
    return &lofMillimetres;
  if (column == columnFraction)
    return &lofPercent;
  return nullptr;
}

double modelLOF::storedValue(const objLOF *load, int column) const {
  // Any column other than columnDelta reads the fraction, so the column must be one that codecOf
  // accepts.
  return column == columnDelta ? load->delta : load->fraction;
}

void modelLOF::storeValue(objLOF *load, int column, double value, bool exact, int,
                          QList<cellRange_t> &) {
  // The exact path skips setDelta and setFraction and therefore calls update itself.
  if (exact) {
    (column == columnDelta ? load->delta : load->fraction) = value;
    load->update();
  } else if (column == columnDelta) {
    load->setDelta(value);
  } else {
    load->setFraction(value);
  }
}

// ---------------------------------------------------------------- thermal effects

modelThermal::modelThermal(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModel(owner, parent, 7, columnExpression) {
  setLoadcaseModel(loadcases);
}

const valueCodec_t *modelThermal::codecOf(int column) const {
  return column >= columnTa && column <= columnDtminor ? &degrees : nullptr;
}

double modelThermal::storedValue(const objThermal *load, int column) const {
  // The order must match the columns: columnTa + 2 reads dtmajor. The index is not checked, and a
  // column outside the four would read past the array.
  const double values[] = {load->ta, load->tb, load->dtmajor, load->dtminor};
  return values[column - columnTa];
}

void modelThermal::storeValue(objThermal *load, int column, double value, bool exact, int,
                              QList<cellRange_t> &) {
  if (exact) {
    // The same order as in storedValue and in the switch below; a new or moved column has to be
    // changed in all three.
    double *fields[] = {&load->ta, &load->tb, &load->dtmajor, &load->dtminor};
    *fields[column - columnTa] = value;
    load->update();
    return;
  }
  switch (column - columnTa) {
  case 0:
    load->setTa(value);
    break;
  case 1:
    load->setTb(value);
    break;
  case 2:
    load->setDtmajor(value);
    break;
  default:
    load->setDtminor(value);
    break;
  }
}

// ---------------------------------------------------------------- distributed loads

modelDistLoad::modelDistLoad(undoRecorder *owner, QObject *parent, modelLoadcase *loadcases)
    : loadModel(owner, parent, 15, columnExpression) {
  setLoadcaseModel(loadcases);
}

QVariant modelDistLoad::blankCellData(const modelCell_t<objDistLoad> &cell) const {
  // The blank row shows these two texts in place of empty cells. Other columns, other roles and
  // child cells are left to loadModel.
  if (cell.topLevel && (cell.role == Qt::DisplayRole || cell.role == Qt::EditRole)) {
    if (cell.column == columnAxes)
      return QStringLiteral("Global");
    if (cell.column == columnShape)
      return objDistLoad::shapeNames().value(shapeTrapezoidal);
  }
  return loadModel::blankCellData(cell);
}

const valueCodec_t *modelDistLoad::codecOf(int column) const {
  return column >= columnLoadA && column <= columnTorsionB ? &kilo : nullptr;
}

double modelDistLoad::storedValue(const objDistLoad *load, int column) const {
  // The value columns run through the three components at end A, the three at end B, then the
  // torsion at A and at B. The comparisons depend on that order.
  if (column < columnLoadB)
    return load->linearA[column - columnLoadA];
  if (column < columnTorsionA)
    return load->linearB[column - columnLoadB];
  return column == columnTorsionA ? load->torsionA : load->torsionB;
}

bool modelDistLoad::hasExactValue(int column) const {
  // These are the columns whose raw number can be recorded and put back. The axes column is not
  // among them.
  return codecOf(column) || column == columnShape || column == columnFrom || column == columnTo;
}

QVariant modelDistLoad::exactValue(const objDistLoad *load, int column) const {
  // The entered span end, not the effective one the cell shows.
  if (column == columnFrom)
    return load->from;
  if (column == columnTo)
    return load->to;
  if (column == columnShape)
    return load->shape;
  // Reached for the load and torsion columns; setCell asks hasExactValue before it calls this
  // method.
  return storedValue(load, column);
}

bool modelDistLoad::setCell(cellEdit_t<objDistLoad> &edit, QList<cellRange_t> &refresh) {
  if (!edit.topLevel)
    return loadModel::setCell(edit, refresh);
  objDistLoad *load = edit.entity;
  if (edit.role == roleExactValue) {
    // A single value is an ordinary put-back and goes to loadModel; a list is one that was put
    // together at the end of this method.
    if (edit.value->typeId() != QMetaType::QVariantList)
      return loadModel::setCell(edit, refresh);
    // The put-back of an edit that overwrote further cells: the edited
    // cell's value, then column and value of each other cell.
    const QVariantList values = edit.value->toList();
    double v = 0;
    // The edited value plus pairs makes an odd length, 5 entries for two further cells. All of
    // this is tested before the first write, so a refused list changes nothing.
    if (values.size() % 2 != 1 || !hasExactValue(edit.column) ||
        !loadCells::readExact(values.front(), &v))
      return false;
    storeValue(load, edit.column, v, true, edit.row, refresh);
    // Each pair is a column and its raw value. A pair with a column outside the load values, or
    // with an unreadable number, is skipped and the rest still go in.
    for (qsizetype i = 1; i + 1 < values.size(); i += 2) {
      const int column = values.at(i).toInt();
      if (column >= columnLoadA && column <= columnTorsionB &&
          loadCells::readExact(values.at(i + 1), &v))
        storeValue(load, column, v, true, edit.row, refresh);
    }
    // Any cell from the shape to the last torsion may have changed, so the whole stretch is
    // refreshed.
    refreshColumns(refresh, edit.row, columnShape, columnTorsionB);
    return true;
  }
  // A typed value or shape may change the other end too (the shape ties
  // them; a vector is rounded whole): Undo is handed every value it
  // overwrites.
  constexpr int values = columnTorsionB - columnLoadA + 1;
  double before[values];
  // Every load value is noted before the edit, since afterwards there is no telling what the shape
  // overwrote.
  for (int column = columnLoadA; column <= columnTorsionB; ++column)
    before[column - columnLoadA] = storedValue(load, column);
  // Also taken before the edit, while the cell still has its old value. For a column without an
  // exact value it stays invalid, and no list is handed over below.
  const QVariant edited = hasExactValue(edit.column) ? exactValue(load, edit.column) : QVariant();
  if (!loadModel::setCell(edit, refresh))
    return false;
  QVariantList undo;
  for (int column = columnLoadA; column <= columnTorsionB; ++column) {
    const double was = before[column - columnLoadA];
    const double now = storedValue(load, column);
    // Compared bit by bit, so 0.0 and -0.0 count as different while an unchanged NaN does not. The
    // edited column is left out, as its old value leads the list.
    if (column == edit.column || std::memcmp(&was, &now, sizeof was) == 0)
      continue;
    if (undo.isEmpty())
      undo.append(edited);
    undo.append(column);
    undo.append(was);
  }
  // With UDL and 3000 at both ends, an edit to 5000 at end A also changes end B, and the list
  // reads 3000, column of B, 3000. If no other cell changed, undoValue is left as loadModel set
  // it.
  if (!undo.isEmpty() && edited.isValid())
    edit.undoValue = undo;
  return true;
}

void modelDistLoad::storeValue(objDistLoad *load, int column, double value, bool exact, int row,
                               QList<cellRange_t> &refresh) {
  // A span end is written as given, exact or not: distances stay positive and percentages arrive
  // as negative fractions from readPosition. It has no tie to the shape, so nothing more is
  // refreshed.
  if (column == columnFrom || column == columnTo) {
    (column == columnFrom ? load->from : load->to) = value;
    load->update();
    return;
  }
  // An exact shape is clamped to the known shapes, so a number beyond them becomes the nearest
  // one.
  if (exact) {
    // Put back as it was, this cell alone: an edit records every value it
    // overwrites (as a file may store an end apart from what the shape
    // takes), so Undo puts each back on its own.
    if (column == columnShape)
      load->shape = std::clamp(int(value), int(shapeTrapezoidal), int(shapeTriangleB));
    else if (column < columnLoadB)
      load->linearA[column - columnLoadA] = value;
    else if (column < columnTorsionA)
      load->linearB[column - columnLoadB] = value;
    else
      (column == columnTorsionA ? load->torsionA : load->torsionB) = value;
    load->update();
    return;
  }
  // The shape ties the ends together: whatever is stored at one end, the
  // other end follows as the shape says.
  const int shape = load->shape;
  if (column < columnLoadB) {
    vector3 a = load->linearA;
    // A triangle at B has no load at end A, so whatever is entered there is stored as 0.
    a[column - columnLoadA] = shape == shapeTriangleB ? 0.0 : value;
    load->setLinearA(a);
    if (shape == shapeUDL || shape == shapeTriangleA) {
      // End B is copied from the stored vector, not from the local one, so both ends are equal
      // even if the setter changed the value. For a triangle at A it becomes zero.
      load->setLinearB(shape == shapeUDL ? load->linearA : vector3());
      refreshColumns(refresh, row, columnLoadB, columnLoadB + 2);
    }
  } else if (column < columnTorsionA) {
    const int component = column - columnLoadB;
    vector3 b = load->linearB;
    // With UDL end A leads: a value entered at end B is dropped and the component of A is stored
    // instead. With a triangle at A, end B stays 0.
    b[component] = shape == shapeTriangleA ? 0.0
                   : shape == shapeUDL     ? load->linearA[component]
                                           : value;
    load->setLinearB(b);
    // This shape keeps end A at zero, so the whole vector there is cleared and its three cells are
    // refreshed.
    if (shape == shapeTriangleB) {
      load->setLinearA(vector3());
      refreshColumns(refresh, row, columnLoadA, columnLoadA + 2);
    }
  } else if (column == columnTorsionA) {
    // Torsion follows the same rules with one number per end. A triangle at A with 4000 entered
    // here stores 4000 at A and 0 at B.
    load->setTorsionA(shape == shapeTriangleB ? 0.0 : value);
    if (shape == shapeUDL || shape == shapeTriangleA) {
      load->setTorsionB(shape == shapeUDL ? load->torsionA : 0.0);
      refreshColumns(refresh, row, columnTorsionB, columnTorsionB);
    }
  } else {
    // As with the forces, UDL takes the torsion of end A in place of the entered value, and a
    // triangle at A gives 0.
    load->setTorsionB(shape == shapeTriangleA ? 0.0 : shape == shapeUDL ? load->torsionA : value);
    if (shape == shapeTriangleB) {
      load->setTorsionA(0.0);
      refreshColumns(refresh, row, columnTorsionA, columnTorsionA);
    }
  }
}

QVariant modelDistLoad::kindCellData(const objDistLoad *load, int column) const {
  switch (column) {
  case columnAxes:
    return load->localAxes ? QStringLiteral("Local") : QStringLiteral("Global");
  case columnShape:
    // A shape number without a name shows an empty text.
    return objDistLoad::shapeNames().value(load->shape, QString(QLatin1String("")));
  case columnFrom:
    // The cell shows the computed span end, which may differ from the entered one; exactValue
    // hands Undo the entered one.
    return loadCells::showPosition(load->computedFrom);
  case columnTo:
    return loadCells::showPosition(load->computedTo);
  default:
    return QVariant();
  }
}

bool modelDistLoad::setKindCell(cellEdit_t<objDistLoad> &edit, QList<cellRange_t> &refresh) {
  objDistLoad *load = edit.entity;
  switch (edit.column) {
  case columnAxes:
    // A bool is taken as it stands. Of texts, exactly "Local" means local axes and any other one
    // means global.
    load->localAxes = edit.value->typeId() == QMetaType::Bool
                          ? edit.value->toBool()
                          : edit.value->toString() == QLatin1String("Local");
    load->update();
    return true;
  case columnShape: {
    // A text that is no shape name falls back to the first shape in the list.
    const int shape =
        std::max(0, stringListIndexOf(objDistLoad::shapeNames(), edit.value->toString()));
    load->shape = shape;
    // The linear loads are made to fit the new shape at once: UDL copies end A to end B, and a
    // triangle clears its empty end. A trapezoid leaves both ends alone and so needs no refresh.
    if (shape == shapeUDL)
      load->setLinearB(load->linearA);
    else if (shape == shapeTriangleA)
      load->setLinearB(vector3());
    else if (shape == shapeTriangleB)
      load->setLinearA(vector3());
    load->update();
    if (shape != shapeTrapezoidal)
      refreshColumns(refresh, edit.row, columnLoadA, columnLoadB + 2);
    return true;
  }
  case columnFrom:
  case columnTo: {
    double v = 0;
    // The position is read into a local first, so text that cannot be read leaves the load as it
    // was.
    if (!loadCells::readPosition(*edit.value, &v))
      return false;
    storeValue(load, edit.column, v, false, edit.row, refresh);
    return true;
  }
  default:
    return false;
  }
}

ORMO_MODEL_TEMPLATE_CODE(objNodeLoad);
ORMO_MODEL_TEMPLATE_CODE(objDistLoad);
ORMO_MODEL_TEMPLATE_CODE(objSettlement);
ORMO_MODEL_TEMPLATE_CODE(objLOF);
ORMO_MODEL_TEMPLATE_CODE(objThermal);
// These explicit instantiations make the compiler produce the members of loadModel for each load
// type here. A further load type needs its own line.
template class loadModel<objNodeLoad>;
template class loadModel<objDistLoad>;
template class loadModel<objSettlement>;
template class loadModel<objLOF>;
template class loadModel<objThermal>;

#include "moc_modelloads.cpp"
