// The transfer export: the structural model written as a transfer file.
// It only reads the model. The file is written to a temporary file beside
// the target and takes the target's place only once it was written whole.

#include "document/document.h"

#include "app/appglobals.h"
#include "entities/absmaterial.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/entitytype.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/numeric.h"
#include "entities/objdistload.h"
#include "entities/objdof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "fileformat/stdiofile.h"
#include "legacy/transferformat.h"
#include "models/messagepresenter.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsectiontype.h"
#include "views/membershipops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {
constexpr double tiny = 1.0 / 1099511627776.0; // 2^-40
// Names listed in the warning, at most this many.
constexpr int listedNames = 10;

QString shapeText(const absSecType *type) {
  if (!type->shape)
    return QStringLiteral("Custom");
  const QString name = type->shape->name();
  if (name == QLatin1String("Elliptical"))
    return QStringLiteral("Oval Hollow");
  if (name == QLatin1String("I"))
    return QStringLiteral("IBeam");
  if (name == QLatin1String("Rectangular"))
    return QStringLiteral("Rectangle Hollow");
  return name;
}

// A load's loadcases in name order: the set itself is ordered by address,
// which would change the file from run to run.
std::vector<groupLoadcase *> inNameOrder(const loadcaseSet_t &set) {
  std::vector<groupLoadcase *> out(set.items.begin(), set.items.end());
  std::sort(out.begin(), out.end(), [](const groupLoadcase *a, const groupLoadcase *b) {
    const int c = abstractEntity::compareSortKeys(a->nameView(), b->nameView());
    return c ? c < 0 : a->nameView() < b->nameView();
  });
  return out;
}

// The length of v, also where its square would pass the largest double.
double magnitudeOf(const vector3 &v) {
  const double length = v.length();
  const double largest = std::max({std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())});
  if (!std::isinf(length) || !std::isfinite(largest))
    return length;
  const double scale = std::ldexp(1.0, std::ilogb(largest));
  return (v * (1.0 / scale)).length() * scale;
}

// v over its length: a vector along a global axis gives that axis exactly.
vector3 unitOf(const vector3 &v, double length) {
  return {v.x() / length, v.y() / length, v.z() / length};
}

// The load a record's value gives when read along the unit direction d: its
// components are kept to whole units.
vector3 readAlong(const vector3 &d, double value) {
  return roundedVector(d * value, 0);
}

// The doubles in their order as integers (both zeros as 0), and back.
std::int64_t orderOf(double x) {
  std::int64_t i;
  std::memcpy(&i, &x, sizeof i);
  return i < 0 ? INT64_MIN - i : i;
}
double fromOrder(std::int64_t i) {
  if (i < 0)
    i = INT64_MIN - i;
  double x;
  std::memcpy(&x, &i, sizeof x);
  return x;
}

// The value nearest q whose reading along d is v, true; q and false when
// none is. Each component's reading grows (or falls) with the value, so the
// values read as that component form an interval, and those read as v the
// intervals' common part.
bool valueReadAs(const vector3 &v, const vector3 &d, double q, double &value) {
  value = q;
  if (readAlong(d, q) == v)
    return true;
  std::int64_t lo = orderOf(-DBL_MAX), hi = orderOf(DBL_MAX);
  for (int i = 0; i < 3 && lo <= hi; ++i) {
    if (d[i] == 0) {
      if (v[i] != 0)
        return false;
      continue;
    }
    const double sign = d[i] > 0 ? 1 : -1;
    const double target = sign * v[i];
    auto reading = [&](std::int64_t k) { return sign * roundToPowerOfTen(d[i] * fromOrder(k), 0); };
    // The first value in [lo, hi] whose reading passes the target, or
    // reaches it when `reach`.
    auto first = [&](bool reach) {
      std::int64_t a = lo, b = hi + 1;
      while (a < b) {
        const std::int64_t mid = a + std::int64_t((std::uint64_t(b) - std::uint64_t(a)) / 2);
        const double r = reading(mid);
        if (reach ? r >= target : r > target)
          b = mid;
        else
          a = mid + 1;
      }
      return a;
    };
    const std::int64_t from = first(true), to = first(false) - 1;
    lo = from;
    hi = to;
  }
  if (lo > hi)
    return false;
  value = fromOrder(std::clamp(orderOf(q), lo, hi));
  return true;
}

