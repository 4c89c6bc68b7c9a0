#pragma once
// The mesh that the property generator module takes for a drawn section: the
// inked outlines cleaned and cut into triangles by the GLU tessellator, then
// made Delaunay, refined on four ever finer grids and merged into nearly
// rectangular quadrilaterals where two triangles allow it. Lengths are the
// drawing's (millimetres, on a 1/16 grid) until the result, which is in
// metres. One record lives for one Generate. A Generate may be stopped from
// another thread: the mesher looks at the flag it is given between short
// stretches of its work and, once it is set, gives back no mesh.

#include "entities/vectors.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPolygonF>
#include <QRectF>
#include <array>
#include <atomic>
#include <deque>
#include <vector>

class QPainterPath;

class sectionTessellator {
public:
  // A mesh vertex; `id` is its place in the identity order (creation order)
  // that rotates and sorts triangles.
  struct vertex_t : vector2 {
    double z = 0;
    int id = 0;
  };

  sectionTessellator() = default;
  ~sectionTessellator();
  sectionTessellator(const sectionTessellator &) = delete;
  sectionTessellator &operator=(const sectionTessellator &) = delete;

  static double snap(double v);
  // The whole road for an inked area (odd-even filled): its mesh in metres.
  // An area reaching beyond `fixedExtent` from the origin is meshed as a copy
  // at that extent, one smaller than `leastExtent` as a copy at that
  // (meshAt). Empty when `stop` became true meanwhile (as for no area).
  static QList<QPolygonF> meshOf(const QPainterPath &inked,
                                 const std::atomic<bool> *stop = nullptr);
  // The mesh of a copy of the area moved to the origin and scaled so that its
  // larger extent spans `extent` units, given back in thousandths of the
  // area's own units (as meshOf). The grid, the steps and the floors of the
  // mesher are in its units: at a fixed extent the work is bounded whatever
  // the area's size.
  static QList<QPolygonF> meshAt(const QPainterPath &inked, double extent,
                                 const std::atomic<bool> *stop = nullptr);
  static constexpr double fixedExtent = 65536;
  // A drawing smaller than this (a bar of a few millimetres) is meshed as a
  // copy of this extent: against it the grid of sixteenths and the floors of
  // the mesher would be coarse.
  static constexpr double leastExtent = 64;
  // Drawings the mesher does not take: a point further from the origin (a
  // path leaves out a point beyond 1e128 without a word, and squares of
  // coordinates must stay finite), or one longer than it is wide by more
  // than this (the outline is cut to a fraction of its width, so its points
  // and the work grow with the ratio, past any wait at 65,536 by 10).
  static constexpr double maxCoordinate = 1e100;
  static constexpr double maxAspect = 1024;

  // The path with each curve turned into chords that turn by at most 1/48
  // of a right angle each: a chord's error is a share of the curve's own
  // radius (about 1/7,500). A curve that draws an arc of a circle (as an
  // ellipse's quarters and arcs are drawn: ends on the circle, arms along
  // its tangents) is cut on the circle itself, the points between its ends
  // on the area-keeping radius, so that a polygon of a circle has the
  // circle's area and second moments whatever its size; the curve alone
  // runs up to 0.027 % of the radius outside the circle.
  static QPainterPath flattened(const QPainterPath &path);
  // The radius on which the points between the ends of an arc lie when it
  // is cut into `segments` chords whose ends stay on the arc, so that the
  // polygon's fan from the centre has the sector's area:
  // (n - 2) r'^2 + 2 r r' = r^2 sweep / sin(sweep / n).
  static double areaKeepingRadius(double radius, double sweep, int segments);
  // The pairs of boundaries (indexes, the lower first) that cross: each
  // covers part of the other, neither lies within the other. Nested ones
  // (a hole) and ones that only touch are no such pair. With a `limit`,
  // once that many are found and the weighing has done its share of work,
  // the pairs left are not weighed (`more`); so are all once `stop` is set.
  struct crossingWork_t {
    bool more = false;        // pairs were left unweighed
    long long wholePairs = 0; // pairs weighed by their whole areas
    long long points = 0;     // points of the lines weighed, all told
  };
  static QList<QPair<int, int>> crossingBoundaries(const QList<QPainterPath> &boundaries,
                                                   int limit = 0, crossingWork_t *work = nullptr,
                                                   const std::atomic<bool> *stop = nullptr);

