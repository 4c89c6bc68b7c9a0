// Outline cleaning, the vertex registry, the GLU triangulation and the
// triangle housekeeping of the section mesh, and the whole road from an
// inked area to its mesh.
#include "entities/sectiontessellator.h"

#include <GL/glu.h>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {
const double coincidence = 1.0 / 1099511627776.0; // 2^-40

int identity(const vector2 *v) {
  return v ? static_cast<const sectionTessellator::vertex_t *>(v)->id : -1;
}

double orientation(const vector2 &a, const vector2 &b, const vector2 &c) {
  return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

double distance(const QPointF &a, const QPointF &b) {
  return std::hypot(b.x() - a.x(), b.y() - a.y());
}

QPointF snapped(const QPointF &p) {
  return QPointF(sectionTessellator::snap(p.x()), sectionTessellator::snap(p.y()));
}

bool finitePolygon(const QPolygonF &polygon) {
  for (const QPointF &p : polygon)
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
      return false;
  return true;
}

double cross(const QPointF &a, const QPointF &b) {
  return a.x() * b.y() - a.y() * b.x();
}

// Halves long segments until no piece exceeds the target, puts every point
// on the grid and drops points closer than 0.125 to their predecessor. A
// point goes to its nearest grid point unless the area between the outline
// as given and the one on the grid would then differ by more than the
// allowance; then to the grid point beside it that keeps that area nearest
// zero. Rounded to its nearest grid point alone, each point lost or
// gained a little, and a circle, whose points repeat one another's rounding
// in its eight symmetric parts, lost or gained up to 0.1 % of a ring's area
// by its radius. The error kept small all along, the moments keep the
// outline's too.
QPolygonF cleanOutline(const QPolygonF &given, double target) {
  const double allowance = 1.0 / 8; // twice the area, square units
  QPolygonF fine;
  fine.reserve(given.size());
  fine << given[0];
  for (int i = 1; i < given.size(); ++i) {
    // Measured between the ends on the grid, so that chords of one length
    // (a circle's) are all cut alike, however they were rounded.
    const QPointF a = given[i - 1], b = given[i];
    const double d = distance(snapped(a), snapped(b));
    int pieces = 1;
    while (d / pieces > target && pieces < (1 << 20))
      pieces *= 2;
    for (int k = 1; k < pieces; ++k)
      fine << a + (b - a) * (double(k) / pieces);
    fine << b;
  }
  // Twice the area swept between the two outlines up to the last point
  // placed, less the part closed from that point to its given place.
  QPolygonF p;
  p.reserve(fine.size());
  p << snapped(fine[0]);
  double swept = cross(fine[0], p[0]);
  const bool closed = fine.size() > 1 && fine.last() == fine.first();
  for (int i = 1; i < fine.size(); ++i) {
    const QPointF &exact = fine[i], &before = fine[i - 1], &last = p.last();
    const double given2 = cross(before, exact);
    QPointF best = p[0];
    const QPointF nearest = snapped(exact);
    if (closed && i + 1 == fine.size()) {
      // The outline closes where it began.
    } else if (std::fabs(swept + cross(last, nearest) - given2 + cross(nearest, exact)) <=
               allowance) {
      best = nearest;
    } else {
      // The nearest grid point or one beside it: a point on a grid line (an
      // end of a quadrant) has the same choices, however it was rounded.
      double bestError = std::numeric_limits<double>::infinity(), bestDistance = 0;
      const double step = 0.0625;
      for (const QPointF &c : {nearest, nearest + QPointF(step, 0), nearest - QPointF(step, 0),
                               nearest + QPointF(0, step), nearest - QPointF(0, step)}) {
        const double error = std::fabs(swept + cross(last, c) - given2 + cross(c, exact));
        const double away = distance(c, exact);
        if (error < bestError || (error == bestError && away < bestDistance)) {
          best = c;
          bestError = error;
          bestDistance = away;
        }
      }
    }
    swept += cross(last, best) - given2;
    p << best;
  }
  int i = 1;
  while (i < p.size()) {
    if (distance(p[i - 1], p[i]) < 0.125)
      p.remove(i);
    else
      ++i;
  }
  return p;
}

double twiceSignedArea(const QPolygonF &p) {
  double s = 0;
  for (int j = 0; j < p.size(); ++j) {
    const QPointF &a = p[j], &b = p[(j + 1) % p.size()];
    s += a.x() * b.y() - b.x() * a.y();
  }
  return s;
}

// ------------------------------------------------------------ outlines that cross on the grid

// Outlines put on the grid each on its own cross one another where they
// run closer than the grid (the sides of circles that touch at one point),
// and the odd-even fill then counts the slivers past each crossing as area:
// a small gain, but far from the centre, where the moments weigh it most.
// Snap rounding mends that without moving anything elsewhere: near the
// crossings, every segment is led through the centre of each grid cell it
// passes that holds a crossing or a point of the outlines. Segments so led
// meet at those points and cross no more.
class gridCrossings {
public:
  explicit gridCrossings(QList<QPolygonF> &outlines) : outlines(outlines) {}

  // A few rounds at most: each mends the crossings it finds, and a
  // segment it moved may meet one it did not. Returns how many crossed at
  // first.
  std::size_t mend(const std::function<bool()> &stopped) {
    std::size_t first = 0;
    for (int round = 0; round < 4 && !stopped(); ++round) {
      index(stopped);
      if (stopped())
        break;
      const std::vector<QPointF> found = crossings();
      if (round == 0)
        first = found.size();
      if (found.empty() || stopped())
        break;
      reroute(found);
    }
    return first;
  }

private:
  struct segment_t {
    int polygon, point; // from that point to the next
    QPointF a, b;
  };
  using filed_t = std::vector<std::pair<quint64, int>>;
  static constexpr double half = 1.0 / 32; // of a grid cell

  static quint64 key(qint64 i, qint64 j) { return quint64(quint32(i)) << 32 | quint32(j); }
  static quint64 pixelOf(const QPointF &p) {
    return key(std::llround(16 * p.x()), std::llround(16 * p.y()));
  }
  std::pair<qint64, qint64> cellOf(const QPointF &p) const {
    return {qint64(std::floor(p.x() / cell)), qint64(std::floor(p.y() / cell))};
  }
  template <typename F> void cellsOver(double x0, double y0, double x1, double y1, F f) const {
    const auto [i0, j0] = cellOf(QPointF(x0, y0));
    const auto [i1, j1] = cellOf(QPointF(x1, y1));
    for (qint64 i = i0; i <= i1; ++i)
      for (qint64 j = j0; j <= j1; ++j)
        f(key(i, j));
  }

  // Every segment, filed in each cell its box overlaps (sorted by cell);
  // the cells about twice as wide as the mean segment.
  void index(const std::function<bool()> &stopped) {
    segments.clear();
    filed.clear();
    std::size_t points = 0;
    for (const QPolygonF &o : std::as_const(outlines))
      points += std::size_t(o.size());
    segments.reserve(points);
    double length = 0;
    for (int p = 0; p < outlines.size(); ++p) {
      const QPolygonF &o = outlines[p];
      for (int k = 0, n = int(o.size()); k < n; ++k) {
        const QPointF &a = o[k], &b = o[(k + 1) % n];
        if (a == b)
          continue;
        segments.push_back({p, k, a, b});
        const QPointF d = b - a;
        length += std::sqrt(d.x() * d.x() + d.y() * d.y());
      }
    }
    if (segments.empty())
      return;
    cell = std::max(1.0, 2 * length / double(segments.size()));
    filed.reserve(2 * segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) {
      // A drawing of millions of points takes a second here.
      if (s % 65536 == 0 && stopped())
        return;
      const segment_t &g = segments[s];
      cellsOver(std::min(g.a.x(), g.b.x()), std::min(g.a.y(), g.b.y()), std::max(g.a.x(), g.b.x()),
                std::max(g.a.y(), g.b.y()), [&](quint64 c) { filed.emplace_back(c, int(s)); });
    }
    std::sort(filed.begin(), filed.end());
  }

  // The segments filed in a cell.
  std::pair<filed_t::const_iterator, filed_t::const_iterator> inCell(quint64 c) const {
    const auto from = std::lower_bound(filed.begin(), filed.end(), std::make_pair(c, 0));
    auto to = from;
    while (to != filed.end() && to->first == c)
      ++to;
    return {from, to};
  }

  static double side(const QPointF &a, const QPointF &b, const QPointF &c) {
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
  }
  static int sideOf(const QPointF &a, const QPointF &b, const QPointF &c) {
    const double v = side(a, b, c);
    return (v > 0) - (v < 0);
  }

  // Where two segments cross, each with its ends on both sides of the
  // other; each crossing once, in the cell that holds it.
  std::vector<QPointF> crossings() const {
    std::vector<QPointF> found;
    for (auto run = filed.begin(); run != filed.end();) {
      const quint64 c = run->first;
      auto end = run;
      while (end != filed.end() && end->first == c)
        ++end;
      for (auto x = run; x != end; ++x)
        for (auto y = std::next(x); y != end; ++y) {
          const segment_t &s = segments[std::size_t(x->second)],
                          &t = segments[std::size_t(y->second)];
          if (std::max(s.a.x(), s.b.x()) < std::min(t.a.x(), t.b.x()) ||
              std::max(t.a.x(), t.b.x()) < std::min(s.a.x(), s.b.x()) ||
              std::max(s.a.y(), s.b.y()) < std::min(t.a.y(), t.b.y()) ||
              std::max(t.a.y(), t.b.y()) < std::min(s.a.y(), s.b.y()) ||
              sideOf(s.a, s.b, t.a) * sideOf(s.a, s.b, t.b) >= 0 ||
              sideOf(t.a, t.b, s.a) * sideOf(t.a, t.b, s.b) >= 0)
            continue;
          const double c1 = side(s.a, s.b, t.a), c2 = side(s.a, s.b, t.b);
          const QPointF at = t.a + (t.b - t.a) * (c1 / (c1 - c2));
          const auto [i, j] = cellOf(at);
          if (key(i, j) == c)
            found.push_back(at);
        }
      run = end;
    }
    return found;
  }

  // Whether the segment meets the grid cell about `centre` (its box, and
  // the cell's corners not all on one side of it).
  static bool passes(const segment_t &g, const QPointF &centre) {
    if (std::min(g.a.x(), g.b.x()) > centre.x() + half ||
        std::max(g.a.x(), g.b.x()) < centre.x() - half ||
        std::min(g.a.y(), g.b.y()) > centre.y() + half ||
        std::max(g.a.y(), g.b.y()) < centre.y() - half)
      return false;
    int below = 0, above = 0;
    for (const QPointF &d :
         {QPointF(-half, -half), QPointF(half, -half), QPointF(-half, half), QPointF(half, half)}) {
      const int s = sideOf(g.a, g.b, centre + d);
      below += s < 0;
      above += s > 0;
    }
    return below < 4 && above < 4;
  }

  void reroute(const std::vector<QPointF> &found) {
    // The cells about the crossings, and in them the grid cells that hold
    // a crossing or a point of a segment there.
    std::unordered_set<quint64> near;
    for (const QPointF &at : found) {
      const auto [i, j] = cellOf(at);
      for (qint64 di = -1; di <= 1; ++di)
        for (qint64 dj = -1; dj <= 1; ++dj)
          near.insert(key(i + di, j + dj));
    }
    std::unordered_set<quint64> hotSeen;
    std::unordered_map<quint64, std::vector<QPointF>> hot; // by cell
    auto addHot = [&](const QPointF &p) {
      const QPointF centre = snapped(p);
      if (!hotSeen.insert(pixelOf(centre)).second)
        return;
      cellsOver(centre.x() - half, centre.y() - half, centre.x() + half, centre.y() + half,
                [&](quint64 c) { hot[c].push_back(centre); });
    };
    std::vector<int> moved;
    std::unordered_set<int> movedSeen;
    for (const QPointF &at : found)
      addHot(at);
    for (quint64 c : near) {
      const auto [from, to] = inCell(c);
      for (auto it = from; it != to; ++it) {
        const int s = it->second;
        if (!movedSeen.insert(s).second)
          continue;
        moved.push_back(s);
        addHot(segments[std::size_t(s)].a);
        addHot(segments[std::size_t(s)].b);
      }
    }
    // Each segment there led through the hot cells it passes, in order.
    std::map<std::pair<int, int>, std::vector<std::pair<double, QPointF>>> through;
    for (int s : moved) {
      const segment_t &g = segments[std::size_t(s)];
      const QPointF d = g.b - g.a;
      const double length2 = d.x() * d.x() + d.y() * d.y();
      const quint64 ends[2] = {pixelOf(g.a), pixelOf(g.b)};
      std::vector<std::pair<double, QPointF>> via;
      cellsOver(std::min(g.a.x(), g.b.x()), std::min(g.a.y(), g.b.y()), std::max(g.a.x(), g.b.x()),
                std::max(g.a.y(), g.b.y()), [&](quint64 c) {
                  const auto list = hot.find(c);
                  if (list == hot.end())
                    return;
                  for (const QPointF &centre : list->second) {
                    const quint64 pixel = pixelOf(centre);
                    if (pixel == ends[0] || pixel == ends[1] || !passes(g, centre))
                      continue;
                    const QPointF v = centre - g.a;
                    via.push_back({(v.x() * d.x() + v.y() * d.y()) / length2, centre});
                  }
                });
      if (!via.empty())
        through[{g.polygon, g.point}] = std::move(via);
    }
    for (auto &[where, via] : through) {
      std::sort(via.begin(), via.end(),
                [](const auto &x, const auto &y) { return x.first < y.first; });
      via.erase(std::unique(via.begin(), via.end(),
                            [](const auto &x, const auto &y) { return x.second == y.second; }),
                via.end());
    }
    int current = -1, next = 0;
    QPolygonF rebuilt;
    auto finish = [&]() {
      if (current >= 0)
        outlines[current] = rebuilt;
    };
    for (auto it = through.begin(); it != through.end(); ++it) {
      const auto [polygon, point] = it->first;
      if (polygon != current) {
        finish();
        current = polygon;
        rebuilt = QPolygonF();
        rebuilt.reserve(outlines[polygon].size());
        next = 0;
      }
      const QPolygonF &o = outlines[polygon];
      while (next <= point)
        rebuilt << o[next++];
      for (const auto &[t, centre] : it->second)
        if (rebuilt.last() != centre)
          rebuilt << centre;
      // The rest of the outline follows when its polygon is done.
      auto after = std::next(it);
      if (after == through.end() || after->first.first != polygon) {
        while (next < o.size())
          rebuilt << o[next++];
      }
    }
    finish();
  }

  QList<QPolygonF> &outlines;
  std::vector<segment_t> segments;
  filed_t filed;
  double cell = 1;
};

// GLU callbacks; the polygon data is the tessellator record.
void GLAPIENTRY onBegin(GLenum type, void *data) {
  static_cast<sectionTessellator *>(data)->beginPrimitive(type);
}
void GLAPIENTRY onEnd(void *) {}
void GLAPIENTRY onVertex(void *vertex, void *data) {
  static_cast<sectionTessellator *>(data)->vertexCallback(vertex);
}
void GLAPIENTRY onEdgeFlag(GLboolean, void *) {}
void GLAPIENTRY onCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *data) {
  *out = static_cast<sectionTessellator *>(data)->findOrAddVertex(coords[0], coords[1]);
}
void GLAPIENTRY onError(GLenum, void *) {}