// Steps of a few units in the last place of each component, the nearest
// first: where a direction read back from a load is not quite the axis it
// was read along, that axis lies among these steps from it.
const std::vector<std::array<int, 3>> &nearbySteps() {
  static const std::vector<std::array<int, 3>> steps = [] {
    std::vector<std::array<int, 3>> out;
    for (int x = -2; x <= 2; ++x)
      for (int y = -2; y <= 2; ++y)
        for (int z = -2; z <= 2; ++z)
          out.push_back({x, y, z});
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
      return std::abs(a[0]) + std::abs(a[1]) + std::abs(a[2]) <
             std::abs(b[0]) + std::abs(b[1]) + std::abs(b[2]);
    });
    return out;
  }();
  return steps;
}

// The axis (as written) and values of one load record; a point load has
// one value.
struct loadRecord_t {
  vector3 axis;
  double values[2] = {0, 0};
  bool operator==(const loadRecord_t &o) const {
    return axis == o.axis && values[0] == o.values[0] && values[1] == o.values[1];
  }
  bool operator<(const loadRecord_t &o) const {
    for (int i = 0; i < 3; ++i)
      if (axis[i] != o.axis[i])
        return axis[i] < o.axis[i];
    return values[0] != o.values[0] ? values[0] < o.values[0] : values[1] < o.values[1];
  }
};

// The restraints of the plain pin: the import gives a pinned end the first
// DOF with these and no springs.
constexpr int pinBits = 0x0F;

struct transferExport_t {
  document *doc = nullptr;
  std::FILE *file = nullptr;
  transferIndex_t index;
  transferAxisTable memberAxes;
  transferAxisTable loadAxes;
  bool complexPins = false;
  bool loadsOnFreeNodes = false;
  int groups = 0, supports = 0, types = 0, loadcases = 0, loads = 0;
  // What the file cannot hold as it stands: names written cleaned, and
  // entities left out because the import would refuse them.
  QStringList cleanedNames;
  QStringList cutNames;
  QStringList unlinkedMembers;
  // The members written: those with both end nodes (a record without both
  // is refused); their groups and section types are the ones written.
  std::vector<objMember *> members;
  QStringList caselessLoads;
  QStringList memberlessLoads;
  QStringList loadsOnFreeNodeNames;
  // The first written member at each node, and at which end (0 A, 1 B).
  std::unordered_map<const objNode *, std::pair<const objMember *, int>> firstMember;
  // The restraint bits an "S" record carries: the import reads every later
  // DOF of those bits as the first.
  bool bitsWritten[64] = {};
  bool pinWritten = false;
  // What the format cannot hold, by kind: the entities concerned, counted
  // once each, and the names of the first few (more are not kept).
  struct lostKind_t {
    QString what;
    QStringList names;
    std::unordered_set<const abstractEntity *> entities;
  };
  std::vector<lostKind_t> lost;

  void addLost(const QString &what, const abstractEntity *entity) {
    auto kind =
        std::find_if(lost.begin(), lost.end(), [&](const lostKind_t &k) { return k.what == what; });
    if (kind == lost.end())
      kind = lost.insert(lost.end(), lostKind_t{what, {}, {}});
    if (kind->entities.insert(entity).second && kind->names.size() <= listedNames)
      kind->names << entity->name();
  }

  int indexOf(const abstractEntity *e) const {
    const auto it = index.find(e);
    return it == index.end() ? 0 : it->second;
  }
  QString name(const abstractEntity *e) { return part(e->name(), e); }
  // A name cut to the item's length is told apart from one whose
  // characters were replaced; one may be both.
  QString part(const QString &text, const abstractEntity *owner) {
    bool changed = false;
    const QString out = transferName(text, &changed);
    if (changed && owner) {
      if (text.size() > transferItemLength)
        cutNames << owner->name();
      if (out != text.left(out.size()))
        cleanedNames << owner->name();
    }
    return out;
  }
  void real(double v) {
    std::fputc(' ', file);
    writeReal(file, v);
  }
  // The one group carried: the first by name, as for the group set.
  void groupList(const abstractEntity *item) {
    const int g = indexOf(membershipOps::firstGroupOf(item));
    if (g)
      std::fprintf(file, "\t1 %2d\n", g);
    else
      std::fputs("\t0\n", file);
  }

