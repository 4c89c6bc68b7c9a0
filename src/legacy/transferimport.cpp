// The transfer import: a transfer file read record by record into a reset
// document, through the tables and the entity setters. Point loads, which
// the file places on members, become node loads at nodes made by splitting
// the members; distributed loads over part of a member are laid over the
// parts between their two positions. A file is accepted or refused whole.

#include "document/document.h"

#include "app/appglobals.h"
#include "document/entityupdate.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/numeric.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/readnames.h"
#include "fileformat/modelreader.h"
#include "fileformat/stdiofile.h"
#include "legacy/transferformat.h"
#include "models/messagepresenter.h"
#include "models/modeldof.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmaterial.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsection.h"
#include "models/modelsectionshape.h"
#include "models/modelsectiontype.h"

#include <QFileDevice>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {
constexpr double tiny = 1.0 / 1099511627776.0; // 2^-40
constexpr int pinBits = 0x0F;                  // X, Y, Z and RX restrained

// The shape's name as the export writes it, back to the model's name;
// empty for "Custom", which stands for no shape.
QString shapeNameOf(const QString &item) {
  if (item == QLatin1String("Custom"))
    return QString();
  if (item == QLatin1String("IBeam"))
    return QStringLiteral("I");
  if (item == QLatin1String("Oval Hollow"))
    return QStringLiteral("Elliptical");
  if (item == QLatin1String("Rectangle Hollow"))
    return QStringLiteral("Rectangular");
  return item;
}

quint64 recordKey(char letter, long index) {
  return (quint64((unsigned char)letter) << 32) | quint32(index);
}

struct transferImport_t {
  document *doc = nullptr;
  transferReader in{nullptr};
  QHash<quint64, abstractEntity *> records;
  QHash<quint64, transferAxis_t> axes;
  std::unordered_map<const objMember *, std::pair<objNode *, objNode *>> endNodes;
  std::unordered_map<const objMember *, std::vector<objMember *>> pieces;
  long version = 1;
  groupGroup *defaultGroup = nullptr; // made when first needed
  absSectionShape *shapes[5] = {};
  // The first DOF (table order) with each set of restraint bits and no
  // springs: the one a support or a pinned end takes.
  objDOF *dofByBits[64] = {};
  bool orthogonal = false;
  bool ok = true;
  // A name of the file enters the model as a model file's would: made
  // acceptable, with a remark.
  readNames nameRule;
  QStringList remarks;

  // A new entity of the table; a table that makes none refuses the file.
  template <typename M> auto *make(M *model, const QString &name) {
    auto *e = model->createEntity(name);
    ok = ok && e;
    return e;
  }
  // The name the model takes for one the file gives an entity of the table.
  // A name from an item the reader cut short gets the remark of a cut name.
  QString nameFor(const modelBaseclass_statics *model, const QString &stored) {
    const QString kind = elementTagOf(doc, model);
    for (const QString &item : in.cutItems())
      if (stored.contains(item))
        return nameRule.takeCut(kind, stored, transferItemLength, remarks);
    return nameRule.take(kind, stored, remarks);
  }
  template <typename T> T *record(char letter, long index) const {
    return static_cast<T *>(records.value(recordKey(letter, index), nullptr));
  }
  bool groupList(abstractEntity *entity);
  void readRecord(char letter, quint64 key);
  void readGroup(quint64 key);
  void readSupport(quint64 key);
  void readNode(quint64 key);
  void readSectionType(quint64 key);
  void linkSources(absSecType *type, const QString &materialName, const QStringList &designations);
  absSection *librarySection(const QStringList &designations) const;
  absSection *modelSection(const absSecType *type, const QStringList &designations);
  void readAxis(quint64 key);
  void readMember(quint64 key);
  void readLoad(quint64 key);
  vector3 pointAt(const objMember *member, double t) const;
  void splitAt(std::vector<objMember *> &list, const vector3 &X);
};