template <typename F> _GLUfuncptr callback(F f) {
  return reinterpret_cast<_GLUfuncptr>(f);
}

const double pi = 3.14159265358979323846;
const double chordTurn = pi / 96;

// The angle by which the direction turns from a to b (0 when either is a
// point).
double turnBetween(const QPointF &a, const QPointF &b) {
  if ((a.x() == 0 && a.y() == 0) || (b.x() == 0 && b.y() == 0))
    return 0;
  return std::fabs(std::atan2(a.x() * b.y() - a.y() * b.x(), a.x() * b.x() + a.y() * b.y()));
}

// The area that closed contours cover by the odd-even rule, summed over
// the GLU tessellator's triangles of the points as they are.
struct coverage_t {
  std::deque<std::array<GLdouble, 3>> points; // met points stay put
  const GLdouble *window[3] = {nullptr, nullptr, nullptr};
  int count = 0;
  double area = 0;
};

void GLAPIENTRY onCoverBegin(GLenum, void *data) {
  static_cast<coverage_t *>(data)->count = 0;
}
void GLAPIENTRY onCoverVertex(void *vertex, void *data) {
  auto *c = static_cast<coverage_t *>(data);
  c->window[c->count++] = static_cast<const GLdouble *>(vertex);
  if (c->count < 3)
    return;
  const GLdouble *a = c->window[0], *b = c->window[1], *d = c->window[2];
  c->area += std::fabs((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0])) / 2;
  c->count = 0;
}
void GLAPIENTRY onCoverCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *data) {
  auto *c = static_cast<coverage_t *>(data);
  c->points.push_back({coords[0], coords[1], 0});
  *out = c->points.back().data();
}