  void write();
  void writeSupport(const objDOF *dof, const QString &name, int bits);
  void writePin();
  void noteLostFeatures();
  void writeGroups();
  void writeNodes();
  void writeSectionTypes();
  void writeMembers();
  void writeLoadcases(const std::vector<groupLoadcase *> &cases);
  void writeLoadHead(char kind, int member, int axis, const std::vector<groupLoadcase *> &cases,
                     int points);
  loadRecord_t along(vector3 u, const vector3 &A, const vector3 &B, bool global) const;
  bool pointRecord(const vector3 &v, loadRecord_t &out) const;
  std::vector<loadRecord_t> distRecords(const vector3 &A, const vector3 &B, bool global) const;
  template <typename Split> loadRecord_t settled(loadRecord_t r, Split split) const;
  void writeNodeLoads();
  void writeDistLoads();
  QStringList problems() const;
};

void transferExport_t::write() {
  for (objMember *m : doc->memberModel->container.rows())
    if (m->nodeA && m->nodeB)
      members.push_back(m);
    else
      unlinkedMembers << m->name();
  std::fprintf(file, "V:%d", 3);
  writeStringList(file, {QStringLiteral("ORMO-IV")});
  std::fputc('\n', file);
  writeGroups();
  writeNodes();
  writeSectionTypes();
  writeMembers();
  writeNodeLoads();
  writeDistLoads();
  noteLostFeatures();
}

// An "S" record. Its restraint bits are all the import keeps of a DOF: a
// DOF whose bits an earlier record carries reads back as that one.
void transferExport_t::writeSupport(const objDOF *dof, const QString &name, int bits) {
  const int i = ++supports;
  if (dof)
    index[dof] = i;
  std::fprintf(file, "S:%2d", i);
  writeStringList(file, padStringList({name}, 1, QStringLiteral("DOF %1").arg(i)));
  std::fprintf(file, " %2d\n", bits);
  if (!bitsWritten[bits])
    bitsWritten[bits] = true;
  else if (dof)
    addLost(QStringLiteral("DOFs read back as another with the same restraints"), dof);
  if (dof && dof->hasSprings)
    addLost(QStringLiteral("Support springs"), dof);
}

// A pinned end reads back as the first DOF of the plain pin's restraints:
// when no support carried those, one is written before the first pinned
// end, the first plain pin (no springs) among the ends, else a new one.
void transferExport_t::writePin() {
  if (pinWritten)
    return;
  pinWritten = true;
  if (bitsWritten[pinBits])
    return;
  const objDOF *pin = nullptr;
  for (const objMember *m : members) {
    for (const objDOF *end : {m->dofA, m->dofB})
      if (end && end->restrained == pinBits && !end->hasSprings) {
        pin = end;
        break;
      }
    if (pin)
      break;
  }
  writeSupport(pin, pin ? name(pin) : QStringLiteral("Pinned"), pinBits);
}

void transferExport_t::writeGroups() {
  // Only a node's or member's first group (by name) is carried; the set is
  // walked in the order the groups were met.
  std::vector<groupGroup *> set;
  std::unordered_set<const groupGroup *> seen;
  auto take = [&](const abstractEntity *item) {
    groupGroup *first = membershipOps::firstGroupOf(item);
    if (first && seen.insert(first).second)
      set.push_back(first);
  };
  for (objNode *n : doc->nodeModel->container.rows())
    take(n);
  for (objMember *m : members)
    take(m);
  for (groupGroup *g : set) {
    const int i = ++groups;
    index[g] = i;
    std::fprintf(file, "Q:%2d", i);
    writeStringList(file, padStringList({name(g)}, 1, QStringLiteral("Geometry %1").arg(i)));
    std::fprintf(file, " %d %d ", g->usage == groupGroup::usageAnalysis ? 1 : 0,
                 int(g->memberColour.color.rgb() & 0xFFFFFF));
    writeReal(file, g->memberColour.color.alphaF(), false);
    std::fputc('\n', file);
  }
}

