/*
 * Stores library sections as fourteen numbers with links to a material and a shape, and section
 * shapes as lists of surfaces and cylinders. The numbers are reached by index through one table of
 * field addresses, so resetting, comparing and checking loop over the same order. setMaterial and
 * setShape keep the registered references in step with the pointers, and the replace functions go
 * through them. Merging is decided in two steps: a quick coincidence test, then a comparison
 * number by number.
 */
#include "entities/abssection.h"

#include "entities/absmaterial.h"
#include "entities/entitytype.h"
#include "entities/numeric.h"

// ---------------------------------------------------------------- section

absSection::absSection(const QString &name) : abstractEntity(name, entityType::typeSection) {
  initFields();
}

absSection::~absSection() = default;

QString absSection::typeName() const {
  return QStringLiteral("Section");
}

void absSection::initFields() {
  for (int i = 0; i < valueCount; ++i)
    *valueField(i) = 0;
  // In the constructor both pointers are still null and these calls return at once; on a later
  // reset they release the references held.
  setMaterial(nullptr);
  setShape(nullptr);
  specialKind = kindOrdinary;
}

// The order must match the factors in displayFactor(), since callers pass bare indexes: 3 is the
// area, shown times 1e4. There is no range check here, so callers test the index or loop below
// valueCount.
double *absSection::valueField(int i) {
  double *fields[valueCount] = {&Ixx, &Iyy,    &J,   &area, &dX,  &dY,  &Zxx,
                                &Zyy, &flange, &web, &D_t,  &B_t, &Sxx, &Syy};
  return fields[i];
}

double absSection::value(int i) const {
  if (i < 0 || i >= valueCount)
    return 0;
  // The cast lets one address table serve reading and writing; the pointer is only read here, so
  // the object stays unchanged.
  return *const_cast<absSection *>(this)->valueField(i);
}

void absSection::setValue(int i, double v) {
  if (i >= 0 && i < valueCount)
    *valueField(i) = v;
}

double absSection::displayFactor(int i) {
  static const double factors[valueCount] = {1e8, 1e8, 1e8, 1e4, 1e3, 1e3, 1e6,
                                             1e6, 1e3, 1e3, 1,   1,   1e6, 1e6};
  return i >= 0 && i < valueCount ? factors[i] : 1;
}

bool absSection::setMaterial(absMaterial *newMaterial) {
  if (newMaterial == material)
    return false;
  setReferenceField(material, newMaterial);
  return true;
}

bool absSection::setShape(absSectionShape *newShape) {
  if (newShape == shape)
    return false;
  setReferenceField(shape, newShape);
  return true;
}

bool absSection::isCoincident(const abstractEntity *other) const {
  auto *o = dynamic_cast<const absSection *>(other);
  return o && o->material == material && o->shape == shape;
}

bool absSection::canMergeWith(const abstractEntity *other) const {
  if (!isCoincident(other))
    return false;
  // isCoincident() has already refused null and other types, which makes the static cast valid.
  auto *o = static_cast<const absSection *>(other);
  for (int i = 0; i < valueCount; ++i)
    if (!isNegligible(value(i) - o->value(i), -40))
      return false;
  return true;
}

bool absSection::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  // Equal type codes were checked above, so the new entity can be cast to the type of the old one.
  // The result says whether the old entity was held here.
  if (oldEntity->typeCode() == entityType::typeMaterial && oldEntity == material) {
    setMaterial(static_cast<absMaterial *>(newEntity));
    return true;
  }
  if (oldEntity->typeCode() == entityType::typeSectionShape && oldEntity == shape) {
    setShape(static_cast<absSectionShape *>(newEntity));
    return true;
  }
  return false;
}

QStringList absSection::sanityMessages() const {
  // Tested in display units: an area of 5e-8 becomes 0.0005 and is reported. Zero and negative
  // values count as too small, and one message stands for all fourteen.
  for (int i = 0; i < valueCount; ++i)
    if (value(i) * displayFactor(i) < 0.001)
      return {QStringLiteral("ERR:Section properties are too small")};
  return {};
}

void absSection::forgetTarget(abstractEntity *gone) {
  if (gone == material)
    material = nullptr;
  if (gone == shape)
    shape = nullptr;
}

// ---------------------------------------------------------------- shape

absSectionShape::absSectionShape(const QString &name)
    : abstractEntity(name, entityType::typeSectionShape) {}

absSectionShape::~absSectionShape() {
  displayLists.clear();
  surfaces.clear();
  cylinders.clear();
}

QString absSectionShape::typeName() const {
  return QStringLiteral("SectionShape");
}

QStringList absSectionShape::sanityMessages() const {
  return {};
}

void absSectionShape::clearOutline() {
  displayLists.clear();
  surfaces.clear();
  cylinders.clear();
}

// Compares only the counts, not the geometry. canMergeWith() depends on this, because it indexes
// both shapes' lists with the same i.
bool absSectionShape::isCoincident(const abstractEntity *other) const {
  auto *o = dynamic_cast<const absSectionShape *>(other);
  return o && o->surfaces.size() == surfaces.size() && o->cylinders.size() == cylinders.size();
}

bool absSectionShape::canMergeWith(const abstractEntity *other) const {
  if (!isCoincident(other))
    return false;
  auto *o = static_cast<const absSectionShape *>(other);
  auto close = [](const vector3 &a, const vector3 &b) {
    for (int k = 0; k < 3; ++k)
      if (!isNegligible(a[k] - b[k], -40))
        return false;
    return true;
  };
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    for (int c = 0; c < 4; ++c)
      if (!close(surfaces[i].corner[c], o->surfaces[i].corner[c]))
        return false;
    if (!close(surfaces[i].normal, o->surfaces[i].normal))
      return false;
  }
  for (std::size_t i = 0; i < cylinders.size(); ++i) {
    const cylinder_t &a = cylinders[i], &b = o->cylinders[i];
    if (!isNegligible(a.baseRadius - b.baseRadius, -40) ||
        !isNegligible(a.topRadius - b.topRadius, -40) || !isNegligible(a.height - b.height, -40))
      return false;
  }
  return true;
}

// Answers without changing anything what replaceReferenceTo() would return, so the conditions of
// the two must be changed together.
bool absSection::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                       const abstractEntity *newEntity) const {
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  return (oldEntity->typeCode() == entityType::typeMaterial && oldEntity == material) ||
         (oldEntity->typeCode() == entityType::typeSectionShape && oldEntity == shape);
}
