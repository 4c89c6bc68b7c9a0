#include "world/glyphbatch.h"

#include "world/glstate.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

const coneAngles_t &coneAngles(int slices) {
  static std::map<int, coneAngles_t> made;
  coneAngles_t &a = made[slices];
  if (a.slices == slices)
    return a;
  constexpr double pi = 3.14159265358979323846;
  a.slices = slices;
  for (auto *v : {&a.sinA, &a.cosA, &a.sinN, &a.cosN})
    v->resize(std::size_t(slices) + 1);
  for (int i = 0; i <= slices; ++i) {
    const int k = i == slices ? 0 : i;
    const double angle = 2 * pi * k / slices, half = 2 * pi * (k - 0.5) / slices;
    a.sinA[std::size_t(i)] = float(std::sin(angle));
    a.cosA[std::size_t(i)] = float(std::cos(angle));
    a.sinN[std::size_t(i)] = float(std::sin(half));
    a.cosN[std::size_t(i)] = float(std::cos(half));
  }
  return a;
}

int headSlices(double radiusPixels, int fullSlices, double hiddenBelow) {
  fullSlices = std::clamp(fullSlices, 4, 239);
  if (!(radiusPixels >= hiddenBelow))
    return 0;
  if (radiusPixels >= 8.0)
    return fullSlices;
  // A chord of n slices stands R (1 - cos(pi / n)) inside the circle.
  constexpr double pi = 3.14159265358979323846;
  const double c = 1.0 - 0.5 / radiusPixels;
  const int n = c <= 0.0 ? 4 : int(std::ceil(pi / std::acos(c)));
  return std::clamp(n, 4, fullSlices);
}

void glyphBatches_t::clear() {
  batches.clear();
  lineVertices.clear();
  heads.clear();
  headSliceCounts.clear();
  headVertexData.clear();
  triangleIndices.clear();
  made = false;
  drawnHeads = 0;
}

void glyphBatches_t::setColour(const float rgba[4]) {
  if (!batches.empty()) {
    batch_t &last = batches.back();
    if (std::memcmp(last.colour, rgba, sizeof(last.colour)) == 0)
      return;
    const bool first = batches.size() == 1;
    const std::size_t lineStart = first ? 0 : batches[batches.size() - 2].lineEnd;
    const std::size_t headStart = first ? 0 : batches[batches.size() - 2].headEnd;
    if (last.lineEnd == lineStart && last.headEnd == headStart) {
      // Nothing was drawn in the last colour: it takes the new one.
      std::copy(rgba, rgba + 4, last.colour);
      return;
    }
  }
  batch_t b;
  std::copy(rgba, rgba + 4, b.colour);
  b.lineEnd = lineVertices.size();
  b.headEnd = heads.size();
  batches.push_back(b);
}

void glyphBatches_t::addLine(const vector3 &a, const vector3 &b) {
  if (batches.empty()) {
    const float black[4] = {0, 0, 0, 1};
    setColour(black);
  }
  for (const vector3 *p : {&a, &b})
    for (int i = 0; i < 3; ++i)
      lineVertices.push_back(float((*p)[i]));
  batches.back().lineEnd = lineVertices.size();
}

void glyphBatches_t::addHead(const double frame[3][4], double radius, double height) {
  if (radius <= 0.0 || height <= 0.0)
    return;
  if (batches.empty()) {
    const float black[4] = {0, 0, 0, 1};
    setColour(black);
  }
  head_t h;
  for (int i = 0; i < 3; ++i) {
    h.apex[i] = float(frame[i][3]);
    h.x[i] = float(frame[i][0] * radius);
    h.y[i] = float(frame[i][1] * radius);
    h.z[i] = float(frame[i][2] * height);
  }
  heads.push_back(h);
  batches.back().headEnd = heads.size();
}

namespace {
// Row r of a column-major 4 by 4 matrix applied to (p, 1).
double rowTimes(const double m[16], int r, const float p[3]) {
  return m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}
double rowTimesDirection(const double m[16], int r, const float d[3]) {
  return m[r] * d[0] + m[4 + r] * d[1] + m[8 + r] * d[2];
}
double length(const float v[3]) {
  return std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
}
} // namespace

bool glyphBatches_t::chooseSlices(const double modelview[16], const double projection[16],
                                  const int viewport[4]) {
  // The whole transform, column-major.
  double t[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k)
        s += projection[k * 4 + r] * modelview[c * 4 + k];
      t[c * 4 + r] = s;
    }
  // Pixels a unit at w = 1 covers (the wider of across and up), and the
  // reach of a unit in normalized coordinates.
  const double pixels = std::max(std::fabs(projection[0]) * 0.5 * viewport[2],
                                 std::fabs(projection[5]) * 0.5 * viewport[3]);
  const double ndcPerUnit = std::max(std::fabs(projection[0]), std::fabs(projection[5]));
  const double hidden = double(zoomScaled(lineWidth)) / 2.0;
  const int full = std::clamp(fullSlices, 6, 239);
  headSliceCounts.resize(heads.size(), 255);
  bool changed = false;
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const head_t &h = heads[i];
    const double radius = length(h.x), height = length(h.z);
    const double wApex = rowTimes(t, 3, h.apex), wBase = wApex + rowTimesDirection(t, 3, h.z);
    const double w = std::min(wApex, wBase);
    int slices = full;
    // A head wholly behind the eye is left out, one reaching to the eye's
    // plane drawn whole; any other is measured at its nearer end and left
    // out when wholly off screen.
    if (std::max(wApex, wBase) <= 0.0) {
      slices = 0;
    } else if (w > (radius + height) * 1e-3) {
      const double reach = (radius + height) * ndcPerUnit / w;
      const double x = rowTimes(t, 0, h.apex) / wApex, y = rowTimes(t, 1, h.apex) / wApex;
      slices = x - reach > 1.0 || x + reach < -1.0 || y - reach > 1.0 || y + reach < -1.0
                   ? 0
                   : headSlices(radius * pixels / w, full, hidden);
    }
    if (headSliceCounts[i] != slices) {
      headSliceCounts[i] = static_cast<unsigned char>(slices);
      changed = true;
    }
  }
  return changed;
}

