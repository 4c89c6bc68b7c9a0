/*
 * Presents section types as rows whose values can be typed, generated, or copied from a referenced
 * material or library section, and checks edits before they reach the entity. cellData and setCell
 * mirror each other: the ordinary roles carry names and display units, while roleExactValue
 * carries SI numbers, or for the kind, section and material columns a list holding what such an
 * edit overwrites. Those lists are read back by position, so the order in which cellData builds
 * them must match setCell and restoreSection. setCell handles numbers first, then exact lists,
 * then text, and returns false for a refused edit.
 */
#include "models/modelsectiontype.h"

#include "models/storablevalues.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "models/modelreference.h"

#include <cmath>

namespace {
using gen = absSecType::generator_t;

QVariantList exactParameters(const absSecType *t) {
  QVariantList list;
  for (double p : t->generator.params)
    list.append(p);
  return list;
}

// The caller passes the position of the first parameter: 2 in a kind list, 4 + valueCount in a
// section list. Both callers check the list size beforehand, because value() answers an invalid
// QVariant past the end, which would silently become 0.
void restoreParameters(absSecType *t, const QVariantList &list, int first) {
  for (int i = 0; i < gen::paramCount; ++i)
    t->generator.params[i] = list.value(first + i).toDouble();
}
} // namespace

modelSectionType::modelSectionType(undoRecorder *owner, QObject *parent)
    : modelBaseclass(owner, parent) {}

Qt::ItemFlags modelSectionType::flags(const QModelIndex &index) const {
  // The mass per metre is derived: never editable.
  if (index.isValid() && index.column() == columnMass)
    return QAbstractItemModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  return modelBaseclass::flags(index);
}

// Shape and flip are absent because their cells are names, which the ordinary roles carry without
// rounding; setCell refuses the exact role for them too.
bool modelSectionType::acceptsRole(int role, const QModelIndex &index, bool topLevel) const {
  const int c = index.column();
  return role == roleExactValue && topLevel &&
         ((c >= columnFirstValue && c <= columnMass) || c == columnKind || c == columnSection ||
          c == columnMaterial || (c >= columnFirstParameter && c <= columnLastParameter));
}

QVariant modelSectionType::cellData(const modelCell_t<absSecType> &cell) const {
  const absSecType *t = cell.entity;
  const int c = cell.column;
  // Undo keeps the stored SI value, not the rounded display text.
  if (cell.role == roleExactValue && cell.topLevel) {
    if (c >= columnFirstValue && c <= columnMass)
      return t->values[c - 1];
    if (c >= columnFirstParameter && c <= columnLastParameter)
      return t->generator.params[c - columnFirstParameter];
    // The kind with the drawing and the parameters it was generated from:
    // undoing a kind change gives all of them back.
    if (c == columnKind)
      return QVariantList{t->generator.kind, t->generator.cad} + exactParameters(t);
    // Positions: 0 section, 1 material, 2 shape, 3 kind, then the values from 4, the parameters
    // from 4 + valueCount, and the drawing last. restoreSection checks the total size and reads by
    // these positions, so change both together.
    if (c == columnSection || c == columnMaterial) {
      // A library section brings its material, shape and values and ends
      // the generation, a material brings its values over the type's own:
      // undoing either puts all of them back.
      QVariantList stored{variantFromEntityName(t->section), variantFromEntityName(t->material),
                          variantFromEntityName(t->shape), t->generator.kind};
      for (double v : t->values)
        stored.append(v);
      return stored + exactParameters(t) + QVariantList{t->generator.cad};
    }
    return QVariant();
  }
  if (!cell.topLevel || (cell.role != Qt::DisplayRole && cell.role != Qt::EditRole))
    return QVariant();
  if (c >= columnFirstValue && c <= columnMass)
    return variantFromDoubleTrimmed(t->values[c - 1] * absSecType::displayFactor(c - 1), 0, 5);
  switch (c) {
  case columnMaterial:
    return variantFromEntityName(t->material);
  case columnSection:
    return variantFromEntityName(t->section);
  case columnShape:
    return variantFromEntityName(t->shape);
  case columnFlip:
    return t->flipName();
  case columnKind: {
    const QStringList kinds = absSecType::kindNames();
    const int k = t->generator.kind;
    return k >= 0 && k < kinds.size() ? kinds[k] : QString();
  }
  default:
    break;
  }
  if (c >= columnFirstParameter && c <= columnLastParameter)
    return variantFromDouble(t->generator.params[c - columnFirstParameter] * parameterFactor, 1);
  return QVariant();
}