void transferExport_t::writeNodes() {
  int n = 0;
  for (objNode *node : doc->nodeModel->container.rows()) {
    index[node] = ++n;
    const objDOF *dof = node->dof && node->dof->restrained ? node->dof : nullptr;
    if (dof && !indexOf(dof))
      writeSupport(dof, name(dof), int(dof->restrained) & 63);
    const vector3 &p = node->computedPosition();
    std::fprintf(file, "N:%3d (", n);
    writeReal(file, p.x());
    real(p.y());
    real(p.z());
    std::fprintf(file, ") %2d\n", indexOf(dof));
    groupList(node);
  }
}

void transferExport_t::writeSectionTypes() {
  for (objMember *m : members) {
    absSecType *type = m->sectionType;
    if (!type || indexOf(type) || !type->isValid())
      continue;
    const int i = ++types;
    index[type] = i;
    std::fprintf(file, "T:%2d", i);
    QStringList material;
    if (type->material)
      material << name(type->material);
    writeStringList(file, padStringList(material, 1, QStringLiteral("Custom")));
    QStringList parts = designationParts(type->section ? type->section->name() : QString());
    for (QString &p : parts)
      p = part(p, type->section);
    parts = padStringList(parts, 3, QStringLiteral("Custom"));
    // The import joins the parts again: a name they do not give back is
    // one the format cannot hold. A library section it finds by its parts.
    if (type->section && !type->section->isLibrary() &&
        designationName(parts) != type->section->name() &&
        !cleanedNames.contains(type->section->name()))
      cleanedNames << type->section->name();
    writeStringList(file, parts);
    writeStringList(file, {type->shape ? part(shapeText(type), type->shape) : shapeText(type)});
    const double *v = type->values;
    std::fputs(" U\n\t", file);
    writeReal(file, v[absSecType::valueDensity]);
    real(v[absSecType::valueE]);
    real(v[absSecType::valueG]);
    std::fputs("\n\t", file);
    writeReal(file, v[absSecType::valueArea]);
    real(v[absSecType::valueDepth]);
    real(v[absSecType::valueFlange]);
    real(v[absSecType::valueIxx]);
    real(v[absSecType::valueIyy]);
    std::fputs("\n\t", file);
    writeReal(file, v[absSecType::valueJ]);
    real(v[absSecType::valueWeb]);
    real(v[absSecType::valueZxx]);
    real(v[absSecType::valueZyy]);
    const double width = v[absSecType::valueWidth];
    if (type->generator.kind == absSecType::generator_t::kindOpen) {
      const double *g = type->generator.params;
      real(g[0]);
      std::fputs("\n\t", file);
      writeReal(file, g[6]);
      real(g[4]);
      real(g[5]);
      real(g[7]);
    } else {
      real(width);
      std::fputs("\n\t", file);
      writeReal(file, width / 2);
      real(width);
      real(v[absSecType::valueFlange]);
      real(width / 2);
    }
    std::fputc('\n', file);
  }
}

void transferExport_t::writeMembers() {
  int n = 0;
  for (objMember *m : members) {
    index[m] = ++n;
    firstMember.emplace(m->nodeA, std::make_pair(m, 0));
    // Read back, a load at position 1 goes to the node nearest the end,
    // end A first: where both ends come back at one place, the file cannot
    // name end B, so a load there is not carried by this member.
    if (!(roundedToTenthMillimetre(m->nodeA->computedPosition()) ==
          roundedToTenthMillimetre(m->nodeB->computedPosition())))
      firstMember.emplace(m->nodeB, std::make_pair(m, 1));
    transferAxis_t axis;
    axis.global = true;
    axis.orthogonal = false;
    axis.defined = true;
    const memberAxis_t orientation = m->axis();
    if (orientation.mode == memberAxis_t::modeNode && orientation.node)
      axis.node = orientation.node;
    else
      axis.direction = orientation.direction(vector3());
    const int axisIndex = memberAxes.write(file, 'O', axis, index);
    auto endLetter = [&](const objDOF *dof) {
      if (dof && !complexPins && (dof->restrained != pinBits || dof->hasSprings))
        complexPins = true;
      return dof ? 'P' : 'F';
    };
    const char a = endLetter(m->dofA);
    const char b = endLetter(m->dofB);
    if (a == 'P' || b == 'P')
      writePin();
    for (const objDOF *end : {m->dofA, m->dofB})
      if (end && end->restrained == pinBits && !end->hasSprings && !indexOf(end))
        addLost(QStringLiteral("DOFs read back as another with the same restraints"), end);
    std::fprintf(file, "M:%3d %3d - %3d %c%c %2d %2d\n", n, indexOf(m->nodeA), indexOf(m->nodeB), a,
                 b, indexOf(m->sectionType), axisIndex);
    groupList(m);
  }
}

