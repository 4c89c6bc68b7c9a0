/*
 * Keeps the twenty values of a section type in step with their sources: indexes 0 to 4 follow the
 * material, 5 to 18 the library section, and 19 is density times area. pullReferencedProperties()
 * copies from the sources attached and then derives the mass; setMaterial() and setSection() end
 * with it. Writing a value stores it first and then detaches its source, so the typed number
 * survives that pull. The rest tests and swaps references, and turns the generator settings into
 * XML text and back.
 */
#include "entities/abssectype.h"

#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/entitytype.h"
#include "entities/numeric.h"

#include <QLocale>
#include <cmath>

namespace {
double fiveFigures(double v) {
  return roundSignificant(v, 5);
}

// The constants a material gave (unrounded) become the type's own when it
// lets go of the material: kept as typed values are, so that the file
// reads them back as they stand.
void keepMaterialValuesAsTyped(double *values) {
  for (int i = 0; i < absSecType::materialValues; ++i)
    values[i] = fiveFigures(values[i]);
}

// The fewest digits that still read back as the same double, so 0.1 is written as 0.1 and saving
// loses nothing.
QString shortest(double v) {
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

void absSecType::generator_t::reset() {
  kind = kindNone;
  for (double &p : params)
    p = 0;
  cad.clear();
}

absSecType::absSecType(const QString &name) : abstractEntity(name, entityType::typeSectionType) {
  initFields();
}

absSecType::~absSecType() {
  generator.shapeName.clear();
  generator.cad.clear();
}

QString absSecType::typeName() const {
  return QStringLiteral("SectionType");
}

void absSecType::initFields() {
  setReferenceField(material, static_cast<absMaterial *>(nullptr));
  setReferenceField(section, static_cast<absSection *>(nullptr));
  setReferenceField(shape, static_cast<absSectionShape *>(nullptr));
  flip = 0;
  generator.kind = generator_t::kindNone;
  for (double &v : values)
    v = 0;
}

// The position in the list is the kind number, so the order must follow kind_t. The model text
// stores these names and reading looks them up exactly; a renamed entry would no longer be found
// in existing files.
QStringList absSecType::kindNames() {
  return {QStringLiteral("None"), QStringLiteral("Open section"),
          QStringLiteral("Rectangular hollow section"), QStringLiteral("Elliptical hollow section"),
          QStringLiteral("Custom")};
}

// The position is the stored flip: bit 0 stands for Flip-X and bit 1 for Flip-Y, so 3 is Flip-XY
// and setFlip() can mask with 3.
QStringList absSecType::flipNames() {
  return {QStringLiteral("Normal"), QStringLiteral("Flip-X"), QStringLiteral("Flip-Y"),
          QStringLiteral("Flip-XY")};
}

void absSecType::setFlipName(const QString &flipText) {
  const int index = flipNames().indexOf(flipText);
  setFlip(index < 0 ? 0 : index);
}

QString absSecType::flipName() const {
  const QStringList names = flipNames();
  return flip >= 0 && flip < names.size() ? names[flip] : names[0];
}

// Multiplies a stored value for display: an E of 2.05e11 shows as 205. An index outside the table
// gives 1, which leaves the number as it is.
double absSecType::displayFactor(int index) {
  static const double factors[valueCount] = {1e-9, 1e-9, 1,   1e6, 1e-6, 1e8, 1e8, 1e8, 1e4, 1e3,
                                             1e3,  1e6,  1e6, 1e3, 1e3,  1,   1,   1e6, 1e6, 1};
  return index >= 0 && index < valueCount ? factors[index] : 1;
}

// ---------------------------------------------------------------- sources

void absSecType::pullReferencedProperties() {
  // A missing source leaves its values as they stand, which is how typed values are kept. Section
  // values land five places further on: section index 3, the area, goes to values[8].
  if (material)
    for (int i = 0; i < materialValues; ++i)
      values[i] = material->value(i);
  if (section)
    for (int i = 0; i < sectionValues; ++i)
      values[materialValues + i] = fiveFigures(section->value(i));
  // Derived on each pull, whatever the source: density 7850 and area 0.012345 give 96.90825, kept
  // as 96.908.
  values[valueMass] = fiveFigures(values[valueDensity] * values[valueArea]);
}

void absSecType::setMaterial(absMaterial *newMaterial) {
  // Must be read before the exchange below, which overwrites the material pointer. The rounding
  // then comes before the pull, so the mass is derived from the rounded density.
  const bool lettingGo = material && !newMaterial;
  setReferenceField(material, newMaterial);
  if (lettingGo)
    keepMaterialValuesAsTyped(values);
  pullReferencedProperties();
}

void absSecType::setSection(absSection *newSection) {
  setReferenceField(section, newSection);
  // A new section replaces the type's material even when its own is null; the constants then stay
  // as rounded values. A null section only detaches: material, shape and generator settings are
  // kept.
  if (newSection) {
    setMaterial(newSection->material);
    setShape(newSection->shape);
    setGeneratorKind(generator_t::kindNone);
  }
  pullReferencedProperties();
}

void absSecType::setGeneratorKind(int kind) {
  generator.kind = kind;
  if (!kindTakesParameters(kind))
    for (double &p : generator.params)
      p = 0;
  if (kind != generator_t::kindCustom)
    generator.cad.clear();
}

bool absSecType::setShape(absSectionShape *newShape) {
  if (newShape == shape)
    return false;
  setReferenceField(shape, newShape);
  return true;
}

void absSecType::setValue(int index, double v) {
  if (index < 0 || index >= massIndex)
    return; // the mass per metre is derived
  // Stored before the source is detached: the pull at the end of setMaterial() or setSection()
  // then finds no source to overwrite it, and renews the mass from it. Detaching the material also
  // keeps the other four constants, rounded; detaching the section leaves the material attached.
  values[index] = fiveFigures(v);
  if (index < materialValues)
    setMaterial(nullptr);
  else
    setSection(nullptr);
}

void absSecType::clearProperties() {
  // Zeroed first, so that the pull inside setSection() finds no section to copy from and derives a
  // mass of 0 from the zero area.
  for (int i = materialValues; i < materialValues + sectionValues; ++i)
    values[i] = 0;
  setSection(nullptr);
}

void absSecType::forgetTarget(abstractEntity *gone) {
  if (gone == material) {
    material = nullptr;
    keepMaterialValuesAsTyped(values);
  }
  // Needs no rounding step like the material's, because section values were already rounded when
  // they were pulled.
  if (gone == section)
    section = nullptr;
  if (gone == shape)
    shape = nullptr;
}

// ---------------------------------------------------------------- entity operations

bool absSecType::recompute() {
  // This is where an edit made to the attached material or section reaches the type's own copies.
  pullReferencedProperties();
  return true;
}

bool absSecType::isValid() const {
  // A special section is judged by its kind alone: a rigid link is valid whatever its numbers, and
  // another special kind is not.
  if (section && section->specialKind != absSection::kindOrdinary)
    return section->specialKind == absSection::kindRigidLink;
  if (!elasticConstantsValid(values[valueE], values[valueG]))
    return false;
  // Written as a negated comparison so that a NaN area fails too; a plain less-than test would let
  // it through.
  if (!(values[valueArea] >= 1e-8))
    return false;
  return values[valueIxx] >= 1e-12 && values[valueIyy] >= 1e-12 && values[valueJ] >= 1e-12;
}

bool absSecType::isCoincident(const abstractEntity *other) const {
  auto *o = dynamic_cast<const absSecType *>(other);
  return o && o->material == material && o->section == section && o->shape == shape;
}

bool absSecType::canMergeWith(const abstractEntity *other) const {
  if (!isCoincident(other))
    return false;
  auto *o = static_cast<const absSecType *>(other);
  for (int i = 0; i < valueCount; ++i)
    if (!isNegligible(values[i] - o->values[i], -40))
      return false;
  for (int i = 0; i < generator_t::paramCount; ++i)
    if (!isNegligible(generator.params[i] - o->generator.params[i], -40))
      return false;
  return true;
}

bool absSecType::replaceReferenceTo(abstractEntity *oldEntity, abstractEntity *newEntity) {
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  // Goes through the setters rather than exchanging pointers, so a new material or section also
  // brings its values, and a section its material and shape.
  switch (oldEntity->typeCode()) {
  case entityType::typeMaterial:
    if (oldEntity != material)
      return false;
    setMaterial(static_cast<absMaterial *>(newEntity));
    return true;
  case entityType::typeSection:
    if (oldEntity != section)
      return false;
    setSection(static_cast<absSection *>(newEntity));
    return true;
  case entityType::typeSectionShape:
    if (oldEntity != shape)
      return false;
    setShape(static_cast<absSectionShape *>(newEntity));
    return true;
  default:
    return false;
  }
}

QStringList absSecType::sanityMessages() const {
  return {};
}

QString absSecType::entityInfoHtml(int pickedPart) const {
  QString text = abstractEntity::entityInfoHtml(pickedPart);
  if (section)
    return text + QStringLiteral("<br>%1").arg(section->name().toHtmlEscaped());
  // Whole millimetres, halves to even.
  const qint64 depth = qint64(std::nearbyint(values[valueDepth] * 1000));
  const qint64 width = qint64(std::nearbyint(values[valueWidth] * 1000));
  // A depth of 0.3048 and a width of 0.1651 read as User: 305x165. Names are escaped because the
  // text is HTML.
  text += QStringLiteral("<br>User: %1x%2").arg(depth).arg(width);
  if (shape)
    text += QStringLiteral(" (%1)").arg(shape->name().toHtmlEscaped());
  return text;
}

// ---------------------------------------------------------------- generator record

QString absSecType::generatorXml() const {
  const QStringList kinds = kindNames();
  // Kind None and numbers outside the name list write nothing, which also keeps the lookup below
  // within the list.
  if (generator.kind <= generator_t::kindNone || generator.kind >= kinds.size())
    return {};
  QString text = QStringLiteral("\t<generator type=\"%1\">").arg(kinds[generator.kind]);
  if (generator.kind != generator_t::kindCustom) {
    QStringList numbers;
    for (double p : generator.params)
      numbers << shortest(p);
    text += numbers.join(QStringLiteral(", "));
  }
  text += QStringLiteral("</generator>\n");
  // The drawing gets an element of its own, escaped so that ampersands and angle brackets in it
  // cannot break the XML.
  if (generator.kind == generator_t::kindCustom && !generator.cad.isEmpty())
    text += QStringLiteral("\t<cad>%1</cad>\n").arg(generator.cad.toHtmlEscaped());
  return text;
}

bool absSecType::readGeneratorElement(const QString &typeText, const QString &text,
                                      QString *remark) {
  const int kind = kindNames().indexOf(typeText);
  // An unknown name gives -1 and None gives 0; both are refused here.
  if (kind <= generator_t::kindNone) {
    if (remark)
      *remark = QStringLiteral("Badly specified section generation");
    return false;
  }
  generator.kind = kind;
  if (kind == generator_t::kindCustom)
    return true; // the drawing follows in its own element
  const QStringList items = text.split(QLatin1Char(','));
  double parsed[generator_t::paramCount];
  bool ok = items.size() == generator_t::paramCount;
  for (int i = 0; ok && i < generator_t::paramCount; ++i)
    parsed[i] = items[i].trimmed().toDouble(&ok);
  if (!ok) {
    if (remark)
      *remark = QStringLiteral("Cannot interpret section generator parameters");
    return false;
  }
  for (int i = 0; i < generator_t::paramCount; ++i)
    generator.params[i] = parsed[i];
  return true;
}

void absSecType::readCadElement(const QString &text) {
  generator.kind = generator_t::kindCustom;
  generator.cad = text;
}

// The same conditions as replaceReferenceTo(), tested without touching the type; a reference kind
// added to one belongs in the other.
bool absSecType::canReplaceReferenceTo(const abstractEntity *oldEntity,
                                       const abstractEntity *newEntity) const {
  if (!oldEntity || !newEntity || oldEntity->typeCode() != newEntity->typeCode())
    return false;
  switch (oldEntity->typeCode()) {
  case entityType::typeMaterial:
    return oldEntity == material;
  case entityType::typeSection:
    return oldEntity == section;
  case entityType::typeSectionShape:
    return oldEntity == shape;
  default:
    return false;
  }
}