// Reads the group list of a node or member (version 3 on): it joins the
// last listed group, or the default group.
bool transferImport_t::groupList(abstractEntity *entity) {
  groupGroup *group = nullptr;
  if (version >= 3) {
    long count = 0;
    if (!in.readInt(count))
      return false;
    for (long i = 0; i < count; ++i) {
      long g = 0;
      if (!in.readInt(g))
        return false;
      group = record<groupGroup>('Q', g);
      if (!group)
        return false;
    }
  }
  if (!group)
    group = defaultGroup ? defaultGroup
                         : (defaultGroup = make(doc->groupModel, QStringLiteral("Default")));
  if (!group)
    return false;
  if (auto *node = dynamic_cast<objNode *>(entity))
    node->joinGroup(group);
  else if (auto *member = dynamic_cast<objMember *>(entity))
    member->joinGroup(group);
  return true;
}

void transferImport_t::readRecord(char letter, quint64 key) {
  switch (letter) {
  case 'V': {
    const QStringList product = in.readStringList();
    ok = !product.isEmpty() && !product.first().isEmpty();
    break;
  }
  case 'Q':
    readGroup(key);
    break;
  case 'S':
    readSupport(key);
    break;
  case 'N':
    readNode(key);
    break;
  case 'T':
    readSectionType(key);
    break;
  case 'A':
  case 'O':
    readAxis(key);
    break;
  case 'M':
    readMember(key);
    break;
  case 'C': {
    const QStringList name = in.readStringList();
    if (name.isEmpty()) {
      ok = false;
      break;
    }
    groupLoadcase *loadcase =
        doc->loadcaseModel->createEntity(nameFor(doc->loadcaseModel, name.first()));
    ok = loadcase != nullptr;
    if (ok)
      records.insert(key, loadcase);
    break;
  }
  case 'L':
    readLoad(key);
    break;
  default:
    break; // a letter no record uses
  }
}

void transferImport_t::readGroup(quint64 key) {
  const QStringList name = in.readStringList();
  groupGroup *group = doc->groupModel->createEntity(
      name.isEmpty() ? QString() : nameFor(doc->groupModel, name.first()));
  long flag = 0, rgb = 0;
  double alpha = 0;
  if (name.isEmpty() || !group || !in.readInt(flag) || !in.readInt(rgb) || !in.readReal(alpha)) {
    ok = false;
    return;
  }
  group->usage = flag ? groupGroup::usageAnalysis : groupGroup::usageAnnotation;
  QColor colour = QColor::fromRgb(QRgb(rgb & 0xFFFFFF));
  colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  group->nodeColour.setColor(colour);
  group->memberColour.setColor(colour);
  records.insert(key, group);
}

void transferImport_t::readSupport(quint64 key) {
  const QStringList name = in.readStringList();
  long bits = 0;
  if (name.isEmpty() || !in.readInt(bits) || bits < 0 || bits > 63) {
    ok = false;
    return;
  }
  objDOF *dof = dofByBits[bits];
  if (!dof) {
    dof = doc->dofModel->createEntity(nameFor(doc->dofModel, name.first()));
    if (!dof) {
      ok = false;
      return;
    }
    dofByBits[bits] = dof;
  }
  dof->restrained = quint8(bits);
  dof->updateHasSprings();
  dof->recomputeAndPropagate();
  records.insert(key, dof);
}

void transferImport_t::readNode(quint64 key) {
  double x = 0, y = 0, z = 0;
  long support = 0;
  if (!in.expect('(', true) || !in.readReal(x) || !in.readReal(y) || !in.readReal(z) ||
      !in.expect(')', false) || !in.readInt(support) || !objNode::acceptsCoordinate(x) ||
      !objNode::acceptsCoordinate(y) || !objNode::acceptsCoordinate(z)) {
    ok = false;
    return;
  }
  objNode *node = make(doc->nodeModel, QString());
  if (!node)
    return;
  node->setPosition(vector3(x, y, z));
  node->setDOF(record<objDOF>('S', support));
  ok = groupList(node);
  node->recomputeAndPropagate();
  records.insert(key, node);
}

