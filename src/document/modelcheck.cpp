// The model check report: invalid entities, consolidation candidates,
// identical entities, overlapping members and wrong grouping, as HTML.
//
// Findings are kept per entity: a line (an entity and the later entities it
// matches) is dropped only when every entity of it stands together in a line
// already kept, never because its text happens to occur inside another one.
// Candidates are found through indexes (a grid of node positions, a hash of
// member end pairs), so a model of 100,000 members is checked without
// comparing all pairs.

#include "document/document.h"
#include "entities/geometry.h"

#include "entities/groupgroup.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "models/messagepresenter.h"
#include "models/modelbaseclass.h"
#include "models/modelgroup.h"
#include "models/modelmember.h"
#include "models/modelnode.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {
constexpr double overlapDistance = 0.002;
// Ends nearer than 2^-10 (squared 2^-20) are the same end.
const double sameEndSquared = std::ldexp(1.0, -20);
const double shortestLength = std::ldexp(1.0, -40);
// Nodes coincide when each coordinate differs by less than 2^-10: a grid of
// that cell size puts coinciding nodes into neighbouring cells.
const double coincidenceCell = std::ldexp(1.0, -10);

const char *const reportStyle =
    " h1 { margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; font-family:'SanSerif'; font-size:16pt; font-weight:600; }"
    " h2 { margin-top:16px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; font-family:'SanSerif'; font-size:16pt; font-weight:600; }"
    " p { margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; font-family:'Serif'; font-size:16px; }"
    " th { padding-left:8px; padding-right:8px; padding-top:8px; padding-bottom:8px; "
    "text-indent:0px; font-family:'SanSerif'; font-size:14pt; font-weight:600; }"
    " td { border-style:none; padding-left:8px; padding-right:8px; text-indent:0px; "
    "font-family:'SanSerif'; font-size:12pt; }";

double distanceFromSegment(const vector3 &a, const vector3 &b, const vector3 &p) {
  const vector3 ab = b - a;
  const double ll = ab.dot(ab);
  double t = ll > 0 ? (p - a).dot(ab) / ll : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return (p - (a + ab * t)).length();
}

bool isFinite(const vector3 &p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}

// Points in cells of a given size, filled once and then asked. A cell is
// known by a hash of its coordinates: cells that share a hash only add
// candidates, which the exact tests then drop, so no far-out coordinate can
// break the grid.
class pointGrid {
public:
  explicit pointGrid(double size) : size(size) {}

  void add(const vector3 &p, int item) { entries.push_back({keyOf(cellOf(p)), item}); }
  // Sorts the points by cell; call once after the last add.
  void finish() {
    std::sort(entries.begin(), entries.end());
    ranges.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size();) {
      std::size_t j = i;
      while (j < entries.size() && entries[j].first == entries[i].first)
        ++j;
      ranges.emplace(entries[i].first, std::make_pair(i, j));
      i = j;
    }
  }

  struct cell_t {
    qint64 x, y, z;
  };
  cell_t cellOf(const vector3 &p) const {
    auto c = [this](double v) { return qint64(std::clamp(std::floor(v / size), -limit, limit)); };
    return {c(p.x()), c(p.y()), c(p.z())};
  }

  // Adds the keys of the 27 cells around a cell.
  static void addNeighbourhood(const cell_t &c, std::vector<quint64> &keys) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz)
          keys.push_back(keyOf({c.x + dx, c.y + dy, c.z + dz}));
  }
  // Calls f on the items of the cells with the keys (sorted and unique).
  template <typename F> void visit(const std::vector<quint64> &keys, F f) const {
    for (quint64 key : keys) {
      auto it = ranges.find(key);
      if (it != ranges.end())
        for (std::size_t i = it->second.first; i < it->second.second; ++i)
          f(entries[i].second);
    }
  }
  template <typename F> void around(const vector3 &p, F f) const {
    std::vector<quint64> keys;
    keys.reserve(27);
    addNeighbourhood(cellOf(p), keys);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    visit(keys, f);
  }

  static quint64 keyOf(const cell_t &c) {
    quint64 h = quint64(c.x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 31) ^ quint64(c.y)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 29) ^ quint64(c.z)) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
  }

private:
  static constexpr double limit = 1e15;
  double size;
  std::vector<std::pair<quint64, int>> entries;
  std::unordered_map<quint64, std::pair<std::size_t, std::size_t>> ranges;
};