bool modelSectionType::setCell(cellEdit_t<absSecType> &edit, QList<cellRange_t> &refresh) {
  if (!edit.topLevel)
    return false;
  absSecType *t = edit.entity;
  const int c = edit.column;
  const int row = edit.row;
  const bool valueColumn = c >= columnFirstValue && c <= columnLastValue;
  const bool parameterColumn = c >= columnFirstParameter && c <= columnLastParameter;
  if (valueColumn || parameterColumn) {
    // Material values are locked while a material is set; the other values and the parameters are
    // locked while a section is set. A type with a material but no section therefore still takes a
    // typed area. This holds for exact values as well.
    if (c <= columnLastMaterialValue ? t->material != nullptr : t->section != nullptr)
      return false; // the value is a copy of the referenced one
    if (!edit.doubleValid || !std::isfinite(edit.doubleValue))
      return false;
    // A kind without parameters keeps none (the file holds none for it).
    if (parameterColumn && edit.role != roleExactValue &&
        !absSecType::kindTakesParameters(t->generator.kind)) {
      // Only entries in display units get here; an exact value passes whatever the kind, so undo
      // is not stopped by it.
      messagePresenter::warn(
          QStringLiteral("The section type \"%1\" has no generator parameters: its generator "
                         "kind is \"%2\". Choose the kind of section first.")
              .arg(t->name(), absSecType::kindNames().value(t->generator.kind)));
      return false;
    }
    // Typed text and numbers alike are display units; exact values are SI.
    const bool exact = edit.role == roleExactValue;
    const double factor = exact             ? 1.0
                          : parameterColumn ? parameterFactor
                                            : absSecType::displayFactor(c - 1);
    const double v = edit.doubleValue / factor;
    // The quotient is tested, not only the input, since dividing by a factor below 1 can overflow.
    if (!storableOrTold(std::isfinite(v), edit.doubleValue, largestTyped(1 / factor)))
      return false;
    if (parameterColumn) {
      t->generator.params[c - columnFirstParameter] = v;
      return true;
    }
    if (exact) {
      // A stored value put back as it was, not rounded again on entry.
      t->values[c - 1] = v;
      t->update();
    } else {
      t->setValue(c - 1, v);
    }
    // The mass is derived from the material values and the area, so its cell goes stale with these
    // edits and not with the others.
    if (c <= columnLastMaterialValue || c == columnArea)
      refresh.append(cellRange_t{index(row, columnMass), index(row, columnMass)});
    return true;
  }
  if (edit.role == roleExactValue) {
    if (c == columnSection || c == columnMaterial)
      return restoreSection(edit, refresh);
    if (c != columnKind || edit.value->typeId() != QMetaType::QVariantList)
      return false;
    // The kind with its drawing, or with its parameters as well.
    const QVariantList exact = edit.value->toList();
    const int k = exact.value(0).toInt();
    if ((exact.size() != 2 && exact.size() != 2 + gen::paramCount) || k < 0 ||
        k >= absSecType::kindNames().size())
      return false;
    // The checks are done by now, so a refused list changes nothing. The kind is set before the
    // drawing and parameters because changing it can discard parameters, which would lose the
    // restored ones.
    t->setGeneratorKind(k);
    t->generator.cad = exact.value(1).toString();
    if (exact.size() > 2)
      restoreParameters(t, exact, 2);
    return true;
  }
  const QString text = edit.value->toString();
  switch (c) {
  case columnMaterial: {
    absMaterial *m = nullptr;
    if (!resolveTypedReference(materialModel, text, entityType::typeMaterial,
                               QStringLiteral("material"), &m))
      return false;
    t->setMaterial(m);
    cellRange_t &first = cellEdit_t<absSecType>::firstRange(refresh);
    first.topLeft = index(row, columnFirstValue);
    first.bottomRight = index(row, columnMaterial);
    return true;
  }
  case columnSection: {
    absSection *s = nullptr;
    if (!resolveTypedReference(sectionModel, text, entityType::typeSection,
                               QStringLiteral("section"), &s))
      return false;
    t->setSection(s);
    // Appended before firstRange hands out its reference: growing a QList can move its elements
    // and leave an earlier reference dangling.
    refresh.append(cellRange_t{index(row, columnFirstValue), index(row, columnMass)});
    cellRange_t &first = cellEdit_t<absSecType>::firstRange(refresh);
    first.topLeft = index(row, columnFirstValue);
    first.bottomRight = index(row, columnShape);
    return true;
  }
  case columnShape: {
    absSectionShape *s = nullptr;
    if (!resolveTypedReference(shapeModel, text, entityType::typeSectionShape,
                               QStringLiteral("section shape"), &s))
      return false;
    t->setShape(s);
    return true;
  }
  case columnFlip:
    t->setFlipName(text);
    return true;
  case columnKind: {
    const int found = stringListIndexOf(absSecType::kindNames(), text);
    // Text that matches no kind name counts as kindNone, so it selects no generator instead of
    // being refused.
    const int k = found < 0 ? int(gen::kindNone) : found;
    // A library section's values were generated by none: the file keeps no
    // generator beside a section.
    if (t->section && k != gen::kindNone) {
      messagePresenter::warn(
          QStringLiteral("The section type \"%1\" takes its properties from the library section "
                         "\"%2\": remove the section before choosing a generator kind.")
              .arg(t->name(), t->section->name()));
      return false;
    }
    t->setGeneratorKind(k);
    // The parameters the kind no longer keeps.
    refresh.append(cellRange_t{index(row, columnFirstParameter), index(row, columnLastParameter)});
    return true;
  }
  default:
    return false;
  }
}

