// The refinement of the section mesh: Delaunay edge flips, interior points on
// four ever finer grids in badly shaped triangles, and pairs of triangles
// merged into nearly rectangular quadrilaterals. Each step looks at the stop
// flag often enough that a stopped mesh ends within moments.
#include "entities/sectiontessellator.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <utility>

namespace {
const double coincidence = 1.0 / 1099511627776.0; // 2^-40
const double inside = 1.0 / 1024.0;               // 2^-10

int identity(const vector2 *v) {
  return static_cast<const sectionTessellator::vertex_t *>(v)->id;
}

double orientation(const vector2 &a, const vector2 &b, const vector2 &c) {
  return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

double squared(const vector2 &a, const vector2 &b) {
  const vector2 d = b - a;
  return d.dot(d);
}

bool hasCorner(const triangle2D *t, const vector2 *v) {
  return v == t->vertex[0] || v == t->vertex[1] || v == t->vertex[2];
}

bool hasCorners(const triangle2D *t) {
  return t->vertex[0] != nullptr;
}

void removeFromSlots(triangle2D *holder, const triangle2D *gone) {
  for (triangle2D *&n : holder->neighbour)
    if (n == gone)
      n = nullptr;
}

bool holds(const triangle2D *holder, const triangle2D *t) {
  return holder->neighbour[0] == t || holder->neighbour[1] == t || holder->neighbour[2] == t;
}

// Into the first empty slot, or the third when all are taken.
void putInSlot(triangle2D *holder, triangle2D *t) {
  for (triangle2D *&n : holder->neighbour)
    if (!n) {
      n = t;
      return;
    }
  holder->neighbour[2] = t;
}

void link(triangle2D *a, triangle2D *b) {
  putInSlot(a, b);
  putInSlot(b, a);
}

// The three corners in positive orientation, rotated canonically.
void setCorners(triangle2D *t, const vector2 *a, const vector2 *b, const vector2 *c) {
  if (orientation(*a, *b, *c) < 0)
    std::swap(b, c);
  sectionTessellator::canonicalTriangle(t, a, b, c);
}

void detach(triangle2D *t) {
  for (triangle2D *&n : t->neighbour) {
    if (n)
      removeFromSlots(n, t);
    n = nullptr;
  }
}

bool wellShaped(const triangle2D *t) {
  const double e[3] = {squared(*t->vertex[0], *t->vertex[1]), squared(*t->vertex[1], *t->vertex[2]),
                       squared(*t->vertex[2], *t->vertex[0])};
  const double shortest = std::min({e[0], e[1], e[2]});
  const double longest = std::max({e[0], e[1], e[2]});
  return shortest >= 0.49 * longest; // shortest edge at least 0.7 of the longest
}

bool strictlyWithin(const triangle2D *t, double gx, double gy) {
  const vector2 &a = *t->vertex[0];
  const vector2 e1 = *t->vertex[1] - a, e2 = *t->vertex[2] - a, p = vector2(gx, gy) - a;
  const double d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
  const double d1p = e1.dot(p), d2p = e2.dot(p);
  const double det = d11 * d22 - d12 * d12;
  if (std::fabs(det) < coincidence)
    return false;
  const double beta = (d22 * d1p - d12 * d2p) / det;
  const double gamma = (d11 * d2p - d12 * d1p) / det;
  return beta > inside && gamma > inside && beta + gamma < 1 - inside;
}

QPolygonF inMetres(std::initializer_list<const vector2 *> corners) {
  QPolygonF p;
  for (const vector2 *v : corners)
    p << QPointF(v->x() / 1000, v->y() / 1000);
  return p;
}
} // namespace

void sectionTessellator::refine() {
  double shortest = 1e20;
  double area = 0;
  for (const triangle2D *t : triangles) {
    shortest =
        std::min({shortest, squared(*t->vertex[0], *t->vertex[1]),
                  squared(*t->vertex[1], *t->vertex[2]), squared(*t->vertex[2], *t->vertex[0])});
    area += std::fabs(orientation(*t->vertex[0], *t->vertex[1], *t->vertex[2])) / 2;
  }
  const double L = std::sqrt(shortest);
  // A detail far finer than the area (a tangent, two features nearly
  // touching) would set the grid over the whole area: no grid is finer
  // than one that puts maxGridPoints over the area, so the mesh follows the
  // area's size as well as its finest detail.
  const double coarsest = std::sqrt(area / maxGridPoints);

  // The steps in turn, none begun once stopped.
  auto tidy = [this] {
    normalizeTriangles();
    removeDuplicates();
    normalizeTriangles();
  };
  flipToDelaunay();
  if (!stopped())
    tidy();
  for (double spacing : gridSpacings(L)) {
    if (stopped())
      break;
    spacing = std::max(spacing, coarsest);
    insertGridPoints(spacing, spacing);
    if (stopped())
      break;
    tidy();
    if (stopped())
      break;
    flipToDelaunay();
    if (stopped())
      break;
    tidy();
  }
  if (!stopped())
    mergeQuadrilaterals();
  // A flat triangle (GLU may leave one along a straight side) covers
  // nothing: the module is not handed it.
  for (const triangle2D *t : triangles)
    if (hasCorners(t) && orientation(*t->vertex[0], *t->vertex[1], *t->vertex[2]) >= coincidence)
      result.append(inMetres({t->vertex[0], t->vertex[1], t->vertex[2]}));
  // Stopped, no part of a mesh is given: it would not cover the area.
  if (stopped())
    result.clear();
  for (triangle2D *t : triangles)
    delete t;
  triangles.clear();
}

std::array<double, 4> sectionTessellator::gridSpacings(double shortestEdge) {
  std::array<double, 4> s{324, 54, 9, 1.5};
  for (double &v : s)
    v = std::max(v * shortestEdge, 1.0); // the floor of one millimetre
  return s;
}

// ------------------------------------------------------------ Delaunay flips

void sectionTessellator::linkNeighbours() {
  // Each triangle's neighbours are the first three triangles in list order
  // that share exactly two of its corners. Those share one of its edges, so
  // a sorted table of edges finds them without comparing every pair.
  std::vector<std::pair<quint64, int>> edges;
  edges.reserve(triangles.size() * 3);
  auto edgeKey = [](const vector2 *a, const vector2 *b) {
    const quint64 i = quint64(identity(a)), j = quint64(identity(b));
    return i < j ? (i << 32) | j : (j << 32) | i;
  };
  for (int i = 0; i < int(triangles.size()); ++i) {
    const triangle2D *t = triangles[std::size_t(i)];
    if (!hasCorners(t))
      continue;
    for (int k = 0; k < 3; ++k)
      edges.emplace_back(edgeKey(t->vertex[k], t->vertex[(k + 1) % 3]), i);
  }
  std::sort(edges.begin(), edges.end());
  std::vector<int> found;
  for (int i = 0; i < int(triangles.size()); ++i) {
    // Stopped, the links are left half made: the mesh is dropped.
    if ((i & 1023) == 0 && stopped())
      return;
    triangle2D *t = triangles[std::size_t(i)];
    for (triangle2D *&n : t->neighbour)
      n = nullptr;
    if (!hasCorners(t))
      continue;
    found.clear();
    for (int k = 0; k < 3; ++k) {
      const quint64 key = edgeKey(t->vertex[k], t->vertex[(k + 1) % 3]);
      auto it = std::lower_bound(edges.begin(), edges.end(), std::make_pair(key, -1));
      for (; it != edges.end() && it->first == key; ++it)
        if (it->second != i && sharedVertexCount(t, triangles[std::size_t(it->second)]) == 2)
          found.push_back(it->second);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::size_t k = 0; k < found.size() && k < 3; ++k)
      t->neighbour[k] = triangles[std::size_t(found[k])];
  }
}

bool sectionTessellator::inCircle(const vector2 &a, const vector2 &b, const vector2 &c,
                                  const vector2 &d) {
  // The determinant with rows (p - d, |p - d|^2). Near cocircular points its
  // rounded value takes either sign, depending on which triangle asks, and
  // a flip would be undone by the next test. So d counts as inside only when
  // the determinant exceeds the bound of its rounding error (relative to the
  // sum of its terms' magnitudes): then the sign is certain, the flip is one
  // that exact arithmetic would make too, and the flips come to an end.
  const double adx = a.x() - d.x(), ady = a.y() - d.y();
  const double bdx = b.x() - d.x(), bdy = b.y() - d.y();
  const double cdx = c.x() - d.x(), cdy = c.y() - d.y();
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double bc = bdx * cdy, cb = cdx * bdy;
  const double ca = cdx * ady, ac = adx * cdy;
  const double ab = adx * bdy, ba = bdx * ady;
  const double det = alift * (bc - cb) + blift * (ca - ac) + clift * (ab - ba);
  const double magnitude = (std::fabs(bc) + std::fabs(cb)) * alift +
                           (std::fabs(ca) + std::fabs(ac)) * blift +
                           (std::fabs(ab) + std::fabs(ba)) * clift;
  const double epsilon = 1.0 / 9007199254740992.0; // 2^-53, half a unit in the last place
  return det <= (10 + 96 * epsilon) * epsilon * magnitude;
}

bool sectionTessellator::flipEdge(triangle2D *t, triangle2D *n) {
  if (sharedVertexCount(t, n) != 2)
    return false;
  const vector2 *u = nullptr, *w = nullptr, *a = nullptr, *b = nullptr;
  for (const vector2 *v : t->vertex) {
    if (!hasCorner(n, v))
      u = v;
    else if (!a)
      a = v;
    else
      b = v;
  }
  for (const vector2 *v : n->vertex)
    if (!hasCorner(t, v))
      w = v;
  if (!u || !w || !a || !b)
    return false;
  if (inCircle(*t->vertex[0], *t->vertex[1], *t->vertex[2], *w))
    return false;
  const vector2 *q = u, *r = w;
  if (orientation(*a, *q, *r) < 0)
    std::swap(q, r);
  if (!inCircle(*a, *q, *r, *b))
    return false;
  setCorners(t, a, u, w);
  setCorners(n, b, u, w);
  return true;
}

void sectionTessellator::relink(triangle2D *t, triangle2D *n) {
  triangle2D *gathered[6];
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    if (t->neighbour[k])
      gathered[count++] = t->neighbour[k];
    if (n->neighbour[k])
      gathered[count++] = n->neighbour[k];
  }
  for (triangle2D *h : t->neighbour)
    if (h)
      removeFromSlots(h, t);
  for (triangle2D *h : n->neighbour)
    if (h)
      removeFromSlots(h, n);
  for (int k = 0; k < 3; ++k)
    t->neighbour[k] = n->neighbour[k] = nullptr;
  for (int i = 0; i < count; ++i) {
    triangle2D *h = gathered[i];
    if (h != t && sharedVertexCount(h, t) == 2 && !holds(t, h))
      link(h, t);
    if (h != n && sharedVertexCount(h, n) == 2 && !holds(n, h))
      link(h, n);
  }
}