// Lines of findings as positions in the checked list: the entity first, then
// the later entities it matches, ascending.
using line_t = std::vector<int>;

// Keeps the lines whose entities do not all stand in one line kept before.
// A line's later entities come after its first, so only an earlier line can
// hold all of them.
std::vector<line_t> dropContainedLines(const std::vector<line_t> &lines, int entityCount) {
  std::vector<line_t> kept;
  std::vector<std::vector<int>> keptWith(
      static_cast<std::size_t>(entityCount)); // kept lines holding an entity
  for (const line_t &line : lines) {
    if (line.empty())
      continue;
    bool contained = false;
    for (int k : keptWith[std::size_t(line.front())]) {
      const line_t &holder = kept[std::size_t(k)];
      contained = std::all_of(line.begin(), line.end(), [&](int e) {
        return std::binary_search(holder.begin() + 1, holder.end(), e) || e == holder.front();
      });
      if (contained)
        break;
    }
    if (contained)
      continue;
    for (int e : line)
      keptWith[std::size_t(e)].push_back(int(kept.size()));
    kept.push_back(line);
  }
  return kept;
}

QString nameOf(const abstractEntity *e) {
  return e->name().toHtmlEscaped();
}

QStringList lineTexts(const std::vector<line_t> &lines, const std::vector<abstractEntity *> &list) {
  QStringList texts;
  for (const line_t &line : lines) {
    QStringList names;
    for (int e : line)
      names << nameOf(list[std::size_t(e)]);
    texts << names.join(QStringLiteral(", "));
  }
  return texts;
}

// One table: a header row across all columns when a header is given, then
// the entries `columns` to a row, the last row padded with empty cells.
QString htmlTable(const QStringList &entries, int columns, const QString &header) {
  QString html = QStringLiteral("<div><table width=\"100%\" border=\"1\">");
  if (!header.isNull())
    html += QStringLiteral("<tr><th colspan=\"%1\">%2</th></tr>").arg(columns).arg(header);
  for (int i = 0; i < entries.size(); i += columns) {
    html += QStringLiteral("<tr>");
    for (int c = 0; c < columns; ++c)
      html += i + c < entries.size() ? QStringLiteral("<td>%1</td>").arg(entries[i + c])
                                     : QStringLiteral("<td></td>");
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table></div>");
}

// The entities of a model that the check looks at, in name order: library
// entities and nameless ones are left out.
std::vector<abstractEntity *> checkedEntities(modelBaseclass_statics *model) {
  std::vector<abstractEntity *> list;
  const int n = model->count();
  list.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    abstractEntity *e = model->entityAtByName(i);
    if (e && !e->isLibrary() && !e->name().isEmpty())
      list.push_back(e);
  }
  return list;
}

// Where an entity's coincidence partners are looked for: a grid of node
// positions, or the members grouped by their two end nodes. Entities with
// the same key (one exact position, one pair of end nodes) coincide with
// exactly the same entities.
class coincidenceIndex {
public:
  coincidenceIndex(int typeCode, const std::vector<abstractEntity *> &list)
      : typeCode(typeCode), list(list), grid(coincidenceCell) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (typeCode == entityType::typeNode) {
        const vector3 p = position(i);
        if (isFinite(p))
          grid.add(p, int(i));
      } else {
        byEnds[ends(i)].push_back(int(i)); // ascending: filled in list order
      }
    }
    grid.finish();
  }

  static bool handles(int typeCode) {
    return typeCode == entityType::typeNode || typeCode == entityType::typeMember;
  }

  QByteArray key(std::size_t i) const {
    quint64 bits[3];
    if (typeCode == entityType::typeNode) {
      for (int k = 0; k < 3; ++k) {
        const double v = position(i)[k] + 0.0; // -0 and +0 are one place
        std::memcpy(&bits[k], &v, sizeof v);
      }
    } else {
      const auto e = ends(i);
      bits[0] = quint64(quintptr(e.first));
      bits[1] = quint64(quintptr(e.second));
      bits[2] = 0;
    }
    return QByteArray(reinterpret_cast<const char *>(bits), sizeof bits);
  }

  // The later entities that may coincide with entity i, ascending.
  void candidates(std::size_t i, std::vector<int> &out) const {
    out.clear();
    if (typeCode == entityType::typeNode) {
      const vector3 p = position(i);
      if (!isFinite(p))
        return;
      grid.around(p, [&](int j) {
        if (j > int(i))
          out.push_back(j);
      });
      std::sort(out.begin(), out.end());
    } else {
      for (int j : byEnds.value(ends(i)))
        if (j > int(i))
          out.push_back(j);
    }
  }

