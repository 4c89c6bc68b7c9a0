/*
 * Turns members, section shapes, sections, section types and "asg" entities into XML elements and
 * reads them back. A writeElement overload puts out an entity's children in a fixed order and
 * refers to other entities by name. Its reader gets a child when the tag ends, parses the text
 * collected for it, looks names up in the model tables and hands the result to the entity. Order
 * matters most for section types, whose plain values have to be read before the material, section
 * and shape. propertyElementKinds ties tables, writers and readers together.
 */
#include "fileformat/propertyelements.h"

#include "entities/absmaterial.h"
#include "entities/numeric.h"
#include "fileformat/elementkinds.h"
#include "fileformat/modelwriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {
// The position of a key is its link to the data: entry i belongs to sectionField(s, i) and to
// values[materialValues + i] of a section type. "area" is entry 3, so it is s->area and
// values[materialValues + 3]. A key added or moved here has to move in sectionField and in the
// type's values as well.
const char *const sectionKeys[absSection::valueCount] = {"Ixx", "Iyy", "J",   "area",   "dX",
                                                         "dY",  "Zxx", "Zyy", "flange", "web",
                                                         "D_t", "B_t", "Sxx", "Syy"};
// Entry i names values[i] of a section type. The loops over this table use a literal 5, which has
// to follow its length.
const char *const materialKeys[5] = {"E", "G", "density", "alpha", "Py"};

// Gives the address of a value, so that one table serves both writing and reading. The index is
// not checked: it must lie from 0 to valueCount - 1.
double *sectionField(absSection *s, int i) {
  double *const fields[absSection::valueCount] = {&s->Ixx, &s->Iyy, &s->J,   &s->area,   &s->dX,
                                                  &s->dY,  &s->Zxx, &s->Zyy, &s->flange, &s->web,
                                                  &s->D_t, &s->B_t, &s->Sxx, &s->Syy};
  return fields[i];
}

// One "key=value" part of a value list: the key lower-cased.
bool splitValue(const QString &part, QString &key, double &value) {
  // The first "=" splits the part, so "Ixx=12.5" gives the key "ixx" and the value 12.5. The
  // writers join parts with ", ", which leaves a space before later keys; trimming removes it. A
  // part without "=", or with a number that is unreadable or not finite, gives false.
  const int eq = part.indexOf(QLatin1Char('='));
  if (eq < 0)
    return false;
  key = part.left(eq).trimmed().toLower();
  bool ok = false;
  value = fileDouble(part.mid(eq + 1), &ok);
  return ok && std::isfinite(value);
}

// The keys are ASCII: compared with the lower-cased key character by
// character, since lower-casing a copy of every key for every value read made
// up a quarter of reading the built-in libraries.
bool equalsLowered(const QString &key, const char *ascii) {
  const qsizetype n = qsizetype(std::strlen(ascii));
  if (key.size() != n)
    return false;
  // Only the table's key is lowered here, so the caller must pass a key that is lower-cased
  // already: "ixx" matches the entry "Ixx", while "Ixx" would not. The cast to unsigned char keeps
  // the argument of tolower in the range it is defined for.
  for (qsizetype j = 0; j < n; ++j)
    if (key[j].unicode() != char16_t(std::tolower(static_cast<unsigned char>(ascii[j]))))
      return false;
  return true;
}

// Gives -1 when no entry matches, which callers test for before they use the result as an index.
int indexOfKey(const char *const *keys, int count, const QString &key) {
  for (int i = 0; i < count; ++i)
    if (equalsLowered(key, keys[i]))
      return i;
  return -1;
}

QString joinedNumbers(const double *values, int count, const QString &separator) {
  QStringList parts;
  for (int i = 0; i < count; ++i)
    parts << fileNumber(values[i]);
  return parts.join(separator);
}

// The keyword search is the second choice: it runs only when the lookup by reference found nothing
// and there is a table to search.
template <typename M> auto findShape(const M *shapes, const QString &name) {
  auto s = findReference(shapes, name);
  if (!s && shapes)
    s = findEntityByKeyword(shapes->container.rows(), name);
  return s;
}