void transferImport_t::readSectionType(quint64 key) {
  const QStringList materials = in.readStringList();
  const QStringList designations = in.readStringList();
  const QStringList shapeList = in.readStringList();
  absSecType *type = doc->sectionTypeModel->createEntity(QString());
  char orientation = 0;
  double v[13];
  if (!type || !in.readLetter(orientation)) {
    ok = false;
    return;
  }
  for (double &value : v)
    if (!in.readReal(value)) {
      ok = false;
      return;
    }
  const bool rotated = orientation == 'R';
  type->setDensity(v[0]);
  type->setE(v[1]);
  type->setG(v[2]);
  type->setArea(v[3]);
  if (rotated) {
    type->setWidth(v[4]);
    type->setWeb(v[5]);
    type->setIyy(v[6]);
    type->setIxx(v[7]);
    type->setJ(v[8]);
    type->setFlange(v[9]);
    type->setZyy(v[10]);
    type->setZxx(v[11]);
    type->setDepth(v[12]);
  } else {
    type->setDepth(v[4]);
    type->setFlange(v[5]);
    type->setIxx(v[6]);
    type->setIyy(v[7]);
    type->setJ(v[8]);
    type->setWeb(v[9]);
    type->setZxx(v[10]);
    type->setZyy(v[11]);
    type->setWidth(v[12]);
  }
  // The first rule whose text is a whole item of the shape list or of the
  // designation list names the shape.
  auto holds = [](const QStringList &list, const char *text) {
    return list.contains(QLatin1String(text), Qt::CaseInsensitive);
  };
  // The shape the export named, when the model has it; else the rules; a
  // shape the model lacks is made by its name (its outline is not carried).
  const QString storedShape = shapeNameOf(shapeList.value(0));
  const QString shapeName = readNames::held(storedShape);
  absSectionShape *shape =
      shapeName.isEmpty()
          ? nullptr
          : static_cast<absSectionShape *>(doc->sectionShapeModel->findByName(shapeName));
  for (int r = 0; r < 5 && !shape; ++r) {
    bool match = holds(shapeList, transferShapeRules[r].exported);
    for (const char *d : transferShapeRules[r].designations)
      match = match || holds(designations, d);
    if (match) {
      shape = shapes[r];
      break;
    }
  }
  // A name the table refuses leaves the type without: no reason to refuse
  // the file.
  if (!shape && !shapeName.isEmpty())
    shape = doc->sectionShapeModel->createEntity(nameFor(doc->sectionShapeModel, storedShape));
  type->setShape(shape);
  linkSources(type, materials.value(0), designations);
  type->recomputeAndPropagate();
  records.insert(key, type);
}

// The library section a designation list names. The list holds the name's
// parts trimmed, so "GB-UB: UB 203x133x25" comes as "GB", "UB" and
// "UB 203x133x25": a library name that splits into the same parts, as the
// export would write them, is the one.
absSection *transferImport_t::librarySection(const QStringList &designations) const {
  const QString joined = designationName(designations);
  if (joined.isEmpty())
    return nullptr;
  auto *named = static_cast<absSection *>(doc->sectionModel->findByName(readNames::held(joined)));
  if (named && named->isLibrary())
    return named;
  const QString filler = QStringLiteral("Custom");
  const QStringList wanted = padStringList(designations, 3, filler);
  for (absSection *s : doc->sectionModel->container.rows()) {
    if (!s || !s->isLibrary())
      continue;
    QStringList parts = designationParts(s->name());
    for (QString &p : parts)
      p = transferName(p, nullptr);
    if (padStringList(parts, 3, filler) == wanted)
      return s;
  }
  return nullptr;
}