double oddEvenArea(const QList<QPolygonF> &contours) {
  coverage_t cover;
  for (const QPolygonF &p : contours)
    for (const QPointF &q : p)
      cover.points.push_back({q.x(), q.y(), 0});
  GLUtesselator *tess = gluNewTess();
  if (!tess)
    return 0;
  gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
  gluTessProperty(tess, GLU_TESS_TOLERANCE, 0);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, callback(onCoverBegin));
  gluTessCallback(tess, GLU_TESS_END_DATA, callback(onEnd));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, callback(onCoverVertex));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, callback(onEdgeFlag));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, callback(onCoverCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, callback(onError));
  gluTessBeginPolygon(tess, &cover);
  std::size_t k = 0;
  for (const QPolygonF &p : contours) {
    gluTessBeginContour(tess);
    for (int i = 0; i < p.size(); ++i, ++k)
      gluTessVertex(tess, cover.points[k].data(), cover.points[k].data());
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  return cover.area;
}
} // namespace

sectionTessellator::~sectionTessellator() {
  for (triangle2D *t : triangles)
    delete t;
  triangles.clear();
  vertices.clear();
  outlines.clear();
  result.clear();
}

double sectionTessellator::snap(double v) {
  // A half rounds to the even sixteenth: rounding it away from zero moved
  // every midpoint of two grid points (the cleaning's halving makes many)
  // away from the origin, and a circle about the origin grew by up to
  // 0.08 % of its area.
  return std::nearbyint(16 * v) * 0.0625;
}

// ------------------------------------------------------------ outlines

void sectionTessellator::build(const QList<QPolygonF> &polygons, const QRectF &box) {
  if (box.width() <= 0.9 || box.height() <= 0.9)
    return;
  target = 0.25 * std::min(box.width(), box.height());
  for (const QPolygonF &p : polygons) {
    if (p.size() < 3)
      continue;
    for (int i = 0; i + 1 < p.size(); ++i) {
      const double length = distance(p[i], p[i + 1]);
      if (length > 1 && length < target)
        target = length;
    }
  }
  for (const QPolygonF &p : polygons) {
    if (stopped())
      return;
    if (p.isEmpty() || !finitePolygon(p))
      continue;
    const QPolygonF clean = cleanOutline(p, target);
    if (std::fabs(twiceSignedArea(clean)) >= 0.5)
      outlines.append(clean);
  }
  crowded = gridCrossings(outlines).mend([this] { return stopped(); }) > 0;
  vertices.clear();
  for (const QPolygonF &p : std::as_const(outlines)) {
    if (stopped())
      return;
    for (const QPointF &q : p)
      addVertex(q.x(), q.y());
  }
  dedupeVertices();
}

// ------------------------------------------------------------ vertex registry

sectionTessellator::cell_t sectionTessellator::cellKey(double x, double y) {
  return cell_t(std::llround(16 * x), std::llround(16 * y));
}

sectionTessellator::vertex_t *sectionTessellator::addVertex(double x, double y) {
  pool.emplace_back();
  vertex_t *v = &pool.back();
  v->x() = snap(x);
  v->y() = snap(y);
  v->id = nextId++;
  vertices.push_back(v);
  verticesSorted = false;
  // The first vertex of a cell stands for it, as the first in the list would.
  const cell_t key = cellKey(v->x(), v->y());
  if (!cells.contains(key))
    cells.insert(key, v);
  return v;
}

bool sectionTessellator::vertexLess(const vertex_t *a, const vertex_t *b) {
  if (a->y() != b->y())
    return a->y() < b->y();
  if (a->x() != b->x())
    return a->x() < b->x();
  return a->z < b->z;
}

void sectionTessellator::sortVertices() {
  if (verticesSorted)
    return;
  std::stable_sort(vertices.begin(), vertices.end(), vertexLess);
  verticesSorted = true;
}

void sectionTessellator::rebuildCellIndex() {
  cells.clear();
  for (vertex_t *v : vertices) {
    const cell_t key = cellKey(v->x(), v->y());
    if (!cells.contains(key))
      cells.insert(key, v);
  }
}

void sectionTessellator::dedupeVertices() {
  sortVertices();
  std::vector<vertex_t *> kept;
  kept.reserve(vertices.size());
  for (vertex_t *v : vertices) {
    if (!kept.empty()) {
      const vertex_t *last = kept.back();
      if (std::fabs(v->x() - last->x()) < coincidence &&
          std::fabs(v->y() - last->y()) < coincidence && std::fabs(v->z - last->z) < coincidence)
        continue;
    }
    kept.push_back(v);
  }
  vertices.swap(kept);
  verticesSorted = false;
  rebuildCellIndex();
}

