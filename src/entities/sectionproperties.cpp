// The section property generator: outlines of the usual shapes, the area
// properties of polygons (exact for the polygon), the plastic axes by
// bisection on clipped areas, and J from the Prandtl stress function phi
// (-laplace(phi) = 2, phi = 0 on every outer boundary, one unknown constant
// on each hole whose cell carries the hole's area) with quadratic triangles.
#include "entities/sectionproperties.h"

#include "entities/sectiontessellator.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace sectionProperties {
namespace {
const double pi = 3.14159265358979323846;

bool positive(double v) {
  return std::isfinite(v) && v > 0;
}
bool nonNegative(double v) {
  return std::isfinite(v) && v >= 0;
}

double cross(const vector2 &a, const vector2 &b) {
  return a.x() * b.y() - a.y() * b.x();
}

double signedArea(const ring_t &r) {
  double s = 0;
  for (std::size_t i = 0, n = r.size(); i < n; ++i)
    s += cross(r[i], r[(i + 1) % n]);
  return s / 2;
}

// ------------------------------------------------------------ outlines

// A corner of a polygon, rounded by an arc of `radius` tangent to both of its
// sides (0: kept sharp).
struct corner_t {
  double x, y, radius;
};

// Segments of an arc of `radius`, `largest` being the largest radius of the
// outline: with the points kept to the arc's area (rounded), 12 a quarter
// bring area and second moments within 0.001 % of the exact arcs and J
// within 0.02 %. Smaller arcs (toes, inner corners) take segments of the
// same length, but never fewer than 6 a quarter: the mesh's element size
// follows the shortest boundary segment, and they matter less.
int arcSegments(double sweep, double radius, double largest) {
  const int finest = 12, coarsest = 6;
  const double share = largest > radius ? radius / largest : 1;
  const int perQuarter = std::clamp(int(std::ceil(finest * share - 1e-9)), coarsest, finest);
  return std::max(2, int(std::ceil(sweep / (pi / 2) * perQuarter - 1e-9)));
}

// `largest`: the largest radius of the outline; 0: of these corners.
ring_t rounded(const std::vector<corner_t> &corners, double largest = 0) {
  for (const corner_t &c : corners)
    largest = std::max(largest, c.radius);
  ring_t ring;
  const std::size_t n = corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const corner_t &c = corners[i];
    const vector2 p(c.x, c.y);
    if (c.radius <= 0) {
      ring.push_back(p);
      continue;
    }
    const corner_t &a = corners[(i + n - 1) % n], &b = corners[(i + 1) % n];
    vector2 u = vector2(a.x, a.y) - p, v = vector2(b.x, b.y) - p;
    const double lu = u.length(), lv = v.length();
    if (lu <= 0 || lv <= 0) {
      ring.push_back(p);
      continue;
    }
    u = u * (1 / lu);
    v = v * (1 / lv);
    const double angle = std::acos(std::clamp(u.dot(v), -1.0, 1.0)); // between the sides
    if (angle < 1e-9 || angle > pi - 1e-9) {
      ring.push_back(p);
      continue;
    }
    const double tangent = c.radius / std::tan(angle / 2);
    vector2 bisector = u + v;
    bisector = bisector * (1 / bisector.length());
    const vector2 centre = p + bisector * (c.radius / std::sin(angle / 2));
    const vector2 t1 = p + u * tangent, t2 = p + v * tangent;
    double a1 = std::atan2(t1.y() - centre.y(), t1.x() - centre.x());
    double a2 = std::atan2(t2.y() - centre.y(), t2.x() - centre.x());
    double sweep = a2 - a1; // the short way round, pi minus the corner's angle
    while (sweep > pi)
      sweep -= 2 * pi;
    while (sweep < -pi)
      sweep += 2 * pi;
    const int segments = arcSegments(std::fabs(sweep), c.radius, largest);
    // The ends stay on the tangent points; the points between lie on a
    // slightly larger radius, so that the fan of the polygon from the centre
    // has the sector's area.
    const double outer = sectionTessellator::areaKeepingRadius(c.radius, sweep, segments);
    for (int k = 0; k <= segments; ++k) {
      const double t = a1 + sweep * k / segments;
      const double radius = k == 0 || k == segments ? c.radius : outer;
      ring.emplace_back(centre.x() + radius * std::cos(t), centre.y() + radius * std::sin(t));
    }
  }
  return ring;
}

// The bounds of an ellipse about the origin, semi-axis a along y.
void setExtent(outline_t &o, double a, double b) {
  o.extent[0] = -b;
  o.extent[1] = -a;
  o.extent[2] = b;
  o.extent[3] = a;
}

// An ellipse as a polygon of the same area: its corners lie a little outside
// the ellipse (setExtent gives the true bounds).
ring_t ellipseRing(double a, double b) {
  const int n = 96;
  const double scale = std::sqrt(2 * pi / (n * std::sin(2 * pi / n)));
  ring_t ring;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * pi * k / n;
    ring.emplace_back(b * scale * std::cos(t), a * scale * std::sin(t));
  }
  return ring;
}