// A section of the model's own that the record names, which no library
// here holds: made again by its name, holding the record's values (the
// type's, all of them, so that linking changes none), with the type's
// material and shape. A namesake that holds the same is taken; one that
// differs stays apart.
absSection *transferImport_t::modelSection(const absSecType *type,
                                           const QStringList &designations) {
  const QString joined = designationName(designations);
  if (joined.isEmpty())
    return nullptr;
  const double *v = type->values + absSecType::materialValues;
  auto *named = static_cast<absSection *>(doc->sectionModel->findByName(readNames::held(joined)));
  if (named && !named->isLibrary()) {
    bool agrees = named->material == type->material && named->shape == type->shape;
    for (int i = 0; agrees && i < absSection::valueCount; ++i)
      agrees = roundSignificant(named->value(i), 5) == v[i];
    if (agrees)
      return named;
  }
  absSection *section = doc->sectionModel->createEntity(nameFor(doc->sectionModel, joined));
  if (!section)
    return nullptr;
  for (int i = 0; i < absSection::valueCount; ++i)
    section->setValue(i, v[i]);
  section->setMaterial(type->material);
  section->setShape(type->shape);
  return section;
}

// The material and library section the record names come back. A library
// section is linked when it gives the values the record holds, and gives
// the type those the format does not carry (the plastic moduli, D/t and
// B/t); a type whose section is in no library here is linked to a section
// of the model that holds the record's values. A material the model has is
// linked when it gives the record's values, one it lacks is made from them.
// Values always win: a namesake that differs stays apart, and a name its
// table refuses is left out.
void transferImport_t::linkSources(absSecType *type, const QString &materialName,
                                   const QStringList &designations) {
  const double *v = type->values;
  absMaterial *material = nullptr;
  if (!materialName.isEmpty() && materialName != QLatin1String("Custom")) {
    material =
        static_cast<absMaterial *>(doc->materialModel->findByName(readNames::held(materialName)));
    if (!material) {
      material = doc->materialModel->createEntity(nameFor(doc->materialModel, materialName));
      if (material) {
        material->E = v[absSecType::valueE];
        material->G = v[absSecType::valueG];
        material->density = v[absSecType::valueDensity];
      }
    } else {
      // The record's values went through the type's rounding.
      bool agrees = true;
      for (int i : {absSecType::valueE, absSecType::valueG, absSecType::valueDensity})
        agrees = agrees && roundSignificant(material->value(i), 5) == v[i];
      if (!agrees)
        material = nullptr;
    }
  }
  // The values the record carries: Ixx to web thickness.
  constexpr int carriedSectionValues = 10;
  absSection *section = librarySection(designations);
  for (int i = 0; section && i < carriedSectionValues; ++i)
    if (roundSignificant(section->value(i), 5) != v[absSecType::materialValues + i])
      section = nullptr;
  if (!section) {
    if (material)
      type->setMaterial(material);
    if (absSection *own = modelSection(type, designations))
      type->setSection(own);
    return;
  }
  // The record's density, E and G stand when they are not the section's
  // material's.
  const double own[3] = {v[absSecType::valueE], v[absSecType::valueG], v[absSecType::valueDensity]};
  absSectionShape *shape = type->shape;
  type->setSection(section); // takes its material and shape too
  if (!type->shape)
    type->setShape(shape);
  if (material) {
    if (material != type->material)
      type->setMaterial(material);
  } else if (roundSignificant(type->values[absSecType::valueE], 5) != own[0] ||
             roundSignificant(type->values[absSecType::valueG], 5) != own[1] ||
             roundSignificant(type->values[absSecType::valueDensity], 5) != own[2]) {
    type->setE(own[0]);
    type->setG(own[1]);
    type->setDensity(own[2]);
  }
}

void transferImport_t::readAxis(quint64 key) {
  in.readStringList(); // the axis's name is not used
  double x = 0, y = 0, z = 0;
  long node = 0;
  char frame = 0, kind = 0;
  if (!in.expect('(', true) || !in.readReal(x) || !in.readReal(y) || !in.readReal(z) ||
      !in.expect(')', false) || !in.readInt(node) || !in.readLetter(frame) ||
      !in.readLetter(kind)) {
    ok = false;
    return;
  }
  transferAxis_t axis;
  axis.defined = true;
  if (auto *target = record<objNode>('N', node)) {
    axis.node = target;
  } else {
    axis.global = frame == 'G';
    axis.orthogonal = kind == 'O';
    axis.direction = vector3(x, y, z);
  }
  axes.insert(key, axis);
}