void transferExport_t::writeLoadcases(const std::vector<groupLoadcase *> &cases) {
  for (groupLoadcase *c : cases)
    if (!indexOf(c)) {
      const int i = ++loadcases;
      index[c] = i;
      std::fprintf(file, "C:%2d", i);
      writeStringList(file, padStringList({name(c)}, 1, QStringLiteral("Loadcase %1").arg(i)));
      std::fputc('\n', file);
    }
}

void transferExport_t::writeLoadHead(char kind, int member, int axis,
                                     const std::vector<groupLoadcase *> &cases, int points) {
  std::fprintf(file, "L:%3d %c %3d %2d %d", ++loads, kind, member, axis, int(cases.size()));
  for (groupLoadcase *c : cases)
    std::fprintf(file, " %2d", indexOf(c));
  std::fprintf(file, " %d\n", points);
}

// The record of a load whose ends act as A and B along about u (turned to
// components that sum to at least 0), so that what it reads back as gives
// it again where it can: an equal axis written before stands for u, and
// the values are A's and B's parts along the axis that read back as A and
// B. A new axis is the first of u and the directions a few steps from it
// (each one that a write would keep as it is) along which such values are
// found: a load read back from the record, whose own direction has drifted
// a step or two from the axis, finds that axis again.
loadRecord_t transferExport_t::along(vector3 u, const vector3 &A, const vector3 &B,
                                     bool global) const {
  if (u.x() + u.y() + u.z() < 0)
    u = -u;
  transferAxis_t axis;
  axis.global = global;
  axis.defined = true;
  loadRecord_t first;
  for (const std::array<int, 3> &step : nearbySteps()) {
    for (int i = 0; i < 3; ++i)
      axis.direction[i] = fromOrder(orderOf(u[i]) + step[i]);
    loadRecord_t r;
    r.axis = loadAxes.writtenDirection(axis);
    const bool original = step == nearbySteps().front();
    if (!original && !(r.axis == axis.direction))
      continue;
    const vector3 d = transferLoadDirection(r.axis);
    const double dd = d.dot(d);
    if (!(dd > 0)) {
      // No direction: loads too small to keep.
      r.values[0] = magnitudeOf(A);
      r.values[1] = magnitudeOf(B);
      return r;
    }
    bool exact = valueReadAs(A, d, A.dot(d) / dd, r.values[0]);
    exact = valueReadAs(B, d, B.dot(d) / dd, r.values[1]) && exact;
    if (original)
      first = r;
    if (exact)
      return r;
    // An axis written before is the only one this load may take.
    if (original && !(r.axis == u))
      break;
  }
  return first;
}

// A point load's record, along its own direction. False when it is too
// short to keep.
bool transferExport_t::pointRecord(const vector3 &v, loadRecord_t &out) const {
  const double magnitude = magnitudeOf(v);
  if (!(magnitude >= tiny))
    return false;
  out = along(unitOf(v, magnitude), v, vector3(), true);
  return true;
}