private:
  vector3 position(std::size_t i) const {
    return static_cast<const objNode *>(list[i])->computedPosition();
  }
  QPair<const void *, const void *> ends(std::size_t i) const {
    const auto *m = static_cast<const objMember *>(list[i]);
    const void *a = m->nodeA, *b = m->nodeB;
    return std::less<const void *>()(a, b) ? qMakePair(a, b) : qMakePair(b, a);
  }

  int typeCode;
  const std::vector<abstractEntity *> &list;
  pointGrid grid;
  QHash<QPair<const void *, const void *>, std::vector<int>> byEnds;
};

struct modelFindings {
  QString typeName;
  QStringList invalid;
  QStringList consolidation;
  QStringList identical;
};

modelFindings checkModel(modelBaseclass_statics *model) {
  modelFindings f;
  f.typeName = model->typeName().toHtmlEscaped();
  model->resortByName();
  const std::vector<abstractEntity *> list = checkedEntities(model);
  const int n = int(list.size());

  std::unique_ptr<coincidenceIndex> index;
  bool allPairs = false;
  if (coincidenceIndex::handles(model->typeCode())) {
    index = std::make_unique<coincidenceIndex>(model->typeCode(), list);
  } else {
    // A type whose tests fail even for an entity with itself has no pairs:
    // the load tables, which can be as large as the member table, cost one
    // pass instead of all pairs.
    allPairs = std::any_of(list.begin(), list.end(), [](abstractEntity *e) {
      return e->isCoincident(e) || e->canMergeWith(e);
    });
  }

  // Earlier valid entities of each key whose lines were made, one for each
  // kind that they can be merged with. A later entity of the same key has a
  // consolidation line inside the first one's; one that can be merged with
  // such an entity, an identical line inside that one's. Both would be
  // dropped, so they are never made: a thousand nodes at one place cost a
  // thousand tests, not half a million.
  QHash<QByteArray, std::vector<int>> madeLines;
  std::vector<int> candidates;
  std::vector<line_t> consolidation, identical;
  for (int i = 0; i < n; ++i) {
    abstractEntity *e = list[std::size_t(i)];
    if (!e->isValid()) {
      f.invalid << nameOf(e);
      continue;
    }
    bool needCoincident = true, needSame = true;
    std::vector<int> *earlier = nullptr;
    if (index) {
      earlier = &madeLines[index->key(std::size_t(i))];
      needCoincident = earlier->empty();
      needSame = std::none_of(earlier->begin(), earlier->end(),
                              [&](int h) { return list[std::size_t(h)]->canMergeWith(e); });
      if (!needSame && !needCoincident)
        continue;
      if (needSame)
        earlier->push_back(i);
    }
    line_t coincident{i}, same{i};
    auto test = [&](int j) {
      const abstractEntity *other = list[std::size_t(j)];
      if (needCoincident && e->isCoincident(other))
        coincident.push_back(j);
      if (needSame && e->canMergeWith(other))
        same.push_back(j);
    };
    if (allPairs) {
      for (int j = i + 1; j < n; ++j)
        test(j);
    } else if (index) {
      index->candidates(std::size_t(i), candidates);
      for (int j : candidates)
        test(j);
    }
    if (coincident.size() > 1)
      consolidation.push_back(std::move(coincident));
    if (same.size() > 1)
      identical.push_back(std::move(same));
  }
  f.consolidation = lineTexts(dropContainedLines(consolidation, n), list);
  f.identical = lineTexts(dropContainedLines(identical, n), list);
  return f;
}

bool isCheckedMember(const abstractEntity *e) {
  return e && e->isValid() && !e->isLibrary() && !e->name().isEmpty();
}