ring_t rectangleRing(double x0, double y0, double x1, double y1, double radius = 0,
                     double largest = 0) {
  return rounded({{x0, y0, radius}, {x1, y0, radius}, {x1, y1, radius}, {x0, y1, radius}}, largest);
}

// The rings of a path, the closing point of each dropped.
std::vector<ring_t> ringsOf(const QPainterPath &path) {
  std::vector<ring_t> rings;
  for (const QPolygonF &p : path.simplified().toSubpathPolygons(QTransform())) {
    ring_t r;
    for (const QPointF &q : p)
      r.emplace_back(q.x(), q.y());
    if (r.size() > 1 && r.front().x() == r.back().x() && r.front().y() == r.back().y())
      r.pop_back();
    if (r.size() >= 3)
      rings.push_back(std::move(r));
  }
  return rings;
}

// ------------------------------------------------------------ area properties

// A polygon counted with a weight: +1 adds its area, -1 takes it away, the
// sign of its orientation included.
struct piece_t {
  ring_t points;
  double weight;
  double lo[2], hi[2]; // bounding box, by axis
};

void boxOf(piece_t &p) {
  p.lo[0] = p.lo[1] = 1e300;
  p.hi[0] = p.hi[1] = -1e300;
  for (const vector2 &q : p.points) {
    p.lo[0] = std::min(p.lo[0], q.x());
    p.hi[0] = std::max(p.hi[0], q.x());
    p.lo[1] = std::min(p.lo[1], q.y());
    p.hi[1] = std::max(p.hi[1], q.y());
  }
}

struct moments_t {
  double area = 0, sx = 0, sy = 0, xx = 0, yy = 0; // integrals of 1, x, y, x^2, y^2
};

void addMoments(moments_t &m, const ring_t &r, double weight) {
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    const vector2 &a = r[i], &b = r[(i + 1) % n];
    const double c = cross(a, b) * weight;
    m.area += c / 2;
    m.sx += (a.x() + b.x()) * c / 6;
    m.sy += (a.y() + b.y()) * c / 6;
    m.xx += (a.x() * a.x() + a.x() * b.x() + b.x() * b.x()) * c / 12;
    m.yy += (a.y() * a.y() + a.y() * b.y() + b.y() * b.y()) * c / 12;
  }
}

double coord(const vector2 &p, int axis) {
  return axis == 0 ? p.x() : p.y();
}

// Area and first moment (along the axis) of the part of a polygon at or
// beyond `c` on that axis, orientation kept.
void clippedMoments(const ring_t &r, int axis, double c, double &area, double &first) {
  ring_t kept;
  kept.reserve(r.size() + 2);
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    const vector2 &a = r[i], &b = r[(i + 1) % n];
    const double da = coord(a, axis) - c, db = coord(b, axis) - c;
    if (da >= 0)
      kept.push_back(a);
    if ((da >= 0) != (db >= 0)) {
      const double t = da / (da - db);
      kept.push_back(a + (b - a) * t);
    }
  }
  area = first = 0;
  for (std::size_t i = 0, n = kept.size(); i < n; ++i) {
    const vector2 &a = kept[i], &b = kept[(i + 1) % n];
    const double k = cross(a, b);
    area += k / 2;
    first += (coord(a, axis) + coord(b, axis)) * k / 6;
  }
}

// Area and first moment of everything at or beyond `c`.
void beyond(const std::vector<piece_t> &pieces, int axis, double c, double &area, double &first) {
  area = first = 0;
  for (const piece_t &p : pieces) {
    if (p.hi[axis] <= c)
      continue;
    double a, f;
    if (p.lo[axis] >= c) {
      moments_t m;
      addMoments(m, p.points, 1);
      a = m.area;
      f = axis == 0 ? m.sx : m.sy;
    } else {
      clippedMoments(p.points, axis, c, a, f);
    }
    area += a * p.weight;
    first += f * p.weight;
  }
}

// The plastic modulus about the axis (normal to `axis`) that halves the area.
double plasticModulus(const std::vector<piece_t> &pieces, int axis, double lo, double hi,
                      double area, double first) {
  double a = lo, b = hi, aboveArea = 0, aboveFirst = 0;
  for (int i = 0; i < 200 && b - a > 1e-13 * (hi - lo); ++i) {
    const double mid = (a + b) / 2;
    beyond(pieces, axis, mid, aboveArea, aboveFirst);
    (aboveArea > area / 2 ? a : b) = mid;
  }
  const double c = (a + b) / 2;
  beyond(pieces, axis, c, aboveArea, aboveFirst);
  const double belowArea = area - aboveArea, belowFirst = first - aboveFirst;
  return (aboveFirst - c * aboveArea) + (c * belowArea - belowFirst);
}