// A distributed load's records: one along its direction when its ends act
// along one line, else one per global axis it has a component on.
std::vector<loadRecord_t> transferExport_t::distRecords(const vector3 &A, const vector3 &B,
                                                        bool global) const {
  const double magA = magnitudeOf(A), magB = magnitudeOf(B);
  const vector3 uA = magA >= tiny ? unitOf(A, magA) : A;
  const vector3 uB = magB >= tiny ? unitOf(B, magB) : B;
  auto below = [](const vector3 &v) {
    return std::fabs(v.x()) < tiny && std::fabs(v.y()) < tiny && std::fabs(v.z()) < tiny;
  };
  if (below(uA - uB) || below(uA + uB))
    return {along(uA, A, B, global)};
  std::vector<loadRecord_t> out;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(A[i]) >= tiny || std::fabs(B[i]) >= tiny) {
      vector3 unit, a, b;
      unit[i] = 1;
      a[i] = A[i];
      b[i] = B[i];
      out.push_back(along(unit, a, b, global));
    }
  return out;
}

// The record to write for a load, so that the load read back from it is
// written alike. Read back, a record gives its values along its axis made
// unit, kept to whole units, and the record of that load (what `split`
// makes of it) may differ in the last digits. So the record is replaced by
// the one of what it reads back as until one comes round again; the least
// of that round (as a rule a record that reads back as itself) is written.
// A load read back from it starts in the same round and ends at the same
// record.
template <typename Split>
loadRecord_t transferExport_t::settled(loadRecord_t r, Split split) const {
  std::vector<loadRecord_t> met;
  for (int step = 0; step < 16; ++step) {
    const auto again = std::find(met.begin(), met.end(), r);
    if (again != met.end())
      return *std::min_element(again, met.end());
    met.push_back(r);
    const vector3 d = transferLoadDirection(r.axis);
    loadRecord_t next;
    // Read back, it would be written as something else than one record.
    if (!split(readAlong(d, r.values[0]), readAlong(d, r.values[1]), next))
      return met.front();
    r = next;
  }
  return r;
}

void transferExport_t::writeNodeLoads() {
  for (objNodeLoad *load : doc->nodeLoadModel->container.rows()) {
    const int cases = int(load->loadcases.items.size());
    if (cases < 1 || cases > 255) {
      caselessLoads << load->name();
      continue;
    }
    const std::vector<groupLoadcase *> loadcaseList = inNameOrder(load->loadcases);
    writeLoadcases(loadcaseList);
    const auto at = firstMember.find(load->node);
    if (at == firstMember.end()) {
      loadsOnFreeNodes = true;
      loadsOnFreeNodeNames << load->name();
      continue;
    }
    const int member = indexOf(at->second.first);
    const double position = at->second.second;
    auto one = [&](char kind, const vector3 &v) {
      loadRecord_t r;
      if (!pointRecord(v, r))
        return;
      r = settled(r, [this](const vector3 &read, const vector3 &, loadRecord_t &out) {
        return pointRecord(read, out);
      });
      transferAxis_t axis;
      axis.defined = true;
      axis.direction = r.axis;
      const int axisIndex = loadAxes.write(file, 'A', axis, index);
      writeLoadHead(kind, member, axisIndex, loadcaseList, 1);
      std::fputc('\t', file);
      writeReal(file, position);
      real(r.values[0]);
      std::fputc('\n', file);
    };
    one('P', load->computedLinear());
    one('M', load->computedMoment());
  }
}

void transferExport_t::writeDistLoads() {
  for (objDistLoad *load : doc->distLoadModel->container.rows()) {
    const int cases = int(load->loadcases.items.size());
    if (cases < 1 || cases > 255) {
      caselessLoads << load->name();
      continue;
    }
    const int member = indexOf(load->member);
    if (!member) {
      memberlessLoads << load->name();
      continue;
    }
    const std::vector<groupLoadcase *> loadcaseList = inNameOrder(load->loadcases);
    writeLoadcases(loadcaseList);
    const bool global = !load->localAxes;
    for (loadRecord_t r : distRecords(load->computedLinearA, load->computedLinearB, global)) {
      r = settled(r, [&](const vector3 &A, const vector3 &B, loadRecord_t &out) {
        const std::vector<loadRecord_t> records = distRecords(A, B, global);
        if (records.size() != 1)
          return false;
        out = records.front();
        return true;
      });
      transferAxis_t axis;
      axis.global = global;
      axis.defined = true;
      axis.direction = r.axis;
      const int axisIndex = loadAxes.write(file, 'A', axis, index);
      writeLoadHead('T', member, axisIndex, loadcaseList, 2);
      std::fputc('\t', file);
      writeReal(file, 0.0);
      real(r.values[0]);
      std::fputs("\n\t", file);
      writeReal(file, 1.0);
      real(r.values[1]);
      std::fputc('\n', file);
    }
  }
}