sectionTessellator::vertex_t *sectionTessellator::findVertex(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y))
    return nullptr;
  vertex_t *v = cells.value(cellKey(x, y), nullptr);
  return v && v->x() == x && v->y() == y && v->z == 0 ? v : nullptr;
}

sectionTessellator::vertex_t *sectionTessellator::findOrAddVertex(double x, double y) {
  const double sx = snap(x), sy = snap(y);
  if (vertex_t *v = cells.value(cellKey(sx, sy), nullptr))
    return v;
  return addVertex(sx, sy);
}

// ------------------------------------------------------------ triangulation

void sectionTessellator::beginPrimitive(unsigned type) {
  primitiveType = type;
  window[0] = window[1] = window[2] = nullptr;
}

void sectionTessellator::vertexCallback(void *data) {
  auto *given = static_cast<vertex_t *>(data);
  // Stopped, the rest of the triangulation is only run out.
  if (!given || stopped())
    return;
  vertex_t *v = cells.value(cellKey(given->x(), given->y()), given);
  window[0] = window[1];
  window[1] = window[2];
  window[2] = v;
  if (primitiveType == GL_TRIANGLES && window[0] && window[1] && window[2]) {
    auto *t = new triangle2D;
    t->vertex[0] = window[0];
    t->vertex[1] = window[1];
    t->vertex[2] = window[2];
    triangles.push_back(t);
    window[0] = window[1] = window[2] = nullptr;
  }
}

void sectionTessellator::tessellate() {
  for (triangle2D *t : triangles)
    delete t;
  triangles.clear();
  result.clear();
  if (stopped())
    return;

  // The tessellator keeps the coordinate pointers until the polygon ends.
  std::vector<std::array<GLdouble, 3>> coordinates;
  int total = 0;
  for (const QPolygonF &p : std::as_const(outlines))
    total += int(p.size());
  coordinates.reserve(std::size_t(total));

  GLUtesselator *tess = gluNewTess();
  if (!tess)
    return;
  gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
  gluTessProperty(tess, GLU_TESS_TOLERANCE, 0);
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessBeginPolygon(tess, this);
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, callback(onBegin));
  gluTessCallback(tess, GLU_TESS_END_DATA, callback(onEnd));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, callback(onVertex));
  // Registering an edge-flag callback makes GLU deliver independent triangles.
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, callback(onEdgeFlag));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, callback(onCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, callback(onError));
  bool given = true;
  for (const QPolygonF &p : std::as_const(outlines)) {
    // Stopped, the polygon is never ended: deleting the tessellator drops
    // what it was given without sweeping it.
    if (stopped()) {
      given = false;
      break;
    }
    gluTessBeginContour(tess);
    for (const QPointF &q : p) {
      vertex_t *v = findVertex(q.x(), q.y());
      if (!v)
        continue;
      coordinates.push_back({v->x(), v->y(), v->z});
      gluTessVertex(tess, coordinates.back().data(), v);
    }
    gluTessEndContour(tess);
  }
  // The one step that cannot be stopped partway: GLU's own sweep.
  if (given)
    gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  if (stopped()) {
    for (triangle2D *t : triangles)
      delete t;
    triangles.clear();
    return;
  }

  std::vector<triangle2D *> kept;
  kept.reserve(triangles.size());
  for (triangle2D *t : triangles) {
    if (t->vertex[0] == t->vertex[1] || t->vertex[1] == t->vertex[2] ||
        t->vertex[2] == t->vertex[0]) {
      delete t;
      continue;
    }
    normalizeTriangle(t, false);
    kept.push_back(t);
  }
  triangles.swap(kept);
  trianglesSorted = false;
  removeDuplicates();
}

// ------------------------------------------------------------ triangle housekeeping

void sectionTessellator::orientTriangle(triangle2D *t, bool tolerant) {
  const double c = orientation(*t->vertex[0], *t->vertex[1], *t->vertex[2]);
  if (c < 0 && !(tolerant && std::fabs(c) < coincidence))
    std::swap(t->vertex[1], t->vertex[2]);
}

void sectionTessellator::canonicalTriangle(triangle2D *t, const vector2 *a, const vector2 *b,
                                           const vector2 *c) {
  const int ia = identity(a), ib = identity(b), ic = identity(c);
  if (ib < ia && ib < ic) {
    t->vertex[0] = b;
    t->vertex[1] = c;
    t->vertex[2] = a;
  } else if (ic < ia && ic < ib) {
    t->vertex[0] = c;
    t->vertex[1] = a;
    t->vertex[2] = b;
  } else {
    t->vertex[0] = a;
    t->vertex[1] = b;
    t->vertex[2] = c;
  }
}

void sectionTessellator::normalizeTriangle(triangle2D *t, bool tolerant) {
  orientTriangle(t, tolerant);
  canonicalTriangle(t, t->vertex[0], t->vertex[1], t->vertex[2]);
}

void sectionTessellator::normalizeTriangles() {
  for (triangle2D *t : triangles)
    if (t->vertex[0])
      normalizeTriangle(t, true);
}

void sectionTessellator::sortTriangles() {
  std::stable_sort(triangles.begin(), triangles.end(),
                   [](const triangle2D *a, const triangle2D *b) {
                     for (int k = 0; k < 3; ++k) {
                       const int ia = identity(a->vertex[k]), ib = identity(b->vertex[k]);
                       if (ia != ib)
                         return ia < ib;
                     }
                     return false;
                   });
  trianglesSorted = true;
}

void sectionTessellator::deleteTriangles(const std::vector<triangle2D *> &doomed) {
  if (doomed.empty())
    return;
  const std::unordered_set<const triangle2D *> gone(doomed.begin(), doomed.end());
  std::vector<triangle2D *> kept;
  kept.reserve(triangles.size() - doomed.size());
  for (triangle2D *t : triangles) {
    if (gone.count(t))
      continue;
    // No slot may go on naming a triangle that is no more.
    for (triangle2D *&n : t->neighbour)
      if (n && gone.count(n))
        n = nullptr;
    kept.push_back(t);
  }
  triangles.swap(kept);
  for (triangle2D *t : doomed)
    delete t;
}

void sectionTessellator::removeDuplicates() {
  if (!trianglesSorted)
    sortTriangles();
  std::vector<triangle2D *> doomed;
  const triangle2D *last = nullptr;
  for (triangle2D *t : triangles) {
    if (last && t->vertex[0] == last->vertex[0] && t->vertex[1] == last->vertex[1] &&
        t->vertex[2] == last->vertex[2]) {
      doomed.push_back(t);
      continue;
    }
    last = t;
  }
  deleteTriangles(doomed);
  trianglesSorted = false;
}

int sectionTessellator::sharedVertexCount(const triangle2D *a, const triangle2D *b) {
  int n = 0;
  for (const vector2 *v : a->vertex)
    if (v && (v == b->vertex[0] || v == b->vertex[1] || v == b->vertex[2]))
      ++n;
  return n;
}

bool sectionTessellator::triangleBoundsLess(const triangle2D *a, const triangle2D *b) {
  if (a->y != b->y)
    return a->y < b->y;
  return a->y + a->height < b->y + b->height;
}

// ------------------------------------------------------------ Generate