// A node of the member's pair: commas and hyphens separate the two, so a
// name holding one is escaped once more, as a list item is.
QString pairItem(const QString &name) {
  // The hyphen is replaced before the XML escaping, so that the ampersand this brings in is
  // escaped too. The parsed text then still holds "&#45;" and not a bare hyphen, which the
  // member's reader would take for the separator.
  return escapedXml(escapeListItem(name).replace(QLatin1Char('-'), QLatin1String("&#45;")));
}
QString unpairItem(QStringView item) {
  QString s = item.trimmed().toString();
  if (!s.contains(QLatin1Char('&')))
    return s;
  // Undone in the reverse order of pairItem: the hyphen first, then the list escaping.
  s.replace(QLatin1String("&#45;"), QLatin1String("-"));
  return unescapeListItem(s);
}

} // namespace

// Version 2 is the last one that passes; 3 and later do not.
bool oldTorsionKeyAllowed(const int *fileVersion) {
  return !fileVersion || *fileVersion <= 2;
}

// ------------------------------------------------------------ member

QTextStream &writeElement(QTextStream &stream, const objMember *m) {
  // Puts the stream's number formatting back to its defaults, so that settings left by an earlier
  // writer do not reach this element.
  stream.reset();
  writeElementOpen(m, stream);
  // Both names share one child and the reader insists on two parts, so the pair is written only
  // when both ends are set.
  if (m->nodeA && m->nodeB)
    writeChild(stream, QStringLiteral("nodes"),
               pairItem(m->nodeA->name()) + QStringLiteral(" - ") + pairItem(m->nodeB->name()));
  else
    stream << "\t<!-- Undefined nodes -->\n";
  // The letter is picked by its distance from modeX, which relies on modeX, modeY and modeZ being
  // consecutive: modeZ gives index 2, the "Z".
  const int mode = m->axis().mode;
  if (mode == memberAxis_t::modeNode && m->axis().node)
    writeChild(stream, QStringLiteral("nodeC"), escapedXml(m->axis().node->name()));
  else if (mode >= memberAxis_t::modeX && mode <= memberAxis_t::modeZ)
    writeChild(stream, QStringLiteral("axis"),
               QString(QLatin1Char("XYZ"[mode - memberAxis_t::modeX])));
  else
    stream << "\t<!-- Undefined major axis -->\n";
  if (m->dofA)
    writeChild(stream, QStringLiteral("dofA"), escapedXml(m->dofA->name()));
  if (m->dofB)
    writeChild(stream, QStringLiteral("dofB"), escapedXml(m->dofB->name()));
  if (m->sectionType)
    writeChild(stream, QStringLiteral("sectiontype"), escapedXml(m->sectionType->name()));
  else
    stream << "\t<!-- Undefined section type -->\n";
  writeElementClose(m, stream);
  return stream;
}