void sectionTessellator::flipToDelaunay() {
  if (stopped())
    return;
  linkNeighbours();
  if (stopped())
    return;
  // Every flip is one that exact arithmetic makes (inCircle), so the flips
  // end on a triangulation; the bound guards against a mesh that is not one
  // (outlines that meet on the grid), where flips may go round without end.
  // Only the two triangles of a flip are looked at again, so the work is
  // bounded by the flips; a pass over all the triangles after each flip was
  // bounded by their square, which never ended on nested circles that touch.
  long long budget = 64LL * (long long)(triangles.size()) + 4096;
  std::vector<triangle2D *> pending;
  pending.reserve(triangles.size());
  for (auto it = triangles.rbegin(); it != triangles.rend(); ++it)
    if (hasCorners(*it))
      pending.push_back(*it);
  long long looked = 0;
  while (!pending.empty() && budget > 0) {
    if ((++looked & 1023) == 0 && stopped())
      return;
    triangle2D *t = pending.back();
    pending.pop_back();
    if (!hasCorners(t))
      continue;
    for (int k = 0; k < 3; ++k) {
      triangle2D *n = t->neighbour[k];
      if (n && hasCorners(n) && flipEdge(t, n)) {
        relink(t, n);
        --budget;
        pending.push_back(n);
        pending.push_back(t);
        break;
      }
    }
  }
}