namespace {
// The circle of which the cubic from p0 to p3 draws an arc in the usual
// way: both ends on the circle, the arms along its tangents, each 4/3
// tan(sweep / 4) of the radius long, the sweep no more than a right angle.
// False for any other curve.
bool circularArc(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                 QPointF *centre, double *radius, double *sweep) {
  const QPointF a = p1 - p0, b = p3 - p2, chord = p3 - p0;
  const double la = std::hypot(a.x(), a.y()), lb = std::hypot(b.x(), b.y());
  const double cross = a.x() * b.y() - a.y() * b.x();
  if (!(la > 0) || !(lb > 0) || !std::isfinite(cross) || std::fabs(cross) < 1e-6 * la * lb)
    return false;
  // The centre lies on the normal at p0 and on the one at p3.
  const double s = (chord.x() * b.x() + chord.y() * b.y()) / cross;
  const QPointF c = p0 + QPointF(-a.y(), a.x()) * s;
  const QPointF u = p0 - c, v = p3 - c;
  const double r = std::hypot(u.x(), u.y());
  const double turn = std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
  const double arm = 4.0 / 3 * std::tan(std::fabs(turn) / 4) * r;
  // Loose enough for a drawing far from the origin, whose points carry the
  // rounding of their large coordinates.
  const double tight = 1e-6 * r, loose = 1e-6 * arm;
  // Arms that point along the way round, as long as the arc asks.
  if (!(r > 0) || !std::isfinite(r) || std::fabs(std::hypot(v.x(), v.y()) - r) > tight ||
      std::fabs(turn) > pi / 2 + 1e-9 || (u.x() * a.y() - u.y() * a.x()) * turn <= 0 ||
      std::fabs(la - arm) > loose || std::fabs(lb - arm) > loose)
    return false;
  *centre = c;
  *radius = r;
  *sweep = turn;
  return true;
}
} // namespace

double sectionTessellator::areaKeepingRadius(double radius, double sweep, int segments) {
  const double n2 = segments - 2;
  const double ratio = std::fabs(sweep) / std::sin(std::fabs(sweep) / segments);
  return n2 > 0 ? radius * (std::sqrt(1 + n2 * ratio) - 1) / n2 : radius * ratio / 2;
}

QPainterPath sectionTessellator::flattened(const QPainterPath &path) {
  QPainterPath out;
  out.setFillRule(path.fillRule());
  const int count = path.elementCount();
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    if (e.isMoveTo()) {
      out.moveTo(e);
    } else if (e.isLineTo() || i + 2 >= count) {
      out.lineTo(e);
    } else {
      const QPointF p0 = out.currentPosition(), p1 = e, p2 = path.elementAt(i + 1),
                    p3 = path.elementAt(i + 2);
      i += 2;
      QPointF centre;
      double radius = 0, sweep = 0;
      if (circularArc(p0, p1, p2, p3, &centre, &radius, &sweep)) {
        const int chords = std::max(1, int(std::ceil(std::fabs(sweep) / chordTurn - 1e-9)));
        const double start = std::atan2(p0.y() - centre.y(), p0.x() - centre.x());
        const double outer = areaKeepingRadius(radius, sweep, chords);
        for (int k = 1; k < chords; ++k) {
          const double angle = start + sweep * k / chords;
          out.lineTo(centre + QPointF(std::cos(angle), std::sin(angle)) * outer);
        }
        out.lineTo(p3);
        continue;
      }
      // The turn of the control polygon bounds the curve's own.
      const QPointF legs[3] = {p1 - p0, p2 - p1, p3 - p2};
      double turn = 0;
      int last = -1;
      for (int k = 0; k < 3; ++k) {
        if (legs[k].isNull())
          continue;
        if (last >= 0)
          turn += turnBetween(legs[last], legs[k]);
        last = k;
      }
      const int chords = std::max(1, int(std::ceil(turn / chordTurn - 1e-9)));
      for (int k = 1; k < chords; ++k) {
        const double t = double(k) / chords, u = 1 - t;
        out.lineTo(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                   p3 * (t * t * t));
      }
      out.lineTo(p3);
    }
  }
  return out;
}

namespace {
// A chord of an inked boundary, for the search of boundaries that meet.
struct chord_t {
  QPointF a, b;
  int owner = 0;
  QRectF box; // grown by the tolerance
};

double side(const QPointF &a, const QPointF &b, const QPointF &c) {
  return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b) {
  const QPointF d = b - a;
  const double length2 = d.x() * d.x() + d.y() * d.y();
  double t = length2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x() - a.x() - t * d.x(), p.y() - a.y() - t * d.y());
}

