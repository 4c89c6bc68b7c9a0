/*
 * Builds seven flat tables from one template: modelDrawing supplies columns, roles and forwarding,
 * and each concrete class adds little more than its constructor. modelTypeInfo tells the base the
 * type code and name of each object class. Reads and edits go from modelDrawing to the functions
 * in drawingCells, which know nothing of T. The style table is not a constructor argument and has
 * to be set afterwards, and relinking follows once a file has been read.
 */
#pragma once
// The tables of the drawing objects: one per class, each with the name, the
// definition (value shown, formula edited) and the style name.

#include "entities/entitytype.h"
#include "entities/objcircle.h"
#include "entities/objdimension.h"
#include "entities/objink.h"
#include "entities/objline.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "entities/objtext.h"
#include "models/modelbaseclass.h"
#include "models/modelroles.h"

#include <memory>

// A specialisation has to be declared before anything would instantiate the primary template for
// the same type, so these stand ahead of the model classes.
template <> struct modelTypeInfo<objPoint> {
  static int typeCode() { return entityType::typePoint; }
  static QString typeName() { return QStringLiteral("Point"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objPoint);
template <> struct modelTypeInfo<objLine> {
  static int typeCode() { return entityType::typeLine; }
  static QString typeName() { return QStringLiteral("Line"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objLine);
template <> struct modelTypeInfo<objCircle> {
  static int typeCode() { return entityType::typeCircle; }
  static QString typeName() { return QStringLiteral("Circle"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objCircle);
template <> struct modelTypeInfo<objPlane> {
  static int typeCode() { return entityType::typePlane; }
  static QString typeName() { return QStringLiteral("Plane"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objPlane);
template <> struct modelTypeInfo<objDimension> {
  static int typeCode() { return entityType::typeDimension; }
  static QString typeName() { return QStringLiteral("Dimension"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objDimension);
template <> struct modelTypeInfo<objInk> {
  static int typeCode() { return entityType::typeInk; }
  static QString typeName() { return QStringLiteral("Ink"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objInk);
template <> struct modelTypeInfo<objText> {
  static int typeCode() { return entityType::typeText; }
  static QString typeName() { return QStringLiteral("Text"); }
};
ORMO_MODEL_TEMPLATE_ELSEWHERE(objText);

// The cells every drawing table shares, whatever its class.
namespace drawingCells {
// Column 0, the name, has no case in the functions below and is left to the base. columnCount is
// what topColumnCount returns, so it must grow with any column added.
enum column_t { columnDefinition = 1, columnStyle = 2, columnCount = 3 };
// An object's construction as it stands, the exact value of its definition
// cell: a typed definition replaces the construction, and undo puts it back
// whole.
struct construction_t {
  // The order of the members matters: cellData fills them by position. Swapping the two texts
  // would still compile and would exchange plane and definition.
  std::vector<objectParametric::parameter_t> parameters;
  QString planeText;
  QString definition;
};
using constructionPointer = std::shared_ptr<const construction_t>;
// A null object gives an invalid value, as do roles and columns without a case.
QVariant cellData(const objectParametric *o, int column, int role);
// False when the edit is refused; styles are looked up by name in the model.
bool setCell(objectParametric *o, int column, int role, const QVariant &value,
             const modelBaseclass_statics *styles);
} // namespace drawingCells
// Lets a QVariant carry the pointer, as cellData and setCell need under the exact role. The macro
// has to stand outside the namespace. Copies of the variant share one constant snapshot.
Q_DECLARE_METATYPE(drawingCells::constructionPointer)

template <typename T> class modelDrawing : public modelBaseclass<containerPointer<T>, T> {
public:
  modelDrawing(undoRecorder *owner, QObject *parent)
      : modelBaseclass<containerPointer<T>, T>(owner, parent) {}

  // After a read: every object finds its parameters' entities again, in
  // row order.
  void relinkAllArguments(const objectParametric::entityLookup_t &find) {
    // The objects are used without a null test, so the container must hold no empty rows here.
    for (T *o : this->container.rows())
      o->relinkArguments(find);
  }
  // Each object is handed the whole map, from a merged entity to the one that took its place, so
  // one pass over the table serves any number of merges.
  void redirectAllParameters(const QHash<const abstractEntity *, abstractEntity *> &mergedInto) {
    for (T *o : this->container.rows())
      o->redirectParameters(mergedInto);
  }

  // Where the style column finds styles by name.
  void setStyleModel(const modelBaseclass_statics *styles) { styleModel = styles; }

  bool acceptsRole(int role, const QModelIndex &index, bool topLevel) const override {
    // Has to agree with drawingCells, where only the definition has an exact value. A style is
    // fully told by its name, so the ordinary text is enough to put it back.
    return role == roleExactValue && topLevel && index.column() == drawingCells::columnDefinition;
  }
  int topColumnCount() const override { return drawingCells::columnCount; }
  int childRowCount(const QModelIndex &) const override { return 0; }
  int childColumnCount(const QModelIndex &) const override { return 0; }
  QVariant cellData(const modelCell_t<T> &cell) const override {
    if (!cell.topLevel)
      return QVariant();
    return drawingCells::cellData(cell.entity, cell.column, cell.role);
  }
  // The ranges are left as they come, so no further cells are announced. The changed flag keeps
  // its default of true, so typing an equal text still counts as an edit.
  bool setCell(cellEdit_t<T> &edit, QList<cellRange_t> &) override {
    if (!edit.topLevel || !edit.value)
      return false;
    return drawingCells::setCell(edit.entity, edit.column, edit.role, *edit.value, styleModel);
  }

private:
  // Borrowed and not deleted here; the table must outlive this model or be replaced through
  // setStyleModel.
  const modelBaseclass_statics *styleModel = nullptr;
};

// Keeps other units from instantiating the template themselves; the one copy comes from the source
// file.
extern template class modelDrawing<objPoint>;
// Q_OBJECT sits in the concrete class because moc does not support class templates.
class modelPoint : public modelDrawing<objPoint> {
  Q_OBJECT
public:
  modelPoint(undoRecorder *owner, QObject *parent);
};

extern template class modelDrawing<objLine>;
class modelLine : public modelDrawing<objLine> {
  Q_OBJECT
public:
  modelLine(undoRecorder *owner, QObject *parent);
};

extern template class modelDrawing<objCircle>;
class modelCircle : public modelDrawing<objCircle> {
  Q_OBJECT
public:
  modelCircle(undoRecorder *owner, QObject *parent);
};

extern template class modelDrawing<objPlane>;
class modelPlane : public modelDrawing<objPlane> {
  Q_OBJECT
public:
  modelPlane(undoRecorder *owner, QObject *parent);
};

extern template class modelDrawing<objDimension>;
class modelDimension : public modelDrawing<objDimension> {
  Q_OBJECT
public:
  modelDimension(undoRecorder *owner, QObject *parent);
};

extern template class modelDrawing<objInk>;
class modelInk : public modelDrawing<objInk> {
  Q_OBJECT
public:
  modelInk(undoRecorder *owner, QObject *parent);
};

extern template class modelDrawing<objText>;
// Follows the same pattern as the other six. A further drawing class needs its modelTypeInfo, the
// extern declaration and the class here, and its constructor and instantiation in the source file.
class modelText : public modelDrawing<objText> {
  Q_OBJECT
public:
  modelText(undoRecorder *owner, QObject *parent);
};