void transferImport_t::readMember(quint64 key) {
  long a = 0, b = 0, typeIndex = 0, axisIndex = 0;
  char endA = 0, endB = 0;
  if (!in.readInt(a) || !in.expect('-', true) || !in.readInt(b) || !in.readLetter(endA) ||
      !in.readChar(endB) || !in.readInt(typeIndex) || !in.readInt(axisIndex)) {
    ok = false;
    return;
  }
  objNode *nodeA = record<objNode>('N', a);
  objNode *nodeB = record<objNode>('N', b);
  if (!nodeA || !nodeB) {
    ok = false;
    return;
  }
  objMember *member = make(doc->memberModel, QString());
  if (!member)
    return;
  member->setNodeA(nodeA);
  member->setNodeB(nodeB);
  // An index that names no axis gives no orientation.
  const transferAxis_t axis = axes.value(recordKey('O', axisIndex));
  memberAxis_t orientation;
  if (axis.node) {
    orientation.mode = memberAxis_t::modeNode;
    orientation.node = const_cast<objNode *>(axis.node);
  } else if (axis.defined && !axis.orthogonal) {
    const vector3 &d = axis.direction;
    orientation.mode = isNegligible(d.x() - 1, -40)   ? memberAxis_t::modeX
                       : isNegligible(d.y() - 1, -40) ? memberAxis_t::modeY
                       : isNegligible(d.z() - 1, -40) ? memberAxis_t::modeZ
                                                      : memberAxis_t::modeUndefined;
  } else if (axis.defined) {
    // The normal crossed into the member's plane, snapped to the nearest
    // global axis by the size of its components.
    vector3 v =
        vector3::cross(axis.direction, nodeB->computedPosition() - nodeA->computedPosition());
    v.normalize();
    const double x = std::fabs(v.x()), y = std::fabs(v.y()), z = std::fabs(v.z());
    orientation.mode = x >= y && x >= z   ? memberAxis_t::modeX
                       : y >= x && y >= z ? memberAxis_t::modeY
                                          : memberAxis_t::modeZ;
    orthogonal = true;
  }
  member->setAxis(orientation);
  member->setDofA(endA == 'P' ? dofByBits[pinBits] : nullptr);
  member->setDofB(endB == 'P' ? dofByBits[pinBits] : nullptr);
  member->setSectionType(record<absSecType>('T', typeIndex));
  ok = groupList(member);
  member->recomputeAndPropagate();
  records.insert(key, member);
  endNodes[member] = {nodeA, nodeB};
  pieces[member] = {member};
}

vector3 transferImport_t::pointAt(const objMember *member, double p) const {
  const double t = std::round(65536.0 * p) / 65536.0;
  const auto &ends = endNodes.at(member);
  return ends.second->computedPosition() * t + ends.first->computedPosition() * (1.0 - t);
}

// Splits the first piece that holds the point (nothing within 0.001 m of
// a piece's end).
void transferImport_t::splitAt(std::vector<objMember *> &list, const vector3 &X) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    objMember *piece = list[i];
    if (!piece->nodeA || !piece->nodeB)
      continue;
    const vector3 &u = piece->direction;
    const vector3 fromA = X - piece->nodeA->computedPosition();
    const vector3 fromB = X - piece->nodeB->computedPosition();
    const double along = fromA.dot(u);
    if (along < 0 || fromB.dot(u) > 0)
      continue;
    // A point at an end splits nothing. Asked as a distance: on a member
    // longer than about 1e13 its fraction of the length cannot tell it
    // from a point just short of the end, and a node was made on the end.
    if (fromA.dot(fromA) < 1e-6 || fromB.dot(fromB) < 1e-6)
      return;
    if (piece->length > 0)
      if (objMember *second =
              doc->splitMember(piece, along / piece->length, true, false, nullptr, false))
        list.insert(list.begin() + std::ptrdiff_t(i) + 1, second);
    return;
  }
}