// Whether two chords cross or come within `tolerance` of each other
// (touching, overlapping along a line). Generous: a pair met is only a
// candidate, weighed by its area afterwards.
bool chordsMeet(const chord_t &s, const chord_t &t, double tolerance) {
  const double s1 = side(s.a, s.b, t.a), s2 = side(s.a, s.b, t.b);
  const double t1 = side(t.a, t.b, s.a), t2 = side(t.a, t.b, s.b);
  if (((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) && ((t1 < 0 && t2 > 0) || (t1 > 0 && t2 < 0)))
    return true;
  return distanceToSegment(t.a, s.a, s.b) <= tolerance ||
         distanceToSegment(t.b, s.a, s.b) <= tolerance ||
         distanceToSegment(s.a, t.a, t.b) <= tolerance ||
         distanceToSegment(s.b, t.a, t.b) <= tolerance;
}

quint64 pairKey(int i, int j) {
  return quint64(quint32(std::min(i, j))) << 32 | quint32(std::max(i, j));
}

// Whether the chord runs through the cell (separating axes: the box's two
// and the chord's normal).
bool chordInCell(const chord_t &c, const QRectF &cell) {
  if (c.box.left() > cell.right() || c.box.right() < cell.left() || c.box.top() > cell.bottom() ||
      c.box.bottom() < cell.top())
    return false;
  const double corners[4] = {side(c.a, c.b, cell.topLeft()), side(c.a, c.b, cell.topRight()),
                             side(c.a, c.b, cell.bottomLeft()), side(c.a, c.b, cell.bottomRight())};
  const auto [low, high] = std::minmax_element(std::begin(corners), std::end(corners));
  return *low <= 0 && *high >= 0;
}

// A box that may be a point (a QRectF of no size is taken for none).
struct extent_t {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  bool empty() const { return !(x0 <= x1 && y0 <= y1); }
  void add(const QPointF &p) {
    x0 = std::min(x0, p.x());
    y0 = std::min(y0, p.y());
    x1 = std::max(x1, p.x());
    y1 = std::max(y1, p.y());
  }
};

// Where two chords that meet do so: their crossing, and each end that lies
// within the tolerance of the other.
void addMeeting(const chord_t &s, const chord_t &t, double tolerance, extent_t *where) {
  const double s1 = side(s.a, s.b, t.a), s2 = side(s.a, s.b, t.b);
  const double t1 = side(t.a, t.b, s.a), t2 = side(t.a, t.b, s.b);
  if (((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) && ((t1 < 0 && t2 > 0) || (t1 > 0 && t2 < 0)))
    where->add(t.a + (t.b - t.a) * (s1 / (s1 - s2)));
  for (const QPointF &p : {t.a, t.b})
    if (distanceToSegment(p, s.a, s.b) <= tolerance)
      where->add(p);
  for (const QPointF &p : {s.a, s.b})
    if (distanceToSegment(p, t.a, t.b) <= tolerance)
      where->add(p);
}

// The pairs of owners whose chords meet, and the box of the places where
// they do, found by halving the cell into quarters until few chords run
// through one, so that chords far apart are never compared: nested curves
// cost about n log n in their chords.
class chordMeetings {
public:
  chordMeetings(const std::vector<chord_t> &chords, double tolerance)
      : chords(chords), tolerance(tolerance) {}

  void search(const std::vector<int> &ids, const QRectF &cell, int depth, int stalled) {
    if (ids.size() <= leafSize || depth >= maxDepth || stalled > maxStalled) {
      compareAll(ids);
      return;
    }
    const QPointF mid = cell.center();
    const QRectF quarters[4] = {
        QRectF(cell.topLeft(), mid).normalized(),
        QRectF(QPointF(mid.x(), cell.top()), QPointF(cell.right(), mid.y())),
        QRectF(QPointF(cell.left(), mid.y()), QPointF(mid.x(), cell.bottom())),
        QRectF(mid, cell.bottomRight())};
    std::vector<int> parts[4];
    for (int id : ids)
      for (int q = 0; q < 4; ++q)
        if (chordInCell(chords[std::size_t(id)], quarters[q]))
          parts[q].push_back(id);
    // Chords that lie along one another (a boundary inked twice) are not
    // parted by halving: after a few quarters that hold them all, they are
    // compared where they are.
    std::size_t largest = 0;
    int whole = 0;
    for (const std::vector<int> &part : parts) {
      largest = std::max(largest, part.size());
      whole += part.size() >= ids.size() ? 1 : 0;
    }
    // Chords that all run through a corner of the quarters (curves that
    // touch there) are all in each quarter about it: halving again would
    // only compare them as often again, four times over at each step.
    if (whole > 1) {
      compareAll(ids);
      return;
    }
    const int stall = largest >= ids.size() ? stalled + 1 : 0;
    for (int q = 0; q < 4; ++q)
      if (parts[q].size() > 1)
        search(parts[q], quarters[q], depth + 1, stall);
  }

  std::unordered_map<quint64, extent_t> met;

private:
  void compareAll(const std::vector<int> &ids) {
    for (std::size_t x = 0; x < ids.size(); ++x) {
      const chord_t &s = chords[std::size_t(ids[x])];
      for (std::size_t y = x + 1; y < ids.size(); ++y) {
        const chord_t &t = chords[std::size_t(ids[y])];
        if (s.owner == t.owner || !s.box.intersects(t.box) || !chordsMeet(s, t, tolerance))
          continue;
        addMeeting(s, t, tolerance, &met[pairKey(s.owner, t.owner)]);
      }
    }
  }

  static constexpr std::size_t leafSize = 16;
  static constexpr int maxDepth = 40;
  static constexpr int maxStalled = 4;
  const std::vector<chord_t> &chords;
  const double tolerance;
};

// Whether any two chords meet where they should not: chords of two owners
// meeting at all, or chords of one owner meeting other than at an end they
// share. A sweep from left to right keeps the chords it crosses in the
// order of their height there; two chords can only meet after they have
// been neighbours in that order, so each is compared with its neighbours
// only (n log n). Stops at the first meeting.
class chordSweep {
public:
  chordSweep(const std::vector<chord_t> &chords, double tolerance)
      : chords(chords), tolerance(tolerance) {}

  bool anyMeet() {
    struct event_t {
      double x, y;
      bool leaving;
      int id;
    };
    std::vector<event_t> events;
    events.reserve(2 * chords.size());
    for (std::size_t k = 0; k < chords.size(); ++k) {
      const chord_t &c = chords[k];
      if (c.a == c.b)
        continue; // a point of its line, which its neighbours hold
      const QPointF &l = leftEnd(c), &r = &l == &c.a ? c.b : c.a;
      events.push_back({l.x(), l.y(), false, int(k)});
      events.push_back({r.x(), r.y(), true, int(k)});
    }
    // At one x, every chord there enters before any leaves: chords that
    // only meet at that x are neighbours once.
    std::sort(events.begin(), events.end(), [](const event_t &p, const event_t &q) {
      if (p.x != q.x)
        return p.x < q.x;
      if (p.leaving != q.leaving)
        return !p.leaving;
      return p.y < q.y;
    });
    std::set<int, below_t> order(below_t{this});
    std::vector<std::set<int, below_t>::iterator> places(chords.size(), order.end());
    for (const event_t &e : events) {
      sweepX = e.x;
      if (!e.leaving) {
        const auto [at, added] = order.insert(e.id);
        if (!added)
          return true; // as high as another at this x, in the same way
        places[std::size_t(e.id)] = at;
        if (at != order.begin() && meet(*std::prev(at), e.id))
          return true;
        if (std::next(at) != order.end() && meet(e.id, *std::next(at)))
          return true;
        continue;
      }
      const auto at = places[std::size_t(e.id)];
      if (at != order.begin() && std::next(at) != order.end() &&
          meet(*std::prev(at), *std::next(at)))
        return true;
      order.erase(at);
    }
    return false;
  }

private:
  static const QPointF &leftEnd(const chord_t &c) {
    return c.a.x() < c.b.x() || (c.a.x() == c.b.x() && c.a.y() < c.b.y()) ? c.a : c.b;
  }

  // The chord's height at the sweep's x (an upright chord: its lower end).
  double heightAt(const chord_t &c) const {
    const QPointF &l = leftEnd(c), &r = &l == &c.a ? c.b : c.a;
    if (r.x() == l.x())
      return l.y();
    const double t = std::clamp((sweepX - l.x()) / (r.x() - l.x()), 0.0, 1.0);
    return l.y() + t * (r.y() - l.y());
  }

  double slope(const chord_t &c) const {
    const QPointF &l = leftEnd(c), &r = &l == &c.a ? c.b : c.a;
    return r.x() == l.x() ? std::numeric_limits<double>::infinity()
                          : (r.y() - l.y()) / (r.x() - l.x());
  }

  // Of chords as high at the sweep's x, those ending there come first, in
  // their order just before it; the others in their order just after it.
  std::pair<int, double> tieKey(const chord_t &c) const {
    const QPointF &l = leftEnd(c), &r = &l == &c.a ? c.b : c.a;
    const bool ending = r.x() == sweepX && l.x() != r.x();
    return {ending ? 0 : 1, ending ? -slope(c) : slope(c)};
  }

  struct below_t {
    const chordSweep *sweep;
    bool operator()(int p, int q) const {
      const chord_t &a = sweep->chords[std::size_t(p)], &b = sweep->chords[std::size_t(q)];
      const double ya = sweep->heightAt(a), yb = sweep->heightAt(b);
      if (ya != yb)
        return ya < yb;
      const auto ka = sweep->tieKey(a), kb = sweep->tieKey(b);
      if (ka != kb)
        return ka < kb;
      return p < q;
    }
  };

  bool meet(int p, int q) const {
    const chord_t &s = chords[std::size_t(p)], &t = chords[std::size_t(q)];
    if (!chordsMeet(s, t, tolerance))
      return false;
    if (s.owner != t.owner)
      return true;
    // Neighbours along one line share an end and meet nowhere else.
    const bool shared = s.a == t.a || s.a == t.b || s.b == t.a || s.b == t.b;
    if (!shared)
      return true;
    const QPointF &common = s.a == t.a || s.a == t.b ? s.a : s.b;
    const QPointF &sFar = common == s.a ? s.b : s.a, &tFar = common == t.a ? t.b : t.a;
    return distanceToSegment(sFar, t.a, t.b) <= tolerance ||
           distanceToSegment(tFar, s.a, s.b) <= tolerance;
  }

  const std::vector<chord_t> &chords;
  const double tolerance;
  double sweepX = 0;
};

// Whether the point lies inside the contours by the odd-even rule.
bool insideOddEven(const QList<QPolygonF> &contours, const QPointF &p) {
  bool inside = false;
  for (const QPolygonF &c : contours)
    for (int k = 0, n = int(c.size()); k < n; ++k) {
      const QPointF &a = c[k], &b = c[(k + 1) % n];
      if ((a.y() > p.y()) != (b.y() > p.y()) &&
          p.x() < a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
        inside = !inside;
    }
  return inside;
}

// The part of the chord from a to b within the box, as the share of its
// length where it enters and leaves; false where it misses the box.
bool clipToBox(const QPointF &a, const QPointF &b, const extent_t &box, double *enter,
               double *leave) {
  double t0 = 0, t1 = 1;
  const double d[2] = {b.x() - a.x(), b.y() - a.y()};
  const double lo[2] = {box.x0 - a.x(), box.y0 - a.y()};
  const double hi[2] = {box.x1 - a.x(), box.y1 - a.y()};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (lo[k] > 0 || hi[k] < 0)
        return false;
      continue;
    }
    double u = lo[k] / d[k], v = hi[k] / d[k];
    if (u > v)
      std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
  }
  *enter = t0;
  *leave = t1;
  return t0 <= t1;
}

// On which side of the other's area the contours lie wherever they run
// outside the box (empty: everywhere): 0 outside, 1 inside, -1 both. Out
// there they meet no line of the other, so each stretch lies wholly on one
// side and one point of it tells which.
int sideOutside(const QList<QPolygonF> &own, const QList<QPolygonF> &other, const extent_t &box,
                std::size_t *work) {
  bool in = false, out = false;
  std::size_t otherPoints = 0;
  for (const QPolygonF &o : other)
    otherPoints += std::size_t(o.size());
  auto weigh = [&](const QPointF &p) {
    *work += otherPoints;
    (insideOddEven(other, p) ? in : out) = true;
  };
  for (const QPolygonF &c : own) {
    const int n = int(c.size());
    if (n == 0)
      continue;
    if (box.empty()) {
      weigh(c[0]);
      continue;
    }
    bool onStretch = false; // the walk is outside, on a stretch already weighed
    for (int k = 0; k < n; ++k) {
      const QPointF &a = c[k], &b = c[(k + 1) % n];
      double enter = 0, leave = 0;
      if (!clipToBox(a, b, box, &enter, &leave)) {
        if (!onStretch)
          weigh((a + b) / 2);
        onStretch = true;
        continue;
      }
      if (enter > 0 && !onStretch)
        weigh(a + (b - a) * (enter / 2));
      onStretch = false;
      if (leave < 1) {
        weigh(a + (b - a) * ((1 + leave) / 2));
        onStretch = true;
      }
    }
    if (in && out)
      return -1;
  }
  return in ? 1 : 0;
}

// The contours cut to the box (each point outside moved onto its edge): by
// the odd-even rule they cover the part of the area within the box.
QList<QPolygonF> clippedToBox(const QList<QPolygonF> &contours, const extent_t &box) {
  QList<QPolygonF> out;
  for (const QPolygonF &c : contours) {
    QPolygonF p = c;
    for (int edge = 0; edge < 4 && !p.isEmpty(); ++edge) {
      auto keep = [&](const QPointF &q) {
        switch (edge) {
        case 0:
          return q.x() >= box.x0;
        case 1:
          return q.x() <= box.x1;
        case 2:
          return q.y() >= box.y0;
        default:
          return q.y() <= box.y1;
        }
      };
      auto cut = [&](const QPointF &a, const QPointF &b) {
        const double at = edge == 0 ? box.x0 : edge == 1 ? box.x1 : edge == 2 ? box.y0 : box.y1;
        const double t = edge < 2 ? (at - a.x()) / (b.x() - a.x()) : (at - a.y()) / (b.y() - a.y());
        return edge < 2 ? QPointF(at, a.y() + t * (b.y() - a.y()))
                        : QPointF(a.x() + t * (b.x() - a.x()), at);
      };
      QPolygonF next;
      for (int k = 0, n = int(p.size()); k < n; ++k) {
        const QPointF &a = p[(k + n - 1) % n], &b = p[k];
        if (keep(b)) {
          if (!keep(a))
            next << cut(a, b);
          next << b;
        } else if (keep(a)) {
          next << cut(a, b);
        }
      }
      p = next;
    }
    if (p.size() > 2)
      out << p;
  }
  return out;
}
} // namespace