// Undo for both the section and the material column ends here, since either edit overwrites the
// same group of fields. It restores the whole group or, on a wrong size or an unresolved name,
// returns false with the entity untouched.
bool modelSectionType::restoreSection(cellEdit_t<absSecType> &edit, QList<cellRange_t> &refresh) {
  const QVariantList stored = edit.value->toList();
  const int parameters = 4 + absSecType::valueCount;
  if (stored.size() != parameters + gen::paramCount + 1)
    return false;
  absSection *section = nullptr;
  absMaterial *material = nullptr;
  absSectionShape *shape = nullptr;
  if (!resolveTypedReference(sectionModel, stored[0].toString(), entityType::typeSection,
                             QStringLiteral("section"), &section) ||
      !resolveTypedReference(materialModel, stored[1].toString(), entityType::typeMaterial,
                             QStringLiteral("material"), &material) ||
      !resolveTypedReference(shapeModel, stored[2].toString(), entityType::typeSectionShape,
                             QStringLiteral("section shape"), &shape))
    return false;
  absSecType *t = edit.entity;
  // The order matters: a section brings its own material, shape and values, and a material its
  // values, so each later setter corrects what an earlier one pulled in, and the numbers are
  // written last.
  t->setSection(section);
  t->setMaterial(material);
  t->setShape(shape);
  const int kind = stored[3].toInt();
  // Unlike the kind column, which refuses a kind out of range, this falls back to 0 and carries
  // on.
  t->generator.kind = kind >= 0 && kind < absSecType::kindNames().size() ? kind : 0;
  // The values as they were stored, not pulled again.
  for (int i = 0; i < absSecType::valueCount; ++i)
    t->values[i] = stored[4 + i].toDouble();
  restoreParameters(t, stored, parameters);
  t->generator.cad = stored.last().toString();
  t->update();
  refresh.append(
      cellRange_t{index(edit.row, columnFirstValue), index(edit.row, columnLastParameter)});
  return true;
}

ORMO_MODEL_TEMPLATE_CODE(absSecType);

#include "moc_modelsectiontype.cpp"