// Features of the model that the format has no place for.
void transferExport_t::noteLostFeatures() {
  for (const absSecType *type : doc->sectionTypeModel->container.rows()) {
    if (!indexOf(type))
      continue;
    const double *v = type->values;
    if (type->flip)
      addLost(QStringLiteral("Section type flips"), type);
    if (type->generator.kind != absSecType::generator_t::kindNone)
      addLost(QStringLiteral("Section generator settings"), type);
    if (v[absSecType::valueAlpha] != 0 || v[absSecType::valuePy] != 0)
      addLost(QStringLiteral("Thermal expansion and yield strength"), type);
    for (int i :
         {absSecType::valueD_t, absSecType::valueB_t, absSecType::valueSxx, absSecType::valueSyy})
      if (v[i] != 0) {
        addLost(QStringLiteral("Section values D/t, B/t, Sxx and Syy"), type);
        break;
      }
    // A shape comes back by its name alone: its outline only where the
    // reading model has a shape of that name (a library's).
    if (type->shape && !type->shape->isLibrary() &&
        !(type->shape->surfaces.empty() && type->shape->cylinders.empty()))
      addLost(QStringLiteral("Section shape outlines"), type->shape);
  }
  for (const objNode *n : doc->nodeModel->container.rows())
    if (n->groups.items.size() > 1)
      addLost(QStringLiteral("Memberships of more than one group"), n);
  for (const objMember *m : members)
    if (m->groups.items.size() > 1)
      addLost(QStringLiteral("Memberships of more than one group"), m);
  for (const objDistLoad *load : doc->distLoadModel->container.rows()) {
    if (!indexOf(load->member))
      continue;
    if (load->torsionA != 0 || load->torsionB != 0)
      addLost(QStringLiteral("Torsion of distributed loads"), load);
    if (load->shape != 0 || load->from != 0 || load->to != 0)
      addLost(QStringLiteral("Shapes and shortened spans of distributed loads"), load);
  }
  for (const abstractEntity *e : doc->settlementModel->container.rows())
    addLost(QStringLiteral("Settlements"), e);
  for (const abstractEntity *e : doc->lofModel->container.rows())
    addLost(QStringLiteral("Lack of fit"), e);
  for (const abstractEntity *e : doc->thermalModel->container.rows())
    addLost(QStringLiteral("Thermal effects"), e);

  // Kinds the format has no record for at all. Library items are not the
  // model's own: the reading model has its libraries.
  static const std::pair<int, const char *> leftOut[] = {
      {entityType::typeCombination, "Combinations"},
      {entityType::typeSwaycase, "Swaycases"},
      {entityType::typeMasscase, "Masscases"},
      {entityType::typeNaturalMode, "Natural modes"},
      {entityType::typeForcing, "Forcings"},
      {entityType::typeFootfall, "Footfall cases"},
      {entityType::typeExpression, "Expressions"},
      {entityType::typePoint, "Drawing objects"},
      {entityType::typeLine, "Drawing objects"},
      {entityType::typeCircle, "Drawing objects"},
      {entityType::typePlane, "Drawing objects"},
      {entityType::typeDimension, "Drawing objects"},
      {entityType::typeText, "Drawing objects"},
      {entityType::typeInk, "Drawing objects"},
      {entityType::typeSheet, "Sheets"},
      {entityType::typeCamera, "Cameras"},
      {entityType::typeReport, "Reports"},
      {entityType::typeTitle, "Titles"},
      {entityType::typeStyle, "Styles"},
      {entityType::typeResource, "Images"}};
  for (const auto &[type, what] : leftOut)
    for (modelBaseclass_statics *model : doc->allModels) {
      if (model->typeCode() != type)
        continue;
      const QString kind = QStringLiteral("%1, left out").arg(QLatin1String(what));
      for (int row = 0, n = model->count(); row < n; ++row)
        if (const abstractEntity *e = model->entityAt(row); e && !e->isLibrary())
          addLost(kind, e);
    }
  // The format has no record for results: the cases that hold them.
  if (doc->resultsExist) {
    const ptrarray<abstractEntity> holding = doc->casesHoldingResults();
    for (const abstractEntity *c : holding.items)
      addLost(QStringLiteral("Stored results, left out"), c);
  }
  // A loadcase is written with the first load in it that is written.
  for (const abstractEntity *c : doc->loadcaseModel->container.rows())
    if (!indexOf(c) && !c->isLibrary())
      addLost(QStringLiteral("Loadcases without a load written, left out"), c);
}