// The thinnest stretch of material that a line at `c` (normal to `axis`)
// crosses, 0 when it crosses none.
double thinnestCrossing(const std::vector<piece_t> &pieces, int axis, double c, double tolerance) {
  const int other = 1 - axis;
  std::vector<std::pair<double, double>> events; // position, change of cover
  std::vector<double> crossings;
  for (const piece_t &p : pieces) {
    if (p.lo[axis] >= c || p.hi[axis] <= c)
      continue;
    crossings.clear();
    for (std::size_t i = 0, n = p.points.size(); i < n; ++i) {
      vector2 a = p.points[i], b = p.points[(i + 1) % n];
      if ((coord(a, axis) < c) == (coord(b, axis) < c))
        continue;
      // The same edge of two neighbours gives the same crossing.
      if (coord(b, axis) < coord(a, axis))
        std::swap(a, b);
      const double t = (c - coord(a, axis)) / (coord(b, axis) - coord(a, axis));
      crossings.push_back(coord(a, other) + (coord(b, other) - coord(a, other)) * t);
    }
    std::sort(crossings.begin(), crossings.end());
    const double w = p.weight * (signedArea(p.points) < 0 ? -1 : 1);
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      events.emplace_back(crossings[k], w);
      events.emplace_back(crossings[k + 1], -w);
    }
  }
  std::sort(events.begin(), events.end(), [](const auto &a, const auto &b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  // Neighbours meeting at one position continue the stretch.
  double cover = 0, start = 0, thinnest = 0;
  for (std::size_t i = 0; i < events.size();) {
    const double at = events[i].first;
    const bool wasInside = cover > 0.5;
    std::size_t j = i;
    for (; j < events.size() && events[j].first - at <= tolerance; ++j)
      cover += events[j].second;
    const bool isInside = cover > 0.5;
    if (!wasInside && isInside) {
      start = at;
    } else if (wasInside && !isInside) {
      const double length = events[j - 1].first - start;
      if (length > tolerance && (thinnest == 0 || length < thinnest))
        thinnest = length;
    }
    i = j;
  }
  return thinnest;
}

bool stopped(const std::atomic<bool> *stop) {
  return stop && stop->load(std::memory_order_relaxed);
}

// Everything but J from weighted pieces. A given extent (low x, low y, high
// x, high y; null or empty: the pieces' own) gives depth, width and the
// extreme fibres.
bool areaProperties(std::vector<piece_t> &pieces, double flange, double web, const double *extent,
                    output_t &out) {
  moments_t m;
  for (piece_t &p : pieces) {
    boxOf(p);
    addMoments(m, p.points, p.weight);
  }
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (const piece_t &p : pieces)
    for (int k = 0; k < 2; ++k) {
      lo[k] = std::min(lo[k], p.lo[k]);
      hi[k] = std::max(hi[k], p.hi[k]);
    }
  if (!(m.area > 0) || !std::isfinite(m.area) || pieces.empty())
    return false;
  const double cx = m.sx / m.area, cy = m.sy / m.area;
  const bool trueExtent = extent && extent[2] > extent[0] && extent[3] > extent[1];
  const double outer[4] = {trueExtent ? extent[0] : lo[0], trueExtent ? extent[1] : lo[1],
                           trueExtent ? extent[2] : hi[0], trueExtent ? extent[3] : hi[1]};
  out.area = m.area;
  out.width = outer[2] - outer[0];
  out.depth = outer[3] - outer[1];
  out.Ixx = m.yy - m.area * cy * cy;
  out.Iyy = m.xx - m.area * cx * cx;
  out.Zxx = out.Ixx / std::max(outer[3] - cy, cy - outer[1]);
  out.Zyy = out.Iyy / std::max(outer[2] - cx, cx - outer[0]);
  out.Sxx = plasticModulus(pieces, 1, lo[1], hi[1], m.area, m.sy);
  out.Syy = plasticModulus(pieces, 0, lo[0], hi[0], m.area, m.sx);
  const double width = hi[0] - lo[0], depth = hi[1] - lo[1];
  const double tolerance = 1e-9 * std::max(width, depth);
  // Lines a hair off the middle, so that they run along no edge.
  const double nudge = 1.0 / 4099;
  out.web = web >= 0 ? web : thinnestCrossing(pieces, 1, lo[1] + (0.5 + nudge) * depth, tolerance);
  if (flange >= 0) {
    out.flange = flange;
  } else {
    const double left = thinnestCrossing(pieces, 0, lo[0] + (0.25 + nudge) * width, tolerance);
    const double right = thinnestCrossing(pieces, 0, lo[0] + (0.75 + nudge) * width, tolerance);
    out.flange = left == 0 ? right : right == 0 ? left : std::min(left, right);
  }
  return true;
}

// The rings of an outline as pieces: a ring inside an odd number of others
// takes its area away.
std::vector<piece_t> piecesOf(const std::vector<ring_t> &rings) {
  std::vector<piece_t> pieces;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    const vector2 &probe = rings[i][0];
    int depth = 0;
    for (std::size_t j = 0; j < rings.size(); ++j) {
      if (j == i)
        continue;
      bool inside = false;
      const ring_t &r = rings[j];
      for (std::size_t k = 0, n = r.size(); k < n; ++k) {
        const vector2 &a = r[k], &b = r[(k + 1) % n];
        if ((a.y() > probe.y()) != (b.y() > probe.y()) &&
            probe.x() < a.x() + (b.x() - a.x()) * (probe.y() - a.y()) / (b.y() - a.y()))
          inside = !inside;
      }
      depth += inside;
    }
    const double sign = signedArea(rings[i]) < 0 ? -1 : 1;
    pieces.push_back({rings[i], (depth % 2 ? -1 : 1) * sign, {0, 0}, {0, 0}});
  }
  return pieces;
}