  // Cleans the sub-path polygons of the inked area (box: its bounds) into
  // outlines and registers their points.
  void build(const QList<QPolygonF> &polygons, const QRectF &box);
  void tessellate();
  // The final mesh into `result`; every triangle record is deleted. Once
  // `stop` is set, each step ends where it stands and `result` stays empty.
  void refine();

  // Vertex registry. Positions are on the 1/16 grid, so coincidence within
  // 2^-40 is equality of grid cells: a hash of cells finds them.
  vertex_t *addVertex(double x, double y);
  void sortVertices();
  void dedupeVertices();
  vertex_t *findVertex(double x, double y);
  vertex_t *findOrAddVertex(double x, double y);
  static bool vertexLess(const vertex_t *a, const vertex_t *b);

  // Triangle housekeeping.
  static void orientTriangle(triangle2D *t, bool tolerant);
  static void canonicalTriangle(triangle2D *t, const vector2 *a, const vector2 *b,
                                const vector2 *c);
  static void normalizeTriangle(triangle2D *t, bool tolerant);
  void normalizeTriangles();
  void sortTriangles();
  void removeDuplicates();
  static int sharedVertexCount(const triangle2D *a, const triangle2D *b);
  static bool triangleBoundsLess(const triangle2D *a, const triangle2D *b);

  // Refinement steps.
  void linkNeighbours();
  void flipToDelaunay();
  bool flipEdge(triangle2D *t, triangle2D *n);
  static bool inCircle(const vector2 &a, const vector2 &b, const vector2 &c, const vector2 &d);
  void insertGridPoints(double sx, double sy);
  void mergeQuadrilaterals();

  // Tessellator callbacks.
  void beginPrimitive(unsigned type);
  void vertexCallback(void *data);

  // The four grid spacings for a shortest edge, each at least 1.
  static std::array<double, 4> gridSpacings(double shortestEdge);
  // The most points one grid puts over the meshed area: the bound on the
  // refinement whatever the finest detail.
  static constexpr double maxGridPoints = 16384;

  QList<QPolygonF> outlines;
  double target = 0; // the target edge length of the cleaning
  // The cleaned outlines crossed one another on the grid: somewhere they
  // run closer than a sixteenth (circles that touch at one point).
  bool crowded = false;
  std::vector<triangle2D *> triangles;
  std::vector<vertex_t *> vertices;
  QList<QPolygonF> result;
  bool verticesSorted = true;
  bool trianglesSorted = true;
  vertex_t *window[3] = {nullptr, nullptr, nullptr};
  unsigned primitiveType = 0;
  // Set from another thread to stop the work; null: never stopped.
  const std::atomic<bool> *stop = nullptr;
  bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }

private:
  // The road itself, in the area's own units; with `finerWhenCrowded`, a
  // crowded drawing goes once more on a finer grid.
  static QList<QPolygonF> meshOnGrid(const QPainterPath &inked, const std::atomic<bool> *stop,
                                     bool finerWhenCrowded = true);
  static QList<QPolygonF> meshScaled(const QPainterPath &inked, double extent,
                                     const std::atomic<bool> *stop, bool finerWhenCrowded);
  using cell_t = QPair<qint64, qint64>;
  static cell_t cellKey(double x, double y);
  void rebuildCellIndex();
  void relink(triangle2D *t, triangle2D *n);
  void deleteTriangles(const std::vector<triangle2D *> &doomed);

  std::deque<vertex_t> pool; // owns every vertex; addresses stay put
  QHash<cell_t, vertex_t *> cells;
  int nextId = 0;
};