// ------------------------------------------------------------ grid points

void sectionTessellator::insertGridPoints(double sx, double sy) {
  const double hx = std::max(sx, 1.0), hy = std::max(sy, 1.0);
  if (triangles.empty() || stopped())
    return;
  for (triangle2D *t : triangles)
    t->bounds();
  std::stable_sort(triangles.begin(), triangles.end(), triangleBoundsLess);
  trianglesSorted = false;
  std::list<triangle2D *> walk(triangles.begin(), triangles.end());

  sortVertices();
  double minX = 1e20, maxX = -1e20, minY = 1e20, maxY = -1e20;
  for (const vertex_t *v : vertices) {
    minX = std::min(minX, v->x());
    maxX = std::max(maxX, v->x());
    minY = std::min(minY, v->y());
    maxY = std::max(maxY, v->y());
  }
  const double h = std::max(hx, hy);
  const double r2 = 0.9 * h * h;
  const std::size_t existing = vertices.size();
  std::size_t scanStart = 0;

  for (double y = minY + 0.5 * hy; y < maxY; y += hy) {
    for (double x = minX + 0.5 * hx; x < maxX; x += hx) {
      // A point may walk many triangles: the flag is looked at for each.
      if (stopped())
        return;
      const double gx = snap(x), gy = snap(y);
      bool near = false;
      for (std::size_t i = scanStart; i < existing; ++i) {
        const vertex_t *v = vertices[i];
        const double dy = v->y() - gy;
        if (dy > hy)
          break;
        const double dx = v->x() - gx;
        if (dx * dx + dy * dy < r2) {
          near = true;
          break;
        }
        if (dy < -hy)
          scanStart = i;
      }
      if (near)
        continue;

      for (auto it = walk.begin(); it != walk.end();) {
        triangle2D *t = *it;
        if (t->y > gy)
          break;
        if (t->y + t->height < gy) {
          it = walk.erase(it);
          continue;
        }
        if (gx < t->x || gx > t->x + t->width || wellShaped(t) || !strictlyWithin(t, gx, gy)) {
          ++it;
          continue;
        }
        const vector2 *a = t->vertex[0], *b = t->vertex[1], *c = t->vertex[2];
        const vector2 *p = addVertex(gx, gy);
        auto *second = new triangle2D;
        auto *third = new triangle2D;
        canonicalTriangle(t, a, b, p);
        canonicalTriangle(second, b, c, p);
        canonicalTriangle(third, c, a, p);
        triangles.push_back(second);
        triangles.push_back(third);
        auto place = walk.erase(it);
        for (triangle2D *piece : {t, second, third}) {
          piece->bounds();
          while (place != walk.end() && (*place)->y < piece->y)
            ++place;
          place = walk.insert(place, piece);
        }
        break;
      }
    }
  }
}