// ------------------------------------------------------------ torsion

struct mesh_t {
  std::vector<vector2> nodes;
  std::vector<std::array<int, 3>> triangles; // counter-clockwise
};

std::uint64_t edgeKey(int a, int b) {
  if (a > b)
    std::swap(a, b);
  return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

double orientation(const vector2 &a, const vector2 &b, const vector2 &c) {
  return cross(b - a, c - a);
}

// The elements as counter-clockwise triangles on shared nodes.
mesh_t meshOfPolygons(const analysis_interface::polygonList_t &polygons) {
  mesh_t mesh;
  double lo = 1e300, hi = -1e300;
  for (const auto &p : polygons)
    for (const vector2 &q : p) {
      lo = std::min({lo, q.x(), q.y()});
      hi = std::max({hi, q.x(), q.y()});
    }
  const double tolerance = std::max(hi - lo, 1e-300) * 1e-10;
  std::unordered_map<std::uint64_t, int> index;
  auto nodeOf = [&](const vector2 &q) {
    const std::uint64_t key = (std::uint64_t(std::llround((q.x() - lo) / tolerance)) << 32) ^
                              std::uint64_t(std::llround((q.y() - lo) / tolerance));
    auto it = index.find(key);
    if (it != index.end())
      return it->second;
    mesh.nodes.push_back(q);
    index.emplace(key, int(mesh.nodes.size()) - 1);
    return int(mesh.nodes.size()) - 1;
  };
  const double tiny = 1e-14 * (hi - lo) * (hi - lo);
  for (const auto &p : polygons) {
    if (p.size() < 3)
      continue;
    std::vector<int> ids;
    for (const vector2 &q : p) {
      const int id = nodeOf(q);
      if (ids.empty() || ids.back() != id)
        ids.push_back(id);
    }
    while (ids.size() > 1 && ids.front() == ids.back())
      ids.pop_back();
    if (ids.size() < 3)
      continue;
    ring_t ring;
    for (int id : ids)
      ring.push_back(mesh.nodes[std::size_t(id)]);
    if (signedArea(ring) < 0)
      std::reverse(ids.begin(), ids.end());
    // A quadrilateral is cut along its shorter diagonal, others fanned.
    std::size_t first = 0;
    if (ids.size() == 4) {
      auto d = [&](int i, int j) {
        const vector2 v = mesh.nodes[std::size_t(ids[std::size_t(i)])] -
                          mesh.nodes[std::size_t(ids[std::size_t(j)])];
        return v.dot(v);
      };
      if (d(1, 3) < d(0, 2))
        first = 1;
    }
    for (std::size_t k = 1; k + 1 < ids.size(); ++k) {
      const std::array<int, 3> t{ids[first], ids[(first + k) % ids.size()],
                                 ids[(first + k + 1) % ids.size()]};
      if (orientation(mesh.nodes[std::size_t(t[0])], mesh.nodes[std::size_t(t[1])],
                      mesh.nodes[std::size_t(t[2])]) > tiny)
        mesh.triangles.push_back(t);
    }
  }
  return mesh;
}

// Every triangle into four at its edges' midpoints.
void halve(mesh_t &mesh) {
  std::unordered_map<std::uint64_t, int> middles;
  auto middle = [&](int a, int b) {
    const auto key = edgeKey(a, b);
    auto it = middles.find(key);
    if (it != middles.end())
      return it->second;
    mesh.nodes.push_back((mesh.nodes[std::size_t(a)] + mesh.nodes[std::size_t(b)]) * 0.5);
    middles.emplace(key, int(mesh.nodes.size()) - 1);
    return int(mesh.nodes.size()) - 1;
  };
  std::vector<std::array<int, 3>> finer;
  finer.reserve(mesh.triangles.size() * 4);
  for (const auto &t : mesh.triangles) {
    const int ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
    finer.push_back({t[0], ab, ca});
    finer.push_back({ab, t[1], bc});
    finer.push_back({ca, bc, t[2]});
    finer.push_back({ab, bc, ca});
  }
  mesh.triangles.swap(finer);
}

// Union-find over boundary loops.
int rootOf(std::vector<int> &parent, int i) {
  while (parent[std::size_t(i)] != i)
    i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
  return i;
}

// The elements from which a mesh is not halved by default: the fine arcs of
// a rolled outline give more than that, about as fine as one halving of the
// coarse arcs was, and a halving would quadruple the work. Below it, the
// halved mesh has at most four times as many.
const std::size_t fineMesh = 1000;

// J of a mesh; negative when it cannot be solved, 0 when stopped.
double torsionConstant(mesh_t &mesh, int refinements, const std::atomic<bool> *stop) {
  if (refinements < 0)
    refinements = mesh.triangles.size() >= fineMesh ? 0 : 1;
  for (int i = 0; i < refinements; ++i)
    halve(mesh);
  if (mesh.triangles.empty() || stopped(stop))
    return -1;
  const int vertexCount = int(mesh.nodes.size());

  // Quadratic elements: a node in the middle of every edge.
  std::unordered_map<std::uint64_t, int> edgeNode;
  std::unordered_map<std::uint64_t, int> edgeUses;
  std::vector<std::array<int, 6>> elements;
  elements.reserve(mesh.triangles.size());
  int nodeCount = vertexCount;
  for (const auto &t : mesh.triangles) {
    std::array<int, 6> e{t[0], t[1], t[2], 0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const auto key = edgeKey(t[std::size_t(k)], t[std::size_t((k + 1) % 3)]);
      auto it = edgeNode.find(key);
      if (it == edgeNode.end())
        it = edgeNode.emplace(key, nodeCount++).first;
      e[std::size_t(3 + k)] = it->second;
      ++edgeUses[key];
    }
    elements.push_back(e);
  }
  if (stopped(stop))
    return -1;

  // Boundary edges (used once), directed as their triangle runs; they close
  // into loops: outer ones run counter-clockwise, holes clockwise.
  std::unordered_map<int, std::vector<int>> next; // from vertex, to vertices
  for (const auto &t : mesh.triangles)
    for (int k = 0; k < 3; ++k) {
      const int a = t[std::size_t(k)], b = t[std::size_t((k + 1) % 3)];
      if (edgeUses[edgeKey(a, b)] == 1)
        next[a].push_back(b);
    }
  std::vector<int> loopOfVertex(std::size_t(vertexCount), -1);
  std::vector<double> loopArea;
  std::vector<int> parent;
  std::vector<std::vector<int>> loopNodes;
  double total = 0;
  for (const auto &t : mesh.triangles)
    total += orientation(mesh.nodes[std::size_t(t[0])], mesh.nodes[std::size_t(t[1])],
                         mesh.nodes[std::size_t(t[2])]) /
             2;
  for (auto &start : next) {
    while (!start.second.empty()) {
      const int loop = int(loopArea.size());
      loopArea.push_back(0);
      parent.push_back(loop);
      loopNodes.emplace_back();
      int a = start.first;
      do {
        auto &outs = next[a];
        if (outs.empty())
          break;
        const int b = outs.back();
        outs.pop_back();
        loopArea.back() += cross(mesh.nodes[std::size_t(a)], mesh.nodes[std::size_t(b)]) / 2;
        loopNodes.back().push_back(a);
        loopNodes.back().push_back(edgeNode[edgeKey(a, b)]);
        // Loops that share a vertex are one boundary.
        int &owner = loopOfVertex[std::size_t(a)];
        if (owner >= 0 && owner != loop)
          parent[std::size_t(rootOf(parent, owner))] = rootOf(parent, loop);
        owner = loop;
        a = b;
      } while (a != start.first);
    }
  }
  // Per boundary: fixed (phi = 0) when it holds an outer loop, one unknown
  // carrying the cells' area when it is a hole, nothing when it only
  // separates mismatched elements (no area).
  const int loops = int(loopArea.size());
  std::vector<double> groupArea(std::size_t(loops), 0);
  std::vector<bool> groupOuter(std::size_t(loops), false);
  const double negligible = 1e-9 * std::fabs(total);
  for (int l = 0; l < loops; ++l) {
    const int g = rootOf(parent, l);
    groupArea[std::size_t(g)] += loopArea[std::size_t(l)];
    if (loopArea[std::size_t(l)] > negligible)
      groupOuter[std::size_t(g)] = true;
  }
  const int fixed = -1, unset = -2;
  std::vector<int> dof(std::size_t(nodeCount), unset);
  std::vector<double> holeLoad;
  std::vector<int> groupDof(std::size_t(loops), unset);
  int dofCount = 0;
  for (int l = 0; l < loops; ++l) {
    const int g = rootOf(parent, l);
    int &d = groupDof[std::size_t(g)];
    if (d == unset) {
      if (groupOuter[std::size_t(g)])
        d = fixed;
      else if (groupArea[std::size_t(g)] < -negligible) {
        d = dofCount++;
        holeLoad.push_back(-2 * groupArea[std::size_t(g)]);
      }
    }
    if (d != unset)
      for (int n : loopNodes[std::size_t(l)])
        dof[std::size_t(n)] = d;
  }
  const int holeDofs = dofCount;
  for (int &d : dof)
    if (d == unset)
      d = dofCount++;
  if (dofCount == 0)
    return -1;

  Eigen::VectorXd load = Eigen::VectorXd::Zero(dofCount);
  for (int h = 0; h < holeDofs; ++h)
    load[h] = holeLoad[std::size_t(h)];
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(elements.size() * 36);
  std::size_t done = 0;
  for (const auto &e : elements) {
    if ((++done & 1023) == 0 && stopped(stop))
      return -1;
    const vector2 &p0 = mesh.nodes[std::size_t(e[0])], &p1 = mesh.nodes[std::size_t(e[1])],
                  &p2 = mesh.nodes[std::size_t(e[2])];
    const double twiceArea = orientation(p0, p1, p2);
    const double area = twiceArea / 2;
    // Gradients of the barycentric coordinates.
    const double g[3][2] = {{(p1.y() - p2.y()) / twiceArea, (p2.x() - p1.x()) / twiceArea},
                            {(p2.y() - p0.y()) / twiceArea, (p0.x() - p2.x()) / twiceArea},
                            {(p0.y() - p1.y()) / twiceArea, (p1.x() - p0.x()) / twiceArea}};
    // The edge midpoints integrate the quadratic products exactly.
    const double points[3][3] = {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
    double k[6][6] = {};
    for (const auto &l : points) {
      double grad[6][2];
      for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
          grad[i][c] = (4 * l[i] - 1) * g[i][c];
      for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        for (int c = 0; c < 2; ++c)
          grad[3 + i][c] = 4 * (l[j] * g[i][c] + l[i] * g[j][c]);
      }
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
          k[i][j] += area / 3 * (grad[i][0] * grad[j][0] + grad[i][1] * grad[j][1]);
    }
    for (int i = 0; i < 6; ++i) {
      const int di = dof[std::size_t(e[std::size_t(i)])];
      if (di < 0)
        continue;
      if (i >= 3)
        load[di] += 2 * area / 3; // the vertex functions integrate to 0
      for (int j = 0; j < 6; ++j) {
        const int dj = dof[std::size_t(e[std::size_t(j)])];
        if (dj >= 0)
          entries.emplace_back(di, dj, k[i][j]);
      }
    }
  }
  Eigen::SparseMatrix<double> stiffness(dofCount, dofCount);
  stiffness.setFromTriplets(entries.begin(), entries.end());
  entries.clear();
  entries.shrink_to_fit();
  if (stopped(stop))
    return -1;
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver(stiffness);
  if (solver.info() != Eigen::Success || stopped(stop))
    return -1;
  const Eigen::VectorXd phi = solver.solve(load);
  if (solver.info() != Eigen::Success)
    return -1;
  return load.dot(phi);
}

// The outline's mesh through the drawing's mesher, at its fixed extent;
// empty when stopped.
analysis_interface::polygonList_t meshOfOutline(const std::vector<ring_t> &rings,
                                                const std::atomic<bool> *stop) {
  QPainterPath path; // odd-even, as the rings are meant
  for (const ring_t &r : rings) {
    QPolygonF p;
    for (const vector2 &q : r)
      p << QPointF(q.x(), q.y());
    p << p.front();
    path.addPolygon(p);
    path.closeSubpath();
  }
  analysis_interface::polygonList_t polygons;
  // The mesher hands its result in thousandths of the path's units.
  for (const QPolygonF &p :
       sectionTessellator::meshAt(path, sectionTessellator::fixedExtent, stop)) {
    std::vector<vector2> points;
    for (const QPointF &q : p)
      points.emplace_back(q.x() * 1000, q.y() * 1000);
    polygons.push_back(std::move(points));
  }
  return polygons;
}

bool finiteOutline(const outline_t &o) {
  for (const ring_t &r : o.rings)
    for (const vector2 &q : r)
      if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
        return false;
  return true;
}
} // namespace