// The pairs of members that overlap (earlier first, ascending). Two members
// overlap only where an end of one lies within the overlap distance of the
// other one's segment, so a grid of end positions walked along each member
// finds every pair; each pair found is tested at once, so that members
// meeting at a busy node cost no memory.
std::vector<std::pair<int, int>> overlappingPairs(const std::vector<objMember *> &members) {
  std::vector<std::pair<int, int>> pairs;
  std::vector<double> lengths;
  lengths.reserve(members.size());
  for (const objMember *m : members)
    if (m->nodeA && m->nodeB)
      lengths.push_back((m->nodeB->computedPosition() - m->nodeA->computedPosition()).length());
  if (lengths.empty())
    return pairs;
  std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
  double size = lengths[lengths.size() / 2];
  if (!std::isfinite(size) || size < 4 * overlapDistance)
    size = 4 * overlapDistance;
  // A point near the segment is within half a step and the reach of a
  // sample, so within the cells around it.
  const double step = size;
  const double reach = overlapDistance * 1.25;

  // The end nodes, each once, with the members at them.
  QHash<const objNode *, int> nodeIndex;
  std::vector<const objNode *> nodes;
  std::vector<std::vector<int>> membersAt;
  auto indexOf = [&](const objNode *node) {
    auto it = nodeIndex.constFind(node);
    if (it != nodeIndex.constEnd())
      return it.value();
    const int k = int(nodes.size());
    nodeIndex.insert(node, k);
    nodes.push_back(node);
    membersAt.emplace_back();
    return k;
  };
  for (std::size_t i = 0; i < members.size(); ++i) {
    const objMember *m = members[i];
    if (!m->nodeA || !m->nodeB)
      continue;
    membersAt[std::size_t(indexOf(m->nodeA))].push_back(int(i));
    const int b = indexOf(m->nodeB);
    if (m->nodeB != m->nodeA)
      membersAt[std::size_t(b)].push_back(int(i));
  }
  pointGrid grid(size);
  for (std::size_t k = 0; k < nodes.size(); ++k)
    if (isFinite(nodes[k]->computedPosition()))
      grid.add(nodes[k]->computedPosition(), int(k));
  grid.finish();

  std::vector<quint64> keys;
  std::vector<int> found, partners;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const objMember *m = members[i];
    if (!m->nodeA || !m->nodeB)
      continue;
    const vector3 a = m->nodeA->computedPosition(), b = m->nodeB->computedPosition();
    if (!isFinite(a) || !isFinite(b))
      continue;
    const double samples = std::ceil((b - a).length() / step);
    found.clear();
    auto near = [&](int k) {
      if (distanceFromSegment(a, b, nodes[std::size_t(k)]->computedPosition()) <= reach)
        found.push_back(k);
    };
    if (samples > 64.0 + double(nodes.size())) {
      // Far longer than the members around it: asking every node is cheaper.
      for (std::size_t k = 0; k < nodes.size(); ++k)
        near(int(k));
    } else {
      // The cells of the bounding box grown by the reach hold every point
      // near the segment; a long slanting member walks its samples instead.
      const int count = std::max(1, int(samples));
      const vector3 r(reach, reach, reach);
      const vector3 lo(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z()));
      const vector3 hi(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z()));
      const pointGrid::cell_t c0 = grid.cellOf(lo - r), c1 = grid.cellOf(hi + r);
      const double boxCells =
          double(c1.x - c0.x + 1) * double(c1.y - c0.y + 1) * double(c1.z - c0.z + 1);
      keys.clear();
      if (boxCells <= 27.0 * (count + 1)) {
        for (qint64 x = c0.x; x <= c1.x; ++x)
          for (qint64 y = c0.y; y <= c1.y; ++y)
            for (qint64 z = c0.z; z <= c1.z; ++z)
              keys.push_back(pointGrid::keyOf({x, y, z}));
      } else {
        for (int s = 0; s <= count; ++s)
          pointGrid::addNeighbourhood(grid.cellOf(a + (b - a) * (double(s) / count)), keys);
      }
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      grid.visit(keys, near);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    partners.clear();
    for (int k : found)
      for (int j : membersAt[std::size_t(k)])
        if (j != int(i))
          partners.push_back(j);
    std::sort(partners.begin(), partners.end());
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    for (int j : partners)
      if (j > int(i) ? document::membersOverlap(m, members[std::size_t(j)])
                     : document::membersOverlap(members[std::size_t(j)], m))
        pairs.emplace_back(std::min(int(i), j), std::max(int(i), j));
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// The member table was re-sorted by name when its own findings were made.
QStringList overlapLines(modelBaseclass_statics *memberTable) {
  std::vector<objMember *> members;
  for (int i = 0, n = memberTable->count(); i < n; ++i) {
    abstractEntity *e = memberTable->entityAtByName(i);
    if (isCheckedMember(e))
      members.push_back(static_cast<objMember *>(e));
  }
  std::vector<line_t> lines;
  line_t current;
  for (const auto &[i, j] : overlappingPairs(members)) {
    if (current.empty() || current.front() != i) {
      if (current.size() > 1)
        lines.push_back(current);
      current = {i};
    }
    current.push_back(j);
  }
  if (current.size() > 1)
    lines.push_back(current);
  std::vector<abstractEntity *> list(members.begin(), members.end());
  return lineTexts(dropContainedLines(lines, int(list.size())), list);
}