QList<QPair<int, int>> sectionTessellator::crossingBoundaries(const QList<QPainterPath> &boundaries,
                                                              int limit, crossingWork_t *counted,
                                                              const std::atomic<bool> *stop) {
  crossingWork_t counts;
  QList<QList<QPolygonF>> contours;
  QList<double> areas;
  QList<QRectF> boxes;
  for (const QPainterPath &b : boundaries) {
    contours.append(flattened(b).toSubpathPolygons(QTransform()));
    areas.append(oddEvenArea(contours.last()));
    boxes.append(b.boundingRect());
  }
  // Two boundaries that are each one closed line and do not meet are nested
  // or apart: only pairs whose chords meet can cross, and only they are
  // weighed. A boundary of several lines is weighed against every one whose
  // box it meets; one not finite by its whole area, as all were once.
  QRectF all;
  for (const QRectF &box : boxes)
    all = all.united(box);
  const double tolerance = 1e-9 * std::max(all.width(), all.height());
  std::vector<chord_t> chords;
  std::vector<int> several, unbounded;
  for (int i = 0; i < contours.size(); ++i) {
    int lines = 0;
    bool finite = true;
    for (const QPolygonF &p : contours[i]) {
      lines += p.size() > 2 ? 1 : 0;
      for (const QPointF &q : p)
        finite = finite && std::isfinite(q.x()) && std::isfinite(q.y());
    }
    if (!finite || !std::isfinite(tolerance)) {
      unbounded.push_back(i);
      continue;
    }
    if (lines > 1)
      several.push_back(i);
    for (const QPolygonF &p : contours[i])
      for (int k = 0; k < p.size(); ++k) {
        chord_t c;
        c.a = p[k];
        c.b = p[(k + 1) % p.size()];
        c.owner = i;
        c.box =
            QRectF(c.a, c.b).normalized().adjusted(-tolerance, -tolerance, tolerance, tolerance);
        chords.push_back(c);
      }
  }
  // Nested and apart, the usual drawing, is told by the sweep alone. Where
  // chords meet, the quarters find every pair that does, and where.
  std::unordered_map<quint64, extent_t> met;
  if (chordSweep(chords, tolerance).anyMeet()) {
    std::vector<int> ids(chords.size());
    for (std::size_t k = 0; k < ids.size(); ++k)
      ids[k] = int(k);
    chordMeetings meetings(chords, tolerance);
    meetings.search(ids, all.adjusted(-tolerance, -tolerance, tolerance, tolerance), 0, 0);
    met = std::move(meetings.met);
  }
  std::vector<quint64> candidates;
  candidates.reserve(met.size());
  for (const auto &m : met)
    candidates.push_back(m.first);
  for (const std::vector<int> *list : {&several, &unbounded})
    for (int i : *list)
      for (int j = 0; j < boundaries.size(); ++j)
        if (j != i && boxes[i].intersects(boxes[j]))
          candidates.push_back(pairKey(i, j));
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  // Where curves touch, their chords may overlap by a sliver: less than a
  // thousandth of the smaller area is taken for touching.
  const double sliver = 1e-3;
  // Once the pairs asked for are found, the rest are left unweighed after
  // this many points, so that a drawing of many crossing curves is told
  // soon.
  const std::size_t enoughWork = 400000;
  std::size_t work = 0;
  const double margin = 16 * tolerance;
  QList<QPair<int, int>> crossing;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if ((limit > 0 && crossing.size() >= limit && work >= enoughWork) ||
        (stop && stop->load(std::memory_order_relaxed))) {
      counts.more = true;
      break;
    }
    const quint64 key = candidates[c];
    const int i = int(key >> 32), j = int(key & 0xffffffffu);
    const double smaller = std::min(areas[i], areas[j]);
    if (!boxes[i].intersects(boxes[j]) || !(smaller > 0))
      continue;
    const QList<QPolygonF> &p = contours[i], &q = contours[j];
    // The odd-even area of both is what either covers less twice what
    // both do.
    auto wholeOverlap = [&] {
      ++counts.wholePairs;
      for (const QList<QPolygonF> *set : {&p, &q})
        for (const QPolygonF &line : *set)
          work += std::size_t(line.size());
      return (areas[i] + areas[j] - oddEvenArea(p + q)) / 2;
    };
    double both = 0;
    const auto found = met.find(key);
    extent_t box;
    if (found != met.end()) {
      box = found->second;
      box.x0 -= margin;
      box.y0 -= margin;
      box.x1 += margin;
      box.y1 += margin;
    }
    const QRectF pair = boxes[i].united(boxes[j]);
    const bool boxHoldsBoth = !box.empty() && box.x0 <= pair.left() && box.x1 >= pair.right() &&
                              box.y0 <= pair.top() && box.y1 >= pair.bottom();
    const bool notFinite = std::binary_search(unbounded.begin(), unbounded.end(), i) ||
                           std::binary_search(unbounded.begin(), unbounded.end(), j);
    const int pSide = notFinite || boxHoldsBoth ? -1 : sideOutside(p, q, box, &work);
    const int qSide = pSide < 0 ? -1 : sideOutside(q, p, box, &work);
    if (pSide < 0 || qSide < 0 || (pSide == 1 && qSide == 1)) {
      both = wholeOverlap();
    } else {
      // Outside the box where they meet, each lies wholly outside the
      // other, or one wholly inside: all that they share outside the box
      // is then nothing, or all of that one. Within it, the pieces tell.
      double pInBox = 0, qInBox = 0, bothInBox = 0;
      if (!box.empty()) {
        const QList<QPolygonF> pCut = clippedToBox(p, box), qCut = clippedToBox(q, box);
        for (const QList<QPolygonF> *set : {&pCut, &qCut})
          for (const QPolygonF &line : *set)
            work += 2 * std::size_t(line.size());
        pInBox = oddEvenArea(pCut);
        qInBox = oddEvenArea(qCut);
        bothInBox = (pInBox + qInBox - oddEvenArea(pCut + qCut)) / 2;
      }
      both = bothInBox;
      if (qSide == 1)
        both += areas[j] - qInBox;
      else if (pSide == 1)
        both += areas[i] - pInBox;
    }
    if (both > sliver * smaller && both < (1 - sliver) * smaller)
      crossing.append({i, j});
  }
  counts.points = static_cast<long long>(work);
  if (counted)
    *counted = counts;
  return crossing;
}