// ------------------------------------------------------------ shapes

namespace {
// The thickness of a flange tapered over its outstand, given halfway along,
// at the tip and at the root. False when the dimensions make no flanged
// shape of that depth.
bool flanged(double depth, double width, double web, double flange, double rootRadius,
             double toeRadius, double slope, double outstand, double &tip, double &root) {
  tip = flange - slope * outstand / 2;
  root = flange + slope * outstand / 2;
  return positive(depth) && positive(width) && positive(web) && positive(flange) &&
         nonNegative(rootRadius) && nonNegative(toeRadius) && nonNegative(slope) && web < width &&
         tip > 0 && 2 * root < depth;
}
} // namespace

outline_t iSection(double depth, double width, double web, double flange, double rootRadius,
                   double toeRadius, double flangeSlope) {
  outline_t o;
  double tip, root;
  if (!flanged(depth, width, web, flange, rootRadius, toeRadius, flangeSlope, (width - web) / 2,
               tip, root))
    return o;
  const double b = width / 2, d = depth / 2, w = web / 2, r = rootRadius, t = toeRadius;
  o.rings.push_back(rounded({{-b, -d, 0},
                             {b, -d, 0},
                             {b, -d + tip, t},
                             {w, -d + root, r},
                             {w, d - root, r},
                             {b, d - tip, t},
                             {b, d, 0},
                             {-b, d, 0},
                             {-b, d - tip, t},
                             {-w, d - root, r},
                             {-w, -d + root, r},
                             {-b, -d + tip, t}}));
  o.flange = flange;
  o.web = web;
  return o;
}