// A kind with the count of its entities and the first few names.
QString listed(const QString &what, QStringList names, int count = -1) {
  names.removeDuplicates();
  if (count < 0)
    count = int(names.size());
  QStringList shown;
  for (const QString &n : names.mid(0, listedNames))
    shown << n.toHtmlEscaped();
  if (count > listedNames)
    shown << QStringLiteral("...");
  return QStringLiteral("%1: %2 (%3)").arg(what).arg(count).arg(shown.join(QStringLiteral("; ")));
}

QStringList transferExport_t::problems() const {
  QStringList items;
  if (complexPins)
    items << QStringLiteral("Complex member pins");
  if (loadsOnFreeNodes)
    items << listed(QStringLiteral("Loads act on nodes with no connecting members"),
                    loadsOnFreeNodeNames);
  if (!unlinkedMembers.isEmpty())
    items << listed(QStringLiteral("Members without two end nodes, left out"), unlinkedMembers);
  if (!caselessLoads.isEmpty())
    items << listed(QStringLiteral("Loads in no loadcase, left out"), caselessLoads);
  if (!memberlessLoads.isEmpty())
    items << listed(QStringLiteral("Distributed loads without a member, left out"),
                    memberlessLoads);
  for (const lostKind_t &kind : lost)
    items << listed(kind.what, kind.names, int(kind.entities.size()));
  if (!cleanedNames.isEmpty())
    items << listed(QStringLiteral("Names written with the characters the format cannot hold "
                                   "replaced"),
                    cleanedNames);
  if (!cutNames.isEmpty())
    items << listed(QStringLiteral("Names cut to %1 characters").arg(transferItemLength), cutNames);
  return items;
}
} // namespace

bool document::exportTransferFile(QFile *device) {
  if (!device)
    return false;
  const QString path = device->fileName();
  bool written = false;
  QStringList items;
  {
    waitCursorScope wait;
    // A temporary file beside the target, so that the rename that puts it
    // in place does not cross file systems.
    QTemporaryFile temporary(QFileInfo(path).absoluteDir().filePath(
        QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())));
    temporary.setAutoRemove(false);
    if (!path.isEmpty() && temporary.open()) {
      const QString temporaryPath = temporary.fileName();
      temporary.close();
      stdioFile_t out(temporaryPath, QStringLiteral("w"));
      if (out.file) {
        transferExport_t x;
        x.doc = this;
        x.file = out.file;
        x.write();
        items = x.problems();
        const bool streamOk = !std::ferror(out.file) && std::fflush(out.file) == 0;
        written = out.close() && streamOk;
      }
      if (written) {
        // The new file takes the permissions of the one it replaces, or
        // the usual ones for a new file.
        const QFileDevice::Permissions permissions =
            QFile::exists(path)
                ? QFile::permissions(path)
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(temporaryPath, permissions);
        written = std::rename(QFile::encodeName(temporaryPath).constData(),
                              QFile::encodeName(path).constData()) == 0;
      }
      if (!written)
        QFile::remove(temporaryPath);
    }
  }
  if (!written)
    messagePresenter::warn(QStringLiteral("The file could not be correctly exported"), appName);
  else if (!items.isEmpty())
    messagePresenter::warn(
        QStringLiteral(
            "The model contains some features which may not be exported correctly:<br>%1")
            .arg(items.join(QStringLiteral(", "))),
        appName);
  return written;
}