// Handles a tag as it closes, with the child's text in "text". The member's own tag finishes the
// element; a known child goes straight to the matching setter, so children take effect in file
// order.
bool objMember::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *m = static_cast<objMember *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("nodes")) {
    // Exactly two parts, split at the one comma or dash between them.
    qsizetype cut = -1;
    // "N1 - N2" is cut at index 3 into "N1 " and " N2", and unpairItem trims both. "N1-N2-N3"
    // meets a second separator and is refused, as is text with none. Hyphens and commas inside
    // names do not count, since they arrive escaped.
    for (qsizetype i = 0; i < text.size(); ++i)
      if (text[i] == QLatin1Char(',') || text[i] == QLatin1Char('-')) {
        if (cut >= 0)
          return false;
        cut = i;
      }
    if (cut < 0)
      return false;
    const QStringView all(text);
    m->setNodeA(findReference(lists.nodes, unpairItem(all.left(cut))));
    m->setNodeB(findReference(lists.nodes, unpairItem(all.mid(cut + 1))));
    return true;
  }
  if (tag == QLatin1String("nodeC")) {
    memberAxis_t axis;
    axis.mode = memberAxis_t::modeNode;
    axis.node = findReference(lists.nodes, text);
    m->setAxis(axis);
    return true;
  }
  if (tag == QLatin1String("axis")) {
    // The letters are compared exactly. Other text leaves the axis as it was default-built, and
    // that still replaces the member's present axis.
    memberAxis_t axis;
    if (text == QLatin1String("X"))
      axis.mode = memberAxis_t::modeX;
    else if (text == QLatin1String("Y"))
      axis.mode = memberAxis_t::modeY;
    else if (text == QLatin1String("Z"))
      axis.mode = memberAxis_t::modeZ;
    m->setAxis(axis);
    return true;
  }
  if (tag == QLatin1String("dofA")) {
    m->setDofA(findReference(lists.dofs, text));
    return true;
  }
  if (tag == QLatin1String("dofB")) {
    m->setDofB(findReference(lists.dofs, text));
    return true;
  }
  if (tag == QLatin1String("sectiontype")) {
    m->setSectionType(findReference(lists.sectionTypes, text));
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ section shape

QTextStream &writeElement(QTextStream &stream, const absSectionShape *shape) {
  stream.reset();
  writeElementOpen(shape, stream);
  for (const absSectionShape::surface_t &s : shape->surfaces) {
    // Fifteen numbers make a surface: four corners of three coordinates, then the normal. The
    // second coordinate of corner 2 lands at 2 * 3 + 1 = 7 and the normal fills 12 to 14. The
    // reader unpacks the same layout.
    double v[15];
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 3; ++i)
        v[c * 3 + i] = s.corner[c][i];
    for (int i = 0; i < 3; ++i)
      v[12 + i] = s.normal[i];
    writeChild(stream, QStringLiteral("surface"), joinedNumbers(v, 15, QStringLiteral(",")));
  }
  for (const absSectionShape::cylinder_t &c : shape->cylinders) {
    const double v[3] = {c.baseRadius, c.topRadius, c.height};
    writeChild(stream, QStringLiteral("cylinder"), joinedNumbers(v, 3, QStringLiteral(",")));
  }
  writeElementClose(shape, stream);
  return stream;
}

bool absSectionShape::xmlSubhandler::elementEnded(const QString &tag,
                                                  const QXmlStreamAttributes &) {
  auto *shape = static_cast<absSectionShape *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  const bool surface = tag == QLatin1String("surface");
  if (!surface && tag != QLatin1String("cylinder"))
    return reportUnknownTag(tag);
  const QStringList parts = text.split(QLatin1Char(','));
  const int n = surface ? 15 : 3;
  if (parts.size() != n)
    return false;
  // Sized for the larger case; a cylinder fills only the first three. All numbers are checked
  // before the shape is touched, so a bad one adds no partial surface or cylinder.
  double v[15];
  for (int i = 0; i < n; ++i) {
    bool ok = false;
    v[i] = fileDouble(parts[i], &ok);
    if (!ok || !std::isfinite(v[i]))
      return false;
  }
  if (surface) {
    surface_t s;
    for (int c = 0; c < 4; ++c)
      s.corner[c] = vector3(v[c * 3], v[c * 3 + 1], v[c * 3 + 2]);
    s.normal = vector3(v[12], v[13], v[14]);
    shape->surfaces.push_back(s);
  } else {
    // Radii and lengths are never negative.
    cylinder_t c;
    // A negative number is not refused, it only loses its sign: -0.5 is read as 0.5.
    c.baseRadius = std::fabs(v[0]);
    c.topRadius = std::fabs(v[1]);
    c.height = std::fabs(v[2]);
    shape->cylinders.push_back(c);
  }
  return true;
}

// ------------------------------------------------------------ standard section

QTextStream &writeElement(QTextStream &stream, const absSection *s) {
  stream.reset();
  writeElementOpen(s, stream);
  if (s->material)
    writeChild(stream, QStringLiteral("material"), escapedXml(s->material->name()));
  if (s->shape)
    writeChild(stream, QStringLiteral("shape"), escapedXml(s->shape->name()));
  QStringList parts;
  // The cast away from const serves only to share sectionField with the reader; the value is read,
  // not changed.
  for (int i = 0; i < absSection::valueCount; ++i)
    parts << QLatin1String(sectionKeys[i]) + QLatin1Char('=') +
                 fileNumber(*sectionField(const_cast<absSection *>(s), i));
  writeChild(stream, QStringLiteral("params"), parts.join(QStringLiteral(", ")));
  writeElementClose(s, stream);
  return stream;
}