outline_t channel(double depth, double width, double web, double flange, double rootRadius,
                  double toeRadius, double flangeSlope) {
  outline_t o;
  double tip, root;
  if (!flanged(depth, width, web, flange, rootRadius, toeRadius, flangeSlope, width - web, tip,
               root))
    return o;
  const double r = rootRadius, t = toeRadius;
  o.rings.push_back(rounded({{0, 0, 0},
                             {width, 0, 0},
                             {width, tip, t},
                             {web, root, r},
                             {web, depth - root, r},
                             {width, depth - tip, t},
                             {width, depth, 0},
                             {0, depth, 0}}));
  o.flange = flange;
  o.web = web;
  return o;
}

outline_t angle(double depth, double width, double thickness, double rootRadius, double toeRadius) {
  outline_t o;
  if (!positive(depth) || !positive(width) || !positive(thickness) || !nonNegative(rootRadius) ||
      !nonNegative(toeRadius) || thickness >= depth || thickness >= width)
    return o;
  const double t = thickness;
  o.rings.push_back(rounded({{0, 0, 0},
                             {width, 0, 0},
                             {width, t, toeRadius},
                             {t, t, rootRadius},
                             {t, depth, toeRadius},
                             {0, depth, 0}}));
  o.flange = o.web = thickness;
  return o;
}