template <typename T> QStringList wronglyGrouped(modelBaseclass_statics *model) {
  QStringList names;
  if (!model)
    return names;
  for (int i = 0, n = model->count(); i < n; ++i) {
    const T *e = static_cast<const T *>(model->entityAtByName(i));
    if (e && e->groups.items.size() != 1)
      names << nameOf(e);
  }
  return names;
}

// Nodes and members out of step with the groups they are in, group by group.
template <typename T>
void outOfStep(modelBaseclass_statics *model, const std::vector<groupGroup *> &groups, int typeCode,
               std::vector<QStringList> &perGroup) {
  QHash<const groupGroup *, int> groupIndex;
  for (std::size_t g = 0; g < groups.size(); ++g)
    groupIndex.insert(groups[g], int(g));
  // Dependants that do not have the group.
  for (std::size_t g = 0; g < groups.size(); ++g)
    groups[g]->link->dependants.forEach([&](abstractEntity *d) {
      if (d->typeCode() == typeCode && !static_cast<T *>(d)->groups.contains(groups[g]))
        perGroup[g] << nameOf(d);
    });
  // Entities that have the group without being its dependant: one pass over
  // the entities instead of one per group, sorted into the groups after.
  std::vector<QStringList> missing(groups.size());
  if (model)
    for (int i = 0, n = model->count(); i < n; ++i) {
      const T *e = static_cast<const T *>(model->entityAtByName(i));
      if (!e)
        continue;
      for (const groupGroup *group : e->groups.items) {
        auto it = groupIndex.constFind(group);
        if (it != groupIndex.constEnd() && !group->link->dependants.contains(e))
          missing[std::size_t(it.value())] << nameOf(e);
      }
    }
  for (std::size_t g = 0; g < groups.size(); ++g)
    perGroup[g] << missing[g];
}

QString groupedTables(const QStringList &nodes, const QStringList &members) {
  QString html;
  if (!nodes.isEmpty())
    html += htmlTable(nodes, 3, QStringLiteral("Nodes"));
  if (!members.isEmpty())
    html += htmlTable(members, 3, QStringLiteral("Members"));
  return html;
}
} // namespace

bool document::membersOverlap(const objMember *a, const objMember *b) {
  if (!a || !b || !a->nodeA || !a->nodeB || !b->nodeA || !b->nodeB)
    return false;
  const vector3 a0 = a->nodeA->computedPosition(), a1 = a->nodeB->computedPosition();
  const vector3 b0 = b->nodeA->computedPosition(), b1 = b->nodeB->computedPosition();
  const double lengthA = (a1 - a0).length(), lengthB = (b1 - b0).length();
  if (!(lengthA >= shortestLength) || !(lengthB >= shortestLength))
    return false;
  const vector3 u = (a1 - a0) * (1.0 / lengthA);
  if (!(geometry::distancePointLine(a0, u, b0) <= overlapDistance) ||
      !(geometry::distancePointLine(a0, u, b1) <= overlapDistance))
    return false;
  // Asked last: most pairs have already failed on the geometry.
  if (!a->nodeA->isValid() || !a->nodeB->isValid() || !b->nodeA->isValid() || !b->nodeB->isValid())
    return false;
  int sameEnds = 0;
  for (const vector3 &pb : {b0, b1})
    for (const vector3 &pa : {a0, a1}) {
      const vector3 d = pb - pa;
      if (d.dot(d) < sameEndSquared)
        ++sameEnds;
    }
  if (sameEnds >= 2)
    return true;
  const double p1 = (b0 - a0).dot(u), p2 = (b0 - a1).dot(u);
  const double p3 = (b1 - a0).dot(u), p4 = (b1 - a1).dot(u);
  auto oneSide = [](double x, double y) { return (x >= 0 && y >= 0) || (x <= 0 && y <= 0); };
  if (!oneSide(p1, p2) || !oneSide(p3, p4))
    return true; // an end of B inside A's span
  if (oneSide(p1, p3))
    return !oneSide(p2, p4); // B beyond one end of A
  return true;               // B reaches over the whole of A
}