bool absSection::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *s = static_cast<absSection *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("material")) {
    s->setMaterial(findReference(lists.materials, text));
    return true;
  }
  if (tag == QLatin1String("shape")) {
    s->setShape(findShape(lists.shapes, text));
    return true;
  }
  if (tag != QLatin1String("params"))
    return reportUnknownTag(tag);
  // The writer puts out all the section's values, but eight parts are enough here. A value whose
  // key is absent stays as the section had it. Values are stored as they are parsed, so those
  // before a bad part have already been set when false is returned.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() < 8)
    return false;
  for (const QString &part : parts) {
    QString key;
    double v = 0;
    if (!splitValue(part, key, v))
      return false;
    // A key outside the table is "ipp", stored as J when the file's version permits it, or it goes
    // to reportUnknownTag, whose answer decides whether reading goes on.
    const int i = indexOfKey(sectionKeys, absSection::valueCount, key);
    if (i >= 0)
      *sectionField(s, i) = v;
    else if (key == QLatin1String("ipp") && oldTorsionKeyAllowed(fileVersion))
      s->J = v;
    else if (!reportUnknownTag(key))
      return false;
  }
  return true;
}

// ------------------------------------------------------------ section type

QTextStream &writeElement(QTextStream &stream, const absSecType *t) {
  using gen = absSecType::generator_t;
  stream.reset();
  writeElementOpen(t, stream);
  const QStringList kinds = absSecType::kindNames();
  const int kind = t->generator.kind;
  // The kind is also the index into the list of names, hence the check against its size. With
  // kindNone or a kind beyond the list no generator is written at all.
  if (kind > gen::kindNone && kind < kinds.size()) {
    stream << "\t<generator type=\"" << escapedXml(kinds[kind]) << "\">";
    // A custom generator has no parameter list; its drawing follows in a "cad" child of its own
    // when there is one.
    if (kind != gen::kindCustom)
      stream << joinedNumbers(t->generator.params, gen::paramCount, QStringLiteral(", "));
    stream << "</generator>\n";
    if (kind == gen::kindCustom && !t->generator.cad.isEmpty())
      writeChild(stream, QStringLiteral("cad"), escapedXml(t->generator.cad));
  }
  QStringList parts;
  for (int i = 0; i < 5; ++i)
    parts << QLatin1String(materialKeys[i]) + QLatin1Char('=') + fileNumber(t->values[i]);
  for (int i = 0; i < absSection::valueCount; ++i)
    parts << QLatin1String(sectionKeys[i]) + QLatin1Char('=') +
                 fileNumber(t->values[absSecType::materialValues + i]);
  writeChild(stream, QStringLiteral("params"), parts.join(QStringLiteral(", ")));
  if (t->material)
    writeChild(stream, QStringLiteral("material"), escapedXml(t->material->name()));
  if (t->section)
    writeChild(stream, QStringLiteral("section"), escapedXml(t->section->name()));
  // The flip is an attribute of the shape: a type without a shape writes
  // it on an empty one, so that it reads back.
  if (t->shape || t->flip != 0) {
    stream << "\t<shape";
    if (t->flip != 0)
      stream << " flip=\"" << t->flip << '"';
    stream << '>' << (t->shape ? escapedXml(t->shape->name()) : QString()) << "</shape>\n";
  }
  writeElementClose(t, stream);
  return stream;
}

