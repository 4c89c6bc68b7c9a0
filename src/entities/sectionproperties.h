#pragma once
// The program's own section property generator: the fourteen geometric
// values of a cross-section from its outline, the torsion constant J by
// finite elements of the Prandtl stress function (quadratic triangles on the
// section mesh, hollow parts as closed cells, a sparse Cholesky solve). It
// offers the four section operations of `analysis_interface` and no
// analysis; every document uses it while no other module is attached.
//
// Coordinates are metres, x across the width (minor axis extent), y along
// the depth (major axis extent). Ixx and Iyy are about the centroidal axes
// parallel to x and y, Zxx and Zyy divide them by the distance to the
// extreme fibre, Sxx and Syy are about the equal-area axes.

#include "entities/analysisinterface.h"
#include "entities/vectors.h"

#include <atomic>
#include <functional>
#include <vector>

namespace sectionProperties {
using output_t = analysis_interface::section_generator_output_t;
using ring_t = std::vector<vector2>;

// A cross-section: closed rings (the first point not repeated), filled by
// the odd-even rule, so a ring inside another makes a hole. Flange and web
// are the thicknesses reported; a negative value is measured from the area
// (web: the thinnest wall crossed at mid-depth; flange: the thinnest crossed
// at a quarter of the width from either side). An empty outline is one whose
// dimensions were refused. Where the rings only stand for a curve (a polygon
// of an ellipse's area reaches past the ellipse), `extent` holds the true
// bounds (low x, low y, high x, high y): depth, width and the extreme fibres
// are taken from it. Left at zero, they come from the rings.
struct outline_t {
  std::vector<ring_t> rings;
  double flange = -1;
  double web = -1;
  double extent[4] = {0, 0, 0, 0};
};

// Rolled and built-up shapes, all lengths in metres. Radii of 0 give sharp
// corners. A flange slope (rise over run, 0.08 for 8 %) tapers the inner face
// of the flanges; the flange thickness is then the one halfway along the
// outstand between the tip and the face of the web. A toe radius rounds the
// inner corner at each flange tip.
outline_t iSection(double depth, double width, double web, double flange, double rootRadius = 0,
                   double toeRadius = 0, double flangeSlope = 0);
// Web on the left, flanges pointing right.
outline_t channel(double depth, double width, double web, double flange, double rootRadius = 0,
                  double toeRadius = 0, double flangeSlope = 0);
// Leg `depth` along y, leg `width` along x, both of one thickness.
outline_t angle(double depth, double width, double thickness, double rootRadius = 0,
                double toeRadius = 0);
// Flange on top, stem below; `depth` is the whole depth.
outline_t tee(double depth, double width, double web, double flange, double rootRadius = 0,
              double toeRadius = 0);
// Corner radii of the outer and inner boundary.
outline_t rectangularHollow(double depth, double width, double wall, double outerRadius = 0,
                            double innerRadius = 0);
// A wall of 0, or of at least the radius, gives a solid bar.
outline_t circularHollow(double diameter, double wall);

// The shapes of the four section operations (their arguments, metres).
outline_t openSection(double topWidth, double topThickness, double depth, double webThickness,
                      double bottomWidth, double bottomThickness, double topOffset,
                      double bottomOffset);
outline_t rectangularWalls(double width, double depth, double sideWall, double topBottomWall);
// A wall of at least the smaller semi-axis gives a solid ellipse.
outline_t ellipse(double semiMajor, double semiMinor, double wall);

// Uniform halvings of the mesh's elements before J is solved; more is finer.
// Automatic: one, none when the mesh already has a thousand elements.
constexpr int defaultRefinements = 1;
constexpr int automaticRefinements = -1;

// Every value of `out` from an outline; false (out untouched) when it
// encloses no area or `stop` became true meanwhile.
bool compute(const outline_t &outline, output_t &out, const std::atomic<bool> *stop = nullptr,
             int refinements = automaticRefinements);
// The same from a mesh: triangles and quadrilaterals, corners in order.
bool fromMesh(const analysis_interface::polygonList_t &polygons, output_t &out,
              const std::atomic<bool> *stop = nullptr, int refinements = defaultRefinements);
} // namespace sectionProperties

// The module itself. Stopping (`requestStop`) may come from another thread
// while a generation runs; the generation then returns false.
class sectionPropertyModule : public analysis_interface {
public:
  bool offersAnalysis() const override { return false; }
  bool isIdle() const override { return true; }
  bool requestStop() override;
  void clearSolution() override {}

  bool generateOpenSection(section_generator_output_t &out, double topWidth, double topThickness,
                           double depth, double webThickness, double bottomWidth,
                           double bottomThickness, double topOffset, double bottomOffset) override;
  bool generateRectangularHollowSection(section_generator_output_t &out, double width, double depth,
                                        double sideWall, double topBottomWall) override;
  bool generateEllipticalSection(section_generator_output_t &out, double semiMajor,
                                 double semiMinor, double wall) override;
  bool generateFromPolygons(section_generator_output_t &out,
                            const polygonList_t &polygons) override;

private:
  // One generation at a time may be stopped; a new one clears the request.
  bool run(const std::function<bool(const std::atomic<bool> *)> &job);
  bool run(const sectionProperties::outline_t &outline, section_generator_output_t &out);
  std::atomic<int> running{0};
  std::atomic<bool> stopping{false};
};