outline_t tee(double depth, double width, double web, double flange, double rootRadius,
              double toeRadius) {
  outline_t o;
  if (!positive(depth) || !positive(width) || !positive(web) || !positive(flange) ||
      !nonNegative(rootRadius) || !nonNegative(toeRadius) || web >= width || flange >= depth)
    return o;
  const double b = width / 2, w = web / 2, f = depth - flange;
  o.rings.push_back(rounded({{-w, 0, 0},
                             {w, 0, 0},
                             {w, f, rootRadius},
                             {b, f, toeRadius},
                             {b, depth, 0},
                             {-b, depth, 0},
                             {-b, f, toeRadius},
                             {-w, f, rootRadius}}));
  o.flange = flange;
  o.web = web;
  return o;
}

outline_t rectangularHollow(double depth, double width, double wall, double outerRadius,
                            double innerRadius) {
  outline_t o;
  if (!positive(depth) || !positive(width) || !positive(wall) || !nonNegative(outerRadius) ||
      !nonNegative(innerRadius) || 2 * wall >= std::min(depth, width) ||
      2 * outerRadius > std::min(depth, width) ||
      2 * innerRadius > std::min(depth, width) - 2 * wall)
    return o;
  const double b = width / 2, d = depth / 2;
  const double largest = std::max(outerRadius, innerRadius);
  o.rings.push_back(rectangleRing(-b, -d, b, d, outerRadius, largest));
  o.rings.push_back(rectangleRing(-b + wall, -d + wall, b - wall, d - wall, innerRadius, largest));
  o.flange = o.web = wall;
  return o;
}

outline_t circularHollow(double diameter, double wall) {
  outline_t o;
  if (!positive(diameter) || !nonNegative(wall))
    return o;
  const double r = diameter / 2;
  o.rings.push_back(ellipseRing(r, r));
  setExtent(o, r, r);
  if (wall > 0 && wall < r) {
    o.rings.push_back(ellipseRing(r - wall, r - wall));
    o.flange = o.web = wall;
  } else {
    o.flange = o.web = diameter;
  }
  return o;
}

outline_t openSection(double topWidth, double topThickness, double depth, double webThickness,
                      double bottomWidth, double bottomThickness, double topOffset,
                      double bottomOffset) {
  outline_t o;
  for (double v : {topWidth, topThickness, depth, webThickness, bottomWidth, bottomThickness})
    if (!nonNegative(v))
      return o;
  if (!std::isfinite(topOffset) || !std::isfinite(bottomOffset) || !(depth > 0))
    return o;
  const bool top = topWidth > 0 && topThickness > 0;
  const bool bottom = bottomWidth > 0 && bottomThickness > 0;
  const double t1 = top ? topThickness : 0, t2 = bottom ? bottomThickness : 0;
  if (t1 + t2 > depth * (1 + 1e-12))
    return o;
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  if (top)
    path.addRect(QRectF(QPointF(-topOffset, depth - t1), QPointF(topWidth - topOffset, depth)));
  if (bottom)
    path.addRect(QRectF(QPointF(-bottomOffset, 0), QPointF(bottomWidth - bottomOffset, t2)));
  if (webThickness > 0 && depth - t1 - t2 > 0)
    path.addRect(QRectF(QPointF(-webThickness / 2, t2), QPointF(webThickness / 2, depth - t1)));
  o.rings = ringsOf(path);
  o.flange = top ? t1 : t2;
  o.web = webThickness;
  return o;
}