void transferImport_t::readLoad(quint64 key) {
  char kind = 0;
  long memberIndex = 0, axisIndex = 0, count = 0;
  if (!in.readLetter(kind) || !in.readInt(memberIndex) || !in.readInt(axisIndex) ||
      !in.readInt(count) || count < 1 || count > 255) {
    ok = false;
    return;
  }
  objMember *member = record<objMember>('M', memberIndex);
  const auto axisAt = axes.constFind(recordKey('A', axisIndex));
  if (!member || axisAt == axes.constEnd()) {
    ok = false;
    return;
  }
  const transferAxis_t axis = *axisAt;
  std::vector<groupLoadcase *> loadcases;
  for (long i = 0; i < count; ++i) {
    long c = 0;
    groupLoadcase *loadcase = in.readInt(c) ? record<groupLoadcase>('C', c) : nullptr;
    if (!loadcase) {
      ok = false;
      return;
    }
    loadcases.push_back(loadcase);
  }
  long pointCount = 0;
  if (!in.readInt(pointCount) || pointCount < 1 || pointCount > 2) {
    ok = false;
    return;
  }
  std::map<double, double> points;
  for (long i = 0; i < pointCount; ++i) {
    double p = 0, w = 0;
    if (!in.readReal(p) || !in.readReal(w) || !(p >= 0 && p <= 1)) {
      ok = false;
      return;
    }
    points[p] = w;
  }
  const bool single = kind == 'P' || kind == 'M';
  if (!(single && points.size() == 1) && !(kind == 'T' && points.size() == 2)) {
    ok = false;
    return;
  }
  if (axis.orthogonal)
    orthogonal = true;

  std::vector<objMember *> &list = pieces[member];
  for (const auto &point : points)
    splitAt(list, pointAt(member, point.first));
  entityUpdater().flushPendingUpdates();

  // The direction the values act along. A global axis given as a direction
  // needs no orientation of the member; a local or crossed one does.
  auto direction = [&](const vector3 &from) {
    vector3 d;
    if (axis.node) {
      d = axis.node->computedPosition() - from;
      d.normalize();
    } else if (axis.global && !axis.orthogonal) {
      d = transferLoadDirection(axis.direction);
    } else {
      d = vector3::fromTransferRecord(axis.direction, axis.orthogonal, member->axesValid,
                                      member->direction);
    }
    return d;
  };

  if (single) {
    const double value = points.begin()->second;
    const vector3 X = pointAt(member, points.begin()->first);
    objNode *nearest = nullptr;
    double best = 0;
    for (objMember *piece : list)
      for (objNode *n : {piece->nodeA, piece->nodeB}) {
        if (!n)
          continue;
        const vector3 d = n->computedPosition() - X;
        const double distance = d.dot(d);
        if (!nearest || distance < best) {
          nearest = n;
          best = distance;
        }
      }
    objNodeLoad *load = make(doc->nodeLoadModel, QString());
    if (!load)
      return;
    load->setNode(nearest);
    const vector3 force = direction(X) * value;
    load->setLinear(kind == 'P' ? force : vector3());
    load->setMoment(kind == 'M' ? force : vector3());
    for (groupLoadcase *c : loadcases)
      load->joinLoadcase(c);
    records.insert(key, load);
    return;
  }

  const auto first = points.begin();
  const auto second = std::next(first);
  const vector3 P0 = pointAt(member, first->first);
  const vector3 P1 = pointAt(member, second->first);
  const double span = (P1 - P0).length();
  const vector3 d = direction((P0 + P1) * 0.5);
  const vector3 F0 = d * first->second;
  const vector3 F1 = d * second->second;
  // The load on one piece, from fraction s to s2 of the span.
  auto give = [&](objMember *piece, double s, double s2) {
    objDistLoad *load = make(doc->distLoadModel, QString());
    if (!load)
      return false;
    load->setMember(piece);
    load->localAxes = !axis.global;
    load->setLinearA(F1 * s + F0 * (1 - s));
    load->setLinearB(F1 * s2 + F0 * (1 - s2));
    load->setTorsionA(0);
    load->setTorsionB(0);
    for (groupLoadcase *c : loadcases)
      load->joinLoadcase(c);
    records.insert(key, load);
    return true;
  };
  // A member whose ends lie at one place has no span to share out (and no
  // piece would take any of it): it carries the load whole, as written.
  if (!(span > 0)) {
    if (list.size() == 1)
      give(list.front(), 0, 1);
    return;
  }
  double s = 0;
  for (objMember *piece : list) {
    const vector3 a = piece->nodeA ? piece->nodeA->computedPosition() : vector3();
    const vector3 b = piece->nodeB ? piece->nodeB->computedPosition() : vector3();
    const vector3 m = (a + b) * 0.5;
    const vector3 &u = piece->direction;
    if (!((P0 - m).dot(u) < 0 && (P1 - m).dot(u) > 0))
      continue;
    const double s2 = std::min(s + piece->length / span, 1.0);
    if (!give(piece, s, s2))
      return;
    s = s2;
  }
}
} // namespace