// Spreads the joint list over the type: material keys go to the first entries of its values,
// section keys to those from materialValues on. Parts are applied one by one, so a failure leaves
// the earlier ones in place.
bool absSecType::xmlSubhandler::readParams(absSecType *t) {
  const QStringList parts = text.split(QLatin1Char(','));
  for (const QString &part : parts) {
    QString key;
    double v = 0;
    if (!splitValue(part, key, v))
      return false;
    const int m = indexOfKey(materialKeys, 5, key);
    const int s = indexOfKey(sectionKeys, absSection::valueCount, key);
    if (m >= 0) {
      // With a material set, the constants are its own and the numbers from the file are passed
      // over. The same holds for the section's values below.
      if (!t->material)
        t->setValue(m, v);
    } else if (s >= 0) {
      if (!t->section)
        t->setValue(materialValues + s, v);
    } else if (key == QLatin1String("ipp")) {
      // The old key is recognised even when it is not used: for a newer file, or a type with a
      // section, it is skipped without a report. A plain section reports it in a newer file.
      if (oldTorsionKeyAllowed(fileVersion) && !t->section)
        t->setJ(v);
    } else if (!reportUnknownTag(key)) {
      return false;
    }
  }
  return true;
}

// A library item the file names but the document lacks (its library is
// not installed here) stands in under the name it was saved with: flagged
// "L" it is never saved, so the type names it as before, and an open where
// the library is present binds the type to the library's item again.
void absSecType::xmlSubhandler::noteMissing(const QString &kind, const abstractEntity *standIn) {
  // Several types may name the same absent item; it is listed once. Both texts go into a single
  // arg call, so a "%1" within a name is not taken for a placeholder.
  if (owner && standIn)
    appendUnique(owner->missingLibraryItems,
                 QStringLiteral("%1 \"%2\"").arg(kind, standIn->name().toHtmlEscaped()));
}

bool absSecType::xmlSubhandler::readMaterial(absSecType *t) {
  absMaterial *m = findReference(lists.materials, text);
  // A stand-in only for a type whose constants were read: it gives them
  // back to the type.
  if (!m && lists.materials && !text.isEmpty() &&
      elasticConstantsValid(t->values[valueE], t->values[valueG])) {
    m = lists.materials->createEntity(text);
    if (m) {
      if (m->link)
        m->link->flags = QStringLiteral("L");
      m->E = t->values[valueE];
      m->G = t->values[valueG];
      m->density = t->values[valueDensity];
      m->alpha = t->values[valueAlpha];
      m->Py = t->values[valuePy];
      // The fields were written directly and not through setters, so update comes after the last
      // of them and before the type takes the material.
      m->update();
      noteMissing(QStringLiteral("Material"), m);
    }
  }
  // The pointer can still be null here, for example when the constants read are not valid; the
  // type is then given no material and the child still counts as read.
  t->setMaterial(m);
  return true;
}

bool absSecType::xmlSubhandler::readSection(absSecType *t) {
  absSection *s = findReference(lists.sections, text);
  if (!s && t->isValid() && lists.sections && !text.isEmpty()) {
    // All fourteen values, the material and the shape the type has, so
    // that taking the stand-in changes nothing in the type.
    s = lists.sections->createEntity(text);
    if (s) {
      if (s->link)
        s->link->flags = QStringLiteral("L");
      for (int i = 0; i < absSection::valueCount; ++i)
        *sectionField(s, i) = t->values[materialValues + i];
      s->setMaterial(t->material);
      s->setShape(t->shape);
      s->update();
      noteMissing(QStringLiteral("Section"), s);
    }
  }
  // The file names the type's own material and shape (the writer puts the
  // material before the section and the shape after it): the section
  // brings its values, and a material or shape the type had left, or
  // changed, stays as the file has it.
  absMaterial *material = t->material;
  absSectionShape *shape = t->shape;
  // Only the first materialValues entries, the elastic constants and their companions, are kept
  // aside and put back. The section values behind them stay as setSection leaves them. Copying has
  // to happen before that call, as do the two pointers above.
  double own[materialValues];
  std::copy(t->values, t->values + materialValues, own);
  t->setSection(s);
  std::copy(own, own + materialValues, t->values);
  t->setMaterial(material);
  t->setShape(shape);
  return true;
}