outline_t rectangularWalls(double width, double depth, double sideWall, double topBottomWall) {
  outline_t o;
  if (!positive(width) || !positive(depth) || !nonNegative(sideWall) ||
      !nonNegative(topBottomWall) || (sideWall == 0 && topBottomWall == 0))
    return o;
  const double b = width / 2, d = depth / 2;
  if (2 * sideWall >= width || 2 * topBottomWall >= depth) {
    o.rings.push_back(rectangleRing(-b, -d, b, d));
  } else {
    QPainterPath outer, inner;
    outer.addRect(QRectF(QPointF(-b, -d), QPointF(b, d)));
    inner.addRect(QRectF(QPointF(-b + sideWall, -d + topBottomWall),
                         QPointF(b - sideWall, d - topBottomWall)));
    o.rings = ringsOf(outer.subtracted(inner));
  }
  o.flange = topBottomWall;
  o.web = sideWall;
  return o;
}

outline_t ellipse(double semiMajor, double semiMinor, double wall) {
  outline_t o;
  if (!positive(semiMajor) || !positive(semiMinor) || !positive(wall))
    return o;
  o.rings.push_back(ellipseRing(semiMajor, semiMinor));
  setExtent(o, semiMajor, semiMinor);
  if (wall < std::min(semiMajor, semiMinor)) {
    o.rings.push_back(ellipseRing(semiMajor - wall, semiMinor - wall));
    o.flange = o.web = wall;
  } else {
    o.flange = 2 * semiMajor;
    o.web = 2 * semiMinor;
  }
  return o;
}

// ------------------------------------------------------------ properties

namespace {
// The area properties of the pieces, then J on the mesh (made only when
// those succeeded).
bool allProperties(std::vector<piece_t> &pieces, double flange, double web, const double *extent,
                   const std::function<mesh_t()> &meshed, output_t &out,
                   const std::atomic<bool> *stop, int refinements) {
  output_t r;
  if (!areaProperties(pieces, flange, web, extent, r) || stopped(stop))
    return false;
  mesh_t mesh = meshed();
  const double J = torsionConstant(mesh, refinements, stop);
  if (!(J > 0) || !std::isfinite(J) || stopped(stop))
    return false;
  r.J = J;
  out = r;
  return true;
}
} // namespace

bool compute(const outline_t &outline, output_t &out, const std::atomic<bool> *stop,
             int refinements) {
  if (outline.rings.empty() || !finiteOutline(outline) || stopped(stop))
    return false;
  std::vector<piece_t> pieces = piecesOf(outline.rings);
  return allProperties(
      pieces, outline.flange, outline.web, outline.extent,
      [&] { return meshOfPolygons(meshOfOutline(outline.rings, stop)); }, out, stop, refinements);
}

bool fromMesh(const analysis_interface::polygonList_t &polygons, output_t &out,
              const std::atomic<bool> *stop, int refinements) {
  std::vector<piece_t> pieces;
  for (const auto &p : polygons) {
    if (p.size() < 3)
      continue;
    for (const vector2 &q : p)
      if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
        return false;
    const double a = signedArea(p);
    if (a != 0)
      pieces.push_back({p, a < 0 ? -1.0 : 1.0, {0, 0}, {0, 0}});
  }
  return allProperties(
      pieces, -1, -1, nullptr, [&] { return meshOfPolygons(polygons); }, out, stop, refinements);
}
} // namespace sectionProperties

// ------------------------------------------------------------ the module

bool sectionPropertyModule::requestStop() {
  if (running.load() > 0)
    stopping.store(true);
  return true; // no analysis to stop
}

bool sectionPropertyModule::run(const std::function<bool(const std::atomic<bool> *)> &job) {
  if (running.fetch_add(1) == 0)
    stopping.store(false);
  const bool ok = job(&stopping);
  running.fetch_sub(1);
  return ok;
}

bool sectionPropertyModule::run(const sectionProperties::outline_t &outline,
                                section_generator_output_t &out) {
  return run([&](const std::atomic<bool> *stop) {
    return sectionProperties::compute(outline, out, stop);
  });
}

bool sectionPropertyModule::generateOpenSection(section_generator_output_t &out, double topWidth,
                                                double topThickness, double depth,
                                                double webThickness, double bottomWidth,
                                                double bottomThickness, double topOffset,
                                                double bottomOffset) {
  return run(sectionProperties::openSection(topWidth, topThickness, depth, webThickness,
                                            bottomWidth, bottomThickness, topOffset, bottomOffset),
             out);
}

bool sectionPropertyModule::generateRectangularHollowSection(section_generator_output_t &out,
                                                             double width, double depth,
                                                             double sideWall,
                                                             double topBottomWall) {
  return run(sectionProperties::rectangularWalls(width, depth, sideWall, topBottomWall), out);
}

bool sectionPropertyModule::generateEllipticalSection(section_generator_output_t &out,
                                                      double semiMajor, double semiMinor,
                                                      double wall) {
  return run(sectionProperties::ellipse(semiMajor, semiMinor, wall), out);
}

bool sectionPropertyModule::generateFromPolygons(section_generator_output_t &out,
                                                 const polygonList_t &polygons) {
  return run([&](const std::atomic<bool> *stop) {
    return sectionProperties::fromMesh(polygons, out, stop);
  });
}