void glyphBatches_t::makeTriangles() {
  headVertexData.clear();
  triangleIndices.clear();
  drawnHeads = 0;
  std::size_t first = 0;
  for (batch_t &b : batches) {
    for (std::size_t i = first; i < b.headEnd; ++i) {
      const int slices = headSliceCounts[i];
      if (slices == 0)
        continue;
      ++drawnHeads;
      const head_t &h = heads[i];
      const coneAngles_t &a = coneAngles(slices);
      const double radius = length(h.x), height = length(h.z);
      const float k = float(radius * radius / (height * height));
      // The apex (its normal out of the tip, seen only when shading is
      // smooth), then the ring, each point with the flat normal of the
      // facet it closes: flat shading takes a triangle's last corner.
      const unsigned int apex = static_cast<unsigned int>(headVertexData.size() / 6);
      headVertexData.insert(headVertexData.end(), h.apex, h.apex + 3);
      for (int j = 0; j < 3; ++j)
        headVertexData.push_back(-h.z[j]);
      for (int s = 0; s < slices; ++s) {
        const float sa = a.sinA[std::size_t(s)], ca = a.cosA[std::size_t(s)];
        const float sn = a.sinN[std::size_t(s)], cn = a.cosN[std::size_t(s)];
        for (int j = 0; j < 3; ++j)
          headVertexData.push_back(h.apex[j] + h.x[j] * sa + h.y[j] * ca + h.z[j]);
        for (int j = 0; j < 3; ++j)
          headVertexData.push_back(h.x[j] * sn + h.y[j] * cn - h.z[j] * k);
        const unsigned int corner = apex + 1 + unsigned(s);
        const unsigned int next = s + 1 < slices ? corner + 1 : apex + 1;
        triangleIndices.insert(triangleIndices.end(), {apex, corner, next});
      }
    }
    first = b.headEnd;
    b.indexEnd = triangleIndices.size();
    b.vertexEnd = headVertexData.size() / 6;
  }
}

void glyphBatches_t::draw(glState_t &gl, const double modelview[16], const double projection[16],
                          const int viewport[4]) {
  if (batches.empty())
    return;
  double key[36];
  std::copy(modelview, modelview + 16, key);
  std::copy(projection, projection + 16, key + 16);
  std::copy(viewport, viewport + 4, key + 32);
  if (!made || !std::equal(key, key + 36, madeFor)) {
    if (chooseSlices(modelview, projection, viewport) || !made)
      makeTriangles();
    std::copy(key, key + 36, madeFor);
    made = true;
  }
  gl.end();
  gl.setLighting(true);
  gl.setNormalize(true);
  gl.setLineWidth(lineWidth);
  // Lines take one normal, turned towards the light, so that every shaft
  // shows the same shade.
  GLfloat light[4] = {0, 0, 1, 0};
  glGetLightfv(GL_LIGHT0, GL_POSITION, light);
  double n[3];
  for (int c = 0; c < 3; ++c)
    n[c] = modelview[c * 4] * light[0] + modelview[c * 4 + 1] * light[1] +
           modelview[c * 4 + 2] * light[2];
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  std::size_t lineFirst = 0, indexFirst = 0, vertexFirst = 0;
  for (const batch_t &b : batches) {
    gl.setColour(b.colour[0], b.colour[1], b.colour[2], b.colour[3]);
    if (b.lineEnd > lineFirst) {
      glDisableClientState(GL_NORMAL_ARRAY);
      glNormal3d(n[0], n[1], n[2]);
      glVertexPointer(3, GL_FLOAT, 0, lineVertices.data());
      glDrawArrays(GL_LINES, GLint(lineFirst / 3), GLsizei((b.lineEnd - lineFirst) / 3));
    }
    if (b.indexEnd > indexFirst) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), headVertexData.data());
      glNormalPointer(GL_FLOAT, 6 * sizeof(float), headVertexData.data() + 3);
      glDrawRangeElements(GL_TRIANGLES, GLuint(vertexFirst), GLuint(b.vertexEnd - 1),
                          GLsizei(b.indexEnd - indexFirst), GL_UNSIGNED_INT,
                          triangleIndices.data() + indexFirst);
    }
    lineFirst = b.lineEnd;
    indexFirst = b.indexEnd;
    vertexFirst = b.vertexEnd;
  }
  glPopClientAttrib();
}