QString document::modelCheckReport() {
  waitCursorScope wait;
  std::vector<modelFindings> findings;
  for (modelBaseclass_statics *m : allModels)
    findings.push_back(checkModel(m));

  QString body;
  auto section = [&](const char *heading, auto tables) {
    QString html;
    for (const modelFindings &f : findings)
      html += tables(f);
    if (!html.isEmpty())
      body += QLatin1String(heading) + html;
  };
  section("<p>&nbsp;</p><hr><h2>Invalid Items</h2><p>The following items are considered "
          "invalid. If the analysis is dependent upon any of these then it will fail.</p>",
          [](const modelFindings &f) {
            return f.invalid.isEmpty() ? QString() : htmlTable(f.invalid, 10, f.typeName);
          });
  section("<p>&nbsp;</p><hr><h2>Consolidation Candidates</h2><p>The following items are "
          "<i>candidates</i> for consolidation, though differences may prevent them from being "
          "consolidated.</p>",
          [](const modelFindings &f) {
            return f.consolidation.isEmpty() ? QString()
                                             : htmlTable(f.consolidation, 3, f.typeName);
          });
  section("<p>&nbsp;</p><hr><h2>Identical Items</h2><p>The following items appear to be "
          "identical. Unintended duplication of structural elements and loads may cause "
          "unexpected results from the analysis.</p>",
          [](const modelFindings &f) {
            return f.identical.isEmpty() ? QString() : htmlTable(f.identical, 3, f.typeName);
          });
  if (memberModel) {
    const QStringList overlaps = overlapLines(memberModel);
    if (!overlaps.isEmpty())
      body += QStringLiteral("<p>&nbsp;</p><hr><h2>Overlapping Members</h2><p>The following "
                             "members appear to overlap without being identical. Unintended "
                             "overlapping of members may cause unexpected results from the "
                             "analysis.</p>") +
              htmlTable(overlaps, 3, QString());
  }

  const QString grouped =
      groupedTables(wronglyGrouped<objNode>(nodeModel), wronglyGrouped<objMember>(memberModel));
  if (!grouped.isEmpty())
    body += QStringLiteral("<p>&nbsp;</p><hr><h2>Over/Under-Grouped Items</h2><p>The following "
                           "items are either ungrouped or in more than one group. Often this is "
                           "intended, but sometimes it may be a modelling error.</p>") +
            grouped;

  if (groupModel) {
    std::vector<groupGroup *> groups;
    for (int i = 0, n = groupModel->count(); i < n; ++i) {
      auto *g = static_cast<groupGroup *>(groupModel->entityAtByName(i));
      if (g && g->link && g->isValid() && !g->link->dependants.isEmpty())
        groups.push_back(g);
    }
    std::vector<QStringList> nodesPerGroup(groups.size()), membersPerGroup(groups.size());
    outOfStep<objNode>(nodeModel, groups, entityType::typeNode, nodesPerGroup);
    outOfStep<objMember>(memberModel, groups, entityType::typeMember, membersPerGroup);
    QStringList nodes, members;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      nodes << nodesPerGroup[g];
      members << membersPerGroup[g];
    }
    const QString tables = groupedTables(nodes, members);
    if (!tables.isEmpty())
      body += QStringLiteral("<p>&nbsp;</p><hr><h2>Invalid Grouping</h2><p>The following items "
                             "are out of sync with their groupings. This is a bug; please report "
                             "this to Lumbrix Ltd.</p>") +
              tables;
  }

  if (body.isEmpty())
    body = QStringLiteral("<p align=\"center\">No particular problems have been found.</p>");
  return QStringLiteral("<html><head><style>%1</style></head><body>"
                        "<h1 align=\"center\">Model Check Report</h1>%2</body></html>")
      .arg(QLatin1String(reportStyle), body);
}