bool document::importTransferFile(QIODevice *device) {
  auto *fileDevice = qobject_cast<QFileDevice *>(device);
  bool accepted = false;
  bool orthogonal = false;
  QStringList remarks;
  {
    waitCursorScope wait;
    stdioFile_t file(fileDevice ? fileDevice->fileName() : QString(), QStringLiteral("r"));
    transferImport_t x;
    x.doc = this;
    x.in = transferReader(file.file);
    for (int i = 0; i < 5; ++i)
      x.shapes[i] = static_cast<absSectionShape *>(
          sectionShapeModel->findByName(QLatin1String(transferShapeRules[i].shape)));
    for (objDOF *dof : dofModel->container.rows())
      if (!dof->hasSprings && !x.dofByBits[dof->restrained & 63])
        x.dofByBits[dof->restrained & 63] = dof;
    // An empty file holds no model: it is refused like any unreadable one.
    int c = file.file ? std::getc(file.file) : EOF;
    x.ok = c != EOF;
    while (x.ok && c != EOF) {
      if (c == '#' || c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
        x.in.skipLine();
      } else if (c != '\n') {
        long index = 0;
        x.ok = x.in.expect(':', false) && x.in.readInt(index) && index >= 1;
        const quint64 key = recordKey(char(c), index);
        if (x.ok && x.records.contains(key))
          x.ok = false; // a record made twice
        if (x.ok) {
          if (c == 'V')
            x.version = index;
          x.in.forgetCutItems();
          x.readRecord(char(c), key);
        }
        x.in.skipLine();
      }
      if (x.ok)
        c = std::getc(file.file);
    }
    file.close();
    // The default group is made when something first joins it, so that a
    // group of that name in the file keeps its name; a file that uses none
    // still brings it, unless it brought a group of that name itself.
    if (x.ok && !x.defaultGroup && !groupModel->findByName(QStringLiteral("Default")))
      x.make(groupModel, QStringLiteral("Default"));
    accepted = x.ok;
    orthogonal = x.orthogonal;
    x.nameRule.finish(x.remarks);
    remarks = x.remarks;
  }
  if (!accepted) {
    messagePresenter::warn(QStringLiteral("The file cannot be correctly imported"), appName);
    reset();
    return false;
  }
  if (orthogonal)
    messagePresenter::warn(
        QStringLiteral("The file contains some features which may not be importd correctly; "
                       "please check the model:<br>%1")
            .arg(QStringLiteral("Orthogonal member orientations (e.g. in X-Y plane)")),
        appName);
  showReadComments(remarks);
  return true;
}