// ------------------------------------------------------------ quadrilaterals

void sectionTessellator::mergeQuadrilaterals() {
  std::size_t looked = 0;
  for (double threshold : {31.0 / 32, 30.0 / 32, 29.0 / 32, 28.0 / 32}) {
    for (triangle2D *t : triangles) {
      if ((++looked & 1023) == 0 && stopped())
        return;
      if (!hasCorners(t))
        continue;
      for (triangle2D *n : t->neighbour) {
        if (!n || n == t || !hasCorners(n) || sharedVertexCount(t, n) != 2)
          continue;
        const vector2 *A = t->vertex[0], *B = t->vertex[1], *C = t->vertex[2];
        const vector2 *o = nullptr;
        for (const vector2 *v : n->vertex)
          if (!hasCorner(t, v))
            o = v;
        const bool sharesA = hasCorner(n, A), sharesB = hasCorner(n, B);
        const vector2 *q[4];
        if (sharesA && sharesB) {
          q[0] = A, q[1] = o, q[2] = B, q[3] = C;
        } else if (sharesB) {
          q[0] = A, q[1] = B, q[2] = o, q[3] = C;
        } else {
          q[0] = A, q[1] = B, q[2] = C, q[3] = o;
        }
        bool square = true;
        for (int k = 0; k < 4 && square; ++k) {
          vector2 next = *q[(k + 1) % 4] - *q[k], previous = *q[(k + 3) % 4] - *q[k];
          if (next.length() >= coincidence)
            next = next * (1 / next.length());
          if (previous.length() >= coincidence)
            previous = previous * (1 / previous.length());
          square = next.x() * previous.y() - next.y() * previous.x() > threshold;
        }
        if (!square)
          continue;
        result.append(inMetres({q[0], q[1], q[2], q[3]}));
        detach(t);
        detach(n);
        for (int k = 0; k < 3; ++k)
          t->vertex[k] = n->vertex[k] = nullptr;
        break;
      }
    }
  }
}