QList<QPolygonF> sectionTessellator::meshOf(const QPainterPath &inked,
                                            const std::atomic<bool> *stop) {
  const QRectF box = inked.boundingRect();
  const double reach = std::max({std::fabs(box.left()), std::fabs(box.right()),
                                 std::fabs(box.top()), std::fabs(box.bottom())});
  // A boundary at infinity (or not a number) bounds no area.
  if (!std::isfinite(reach) || !std::isfinite(box.width()) || !std::isfinite(box.height()))
    return {};
  // A drawing of the usual size is meshed on its own grid (millimetres);
  // one out of bounds (1e20 of them would never be done) at the fixed extent,
  // or at its own where it is smaller but lies far from the origin; a small
  // one at the least extent.
  const double size = std::max(box.width(), box.height());
  if (reach > fixedExtent)
    return meshAt(inked, std::min(fixedExtent, size), stop);
  if (size < leastExtent)
    return meshAt(inked, leastExtent, stop);
  return meshOnGrid(inked, stop);
}

QList<QPolygonF> sectionTessellator::meshOnGrid(const QPainterPath &inked,
                                                const std::atomic<bool> *stop,
                                                bool finerWhenCrowded) {
  // Odd-even: a boundary drawn inside another makes a hole. The box is the
  // one of the path as drawn, before simplification. The curves are turned
  // into chords first: the simplification's own are as few as a curve's
  // size in units allows, a handful for a curve of a few units.
  sectionTessellator tessellator;
  tessellator.stop = stop;
  if (tessellator.stopped())
    return {};
  const QRectF box = inked.boundingRect();
  const QList<QPolygonF> polygons = flattened(inked).simplified().toSubpathPolygons(QTransform());
  tessellator.build(polygons, box);
  // Outlines closer than the grid keep their own area on it, but the thin
  // slivers between them (by a point where circles touch) carry up to 0.3 %
  // of a second moment; on a grid four times finer that falls below 0.02 %.
  // The fixed extent bounds the work.
  const double size = std::max(box.width(), box.height());
  if (tessellator.crowded && finerWhenCrowded && 4 * size <= fixedExtent)
    return meshScaled(inked, 4 * size, stop, false);
  tessellator.tessellate();
  tessellator.refine();
  if (tessellator.stopped())
    return {};
  return tessellator.result;
}

QList<QPolygonF> sectionTessellator::meshAt(const QPainterPath &inked, double extent,
                                            const std::atomic<bool> *stop) {
  return meshScaled(inked, extent, stop, true);
}

QList<QPolygonF> sectionTessellator::meshScaled(const QPainterPath &inked, double extent,
                                                const std::atomic<bool> *stop,
                                                bool finerWhenCrowded) {
  const QRectF box = inked.boundingRect();
  const double scale = extent / std::max(box.width(), box.height());
  if (!std::isfinite(scale) || !(scale > 0))
    return {};
  const double x0 = box.left(), y0 = box.top();
  QPainterPath moved = inked;
  for (int i = 0; i < moved.elementCount(); ++i) {
    const QPainterPath::Element e = moved.elementAt(i);
    moved.setElementPositionAt(i, (e.x - x0) * scale, (e.y - y0) * scale);
  }
  QList<QPolygonF> mesh = meshOnGrid(moved, stop, finerWhenCrowded);
  // Thousandths of the copy's units back to thousandths of the area's.
  for (QPolygonF &p : mesh)
    for (QPointF &q : p)
      q = QPointF(q.x() / scale + x0 / 1000, q.y() / scale + y0 / 1000);
  return mesh;
}
