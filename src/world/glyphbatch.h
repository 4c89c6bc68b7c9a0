#pragma once
// Node-load glyphs kept as arrays beside a view's display lists instead of
// compiled into them: compiling a hundred thousand lit cones cost most of a
// regeneration and millions of vertices every paint. The shafts and arcs
// are lines made once per regeneration, drawn by index, a line's end
// shared with the last lines' where they meet (the shafts of a node's
// loads at the node, an arc's segments at their joints: the driver's work
// goes by the vertices it is given); each arrowhead is the frame
// of its cone, turned into triangles when a paint's matrices differ from
// the last ones, with as many slices as its size on screen needs: the full
// count wherever a head is large enough to see, fewer where it covers a few
// pixels (its outline alone, two triangles, under about 3.4 pixels of
// radius), none where the shaft's width hides it or it lies off screen.

#include "entities/vectors.h"

#include <algorithm>
#include <cstddef>
#include <vector>

struct glState_t;

// The sines and cosines of a cone's slices (and of the half steps where its
// flat normals point), made once per slice count.
struct coneAngles_t {
  int slices = 0;
  std::vector<float> sinA, cosA, sinN, cosN; // slices + 1 each, the last = the first
};
const coneAngles_t &coneAngles(int slices);

// The slices of a head whose base radius covers `radiusPixels` on screen:
// none below `hiddenBelow` (the shaft covers it); below 8 pixels as many as
// keep its outline within a pixel of the circle (at least 4); the full count
// from 8 pixels on. Never more than the full count.
int headSlices(double radiusPixels, int fullSlices, double hiddenBelow);

class glyphBatches_t {
public:
  // Forgets every glyph.
  void clear();
  // Heads large on screen draw with `fullSlices`; lines are `lineWidth`
  // pixels wide (before the pixel zoom).
  void setStyle(int slices, float width) {
    fullSlices = slices;
    lineWidth = width;
  }
  // Flat glyphs (the highlight of selected loads): unlit in their colour,
  // every head on screen whole with all its facets, as a whole cone
  // compiled into a list draws it (a translucent colour shows both sides
  // however small the head); only heads off screen or behind the eye are
  // left out.
  void setFlat(bool on) { flat = on; }
  // Draws the heads two-sided lit, as the view sets them up, even where
  // their back facets could carry turned normals instead: the picture the
  // driver's own choice of side gives, for comparison.
  void setTwoSidedHeads(bool on) { twoSidedHeads = on; }
  // Whether the last made heads are lit one-sided, each back facet's
  // normal turned towards the eye.
  bool headsOneSided() const { return oneSided; }
  // Lines and heads go to the driver in parts of this many, each part
  // flushed: its raster threads fill in one part while the next is set
  // up, and the paint's end waits only for the last part.
  void setPartSize(std::size_t primitives) { partSize = primitives; }
  // Heads are measured and made, and line points shaded, in runs of this
  // many on the thread pool (the same arithmetic as on one thread).
  void setRunSize(std::size_t items) { runSize = std::max<std::size_t>(items, 1); }
  bool empty() const { return batches.empty(); }
  // Glyphs added from now on take this colour.
  void setColour(const float rgba[4]);
  void addLine(const vector3 &a, const vector3 &b);
  // An open cone with its apex at the frame's origin, opening along its z
  // axis: `height` long, `radius` wide at its base. The frame is 3 rows of
  // 4 (rotation, then translation), as the GL matrix stack composes it.
  void addHead(const double frame[3][4], double radius, double height);

  // Draws every glyph for the current GL matrices, which the arguments
  // repeat (column-major, as GL returns them).
  void draw(glState_t &gl, const double modelview[16], const double projection[16],
            const int viewport[4]);

  // Lets what the last draw made for its view go; the next draw makes it
  // again.
  void releaseMade();

  // What the last draw made: heads drawn, the triangles and the distinct
  // vertices they took.
  std::size_t headsDrawn() const { return drawnHeads; }
  std::size_t headTriangles() const { return triangleIndices.size() / 3; }
  std::size_t headVertices() const { return madeVertices; }
  // The lines, and the points they join.
  std::size_t lines() const { return lineIndices.size() / 2; }
  std::size_t linePoints() const { return lineVertices.size() / 3; }

private:
  struct head_t {
    float apex[3], x[3], y[3], z[3]; // x and y scaled to the radius, z to the height
    float radius, height;
  };
  struct batch_t {
    float colour[4];
    // Ends of its runs in the arrays: line points (floats), line ends,
    // heads.
    std::size_t lineEnd, lineIndexEnd, headEnd;
    // Made by the last draw: ends of its indices and vertices.
    std::size_t indexEnd = 0, vertexEnd = 0;
  };
  void chooseSlices(const double modelview[16], const double projection[16], const int viewport[4]);
  // 1 where the heads can be lit one-sided, -1 where so through a
  // mirroring turn, 0 where not.
  int oneSidedLighting(const double modelview[16], const double projection[16]) const;
  bool shadeLines(const double modelview[16]);
  void makeTriangles();
  // Calls work(i) for every i below count, in runs of `runSize`.
  template <class Work> void inRuns(std::size_t count, Work work) const;
  void drawFlat(glState_t &gl);
  bool flatOutline(const head_t &h, const float x[3], const float y[3], const double toEye[3],
                   float k, float *&v, unsigned int *&index);

  std::vector<batch_t> batches;
  std::vector<float> lineVertices;
  std::vector<unsigned int> lineIndices;
  // The lit colour of each line vertex, worked out for the matrices and
  // lighting they were shaded for (empty: lines are lit by GL).
  std::vector<unsigned char> lineColours;
  std::vector<float> shadedFor;
  std::vector<head_t> heads;
  std::vector<unsigned char> headSliceCounts;
  double eye[3] = {0, 0, 0};
  bool perspective = true;
  // Position and normal of each distinct vertex, and the triangles' corners.
  std::vector<float> headVertexData;
  std::vector<unsigned int> triangleIndices;
  double madeFor[37] = {};
  bool made = false;
  std::size_t drawnHeads = 0;
  int fullSlices = 24;
  float lineWidth = 1.0f;
  bool flat = false;
  bool twoSidedHeads = false;
  // The triangles were made with every back facet's normal turned.
  bool oneSided = false, mirrored = false;
  std::size_t partSize = 100000;
  std::size_t runSize = 4096;
  std::size_t madeVertices = 0;
};