bool absSecType::xmlSubhandler::elementEnded(const QString &tag,
                                             const QXmlStreamAttributes &attributes) {
  auto *t = static_cast<absSecType *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("generator")) {
    const QString type = attributes.value(QLatin1String("type")).toString();
    const int kind = kindNames().indexOf(type);
    // indexOf gives -1 for a name it does not know, so this one test turns away both unknown names
    // and kindNone.
    if (kind <= generator_t::kindNone)
      return addMessage(QStringLiteral("Badly specified section generation"));
    // Custom takes its kind here: a drawing left empty writes no "cad".
    QString remark;
    if (!t->readGeneratorElement(type, text, &remark)) {
      addMessage(remark);
      return false;
    }
    return true;
  }
  if (tag == QLatin1String("cad")) {
    t->readCadElement(text);
    return true;
  }
  if (tag == QLatin1String("params")) {
    if (readParams(t))
      return true;
    addMessage(QStringLiteral("Cannot interpret section-type parameters"));
    return false;
  }
  if (tag == QLatin1String("material"))
    return readMaterial(t);
  if (tag == QLatin1String("shape")) {
    bool ok = false;
    // The writer leaves the flip out when it is 0. A missing attribute is an empty string here,
    // the conversion fails, and the flip is set to 0 below, so both directions agree.
    const int flip = attributes.value(QLatin1String("flip")).toString().trimmed().toInt(&ok);
    // A shape the document lacks is the section's, as it was when the type
    // took the section; an empty name (a flip kept without a shape) is none.
    absSectionShape *found = text.isEmpty() ? nullptr : findShape(lists.shapes, text);
    // This works only once the section has been read, which the writer ensures by putting the
    // shape after it.
    if (!found && t->section && !text.isEmpty())
      found = t->section->shape;
    t->setShape(found);
    t->setFlip(ok ? flip : 0);
    return true;
  }
  if (tag == QLatin1String("section"))
    return readSection(t);
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ advanced cross-section

QTextStream &writeElement(QTextStream &stream, const absASG *asg) {
  stream.reset();
  writeElementOpen(asg, stream);
  writeChild(stream, QStringLiteral("content"), escapedXml(asg->content));
  writeElementClose(asg, stream);
  return stream;
}

bool absASG::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *asg = static_cast<absASG *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  if (tag == QLatin1String("content")) {
    asg->setContent(text);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ kinds

std::vector<xmlElementKind> propertyElementKinds(const structureModels_t &m) {
  // A table that is null adds no kind. The kinds stand in the order of their references: a section
  // names a shape, a type names a section and a shape, and a member names a type.
  std::vector<xmlElementKind> kinds;
  using settle = nameSettling_t;
  if (m.shapes)
    kinds.push_back(
        entityElementKind<absSectionShape, modelSectionShape, absSectionShape::xmlSubhandler>(
            QStringLiteral("SectionShape"), m.shapes, false, settle::consolidate, &writeElement));
  if (m.asgs)
    kinds.push_back(entityElementKind<absASG, modelASG, absASG::xmlSubhandler>(
        QStringLiteral("asg"), m.asgs, false, settle::consolidate, &writeElement));
  // Readers that look up names get the whole set of tables as a last argument, for their
  // constructor. Shapes and "asg" elements refer to no other entity and do without it.
  if (m.sections)
    kinds.push_back(entityElementKind<absSection, modelSection, absSection::xmlSubhandler>(
        QStringLiteral("Section"), m.sections, false, settle::consolidate, &writeElement, m));
  if (m.sectionTypes)
    kinds.push_back(entityElementKind<absSecType, modelSectionType, absSecType::xmlSubhandler>(
        QStringLiteral("SectionType"), m.sectionTypes, false, settle::consolidate, &writeElement,
        m));
  if (m.members) {
    kinds.push_back(entityElementKind<objMember, modelMember, objMember::xmlSubhandler>(
        QStringLiteral("Member"), m.members, false, settle::renameUnique, &writeElement, m));
    // The member's writer only reads the member and the entities it names, and writes to the
    // stream it is given. It has to stay free of shared state that it changes for members to be
    // written concurrently.
    kinds.back().writesConcurrently = true;
  }
  return kinds;
}
