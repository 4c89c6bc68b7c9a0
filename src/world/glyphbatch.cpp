#include "world/glyphbatch.h"

#include "world/glstate.h"

#include "entities/everycore.h"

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
  fullSlices = std::clamp(fullSlices, 6, 239);
  if (!(radiusPixels >= hiddenBelow))
    return 0;
  if (radiusPixels >= 8.0)
    return fullSlices;
  // A chord of n slices stands R (1 - cos(pi / n)) inside the circle.
  constexpr double pi = 3.14159265358979323846;
  const double c = 1.0 - 1.0 / radiusPixels;
  const int n = c <= 0.0 ? 4 : int(std::ceil(pi / std::acos(c)));
  return std::clamp(n, 4, fullSlices);
}

void glyphBatches_t::clear() {
  batches.clear();
  lineVertices.clear();
  lineIndices.clear();
  lineColours.clear();
  shadedFor.clear();
  heads.clear();
  headSliceCounts.clear();
  headVertexData.clear();
  triangleIndices.clear();
  made = false;
  drawnHeads = madeVertices = 0;
}

void glyphBatches_t::releaseMade() {
  std::vector<float>().swap(headVertexData);
  std::vector<unsigned int>().swap(triangleIndices);
  std::vector<unsigned char>().swap(headSliceCounts);
  std::vector<unsigned char>().swap(lineColours);
  shadedFor.clear();
  made = false;
  drawnHeads = madeVertices = 0;
}

void glyphBatches_t::setColour(const float rgba[4]) {
  if (!batches.empty()) {
    batch_t &last = batches.back();
    if (std::memcmp(last.colour, rgba, sizeof(last.colour)) == 0)
      return;
    const bool first = batches.size() == 1;
    const std::size_t lineStart = first ? 0 : batches[batches.size() - 2].lineIndexEnd;
    const std::size_t headStart = first ? 0 : batches[batches.size() - 2].headEnd;
    if (last.lineIndexEnd == lineStart && last.headEnd == headStart) {
      // Nothing was drawn in the last colour: it takes the new one.
      std::copy(rgba, rgba + 4, last.colour);
      return;
    }
  }
  batch_t b;
  std::copy(rgba, rgba + 4, b.colour);
  b.lineEnd = lineVertices.size();
  b.lineIndexEnd = lineIndices.size();
  b.headEnd = heads.size();
  batches.push_back(b);
}

void glyphBatches_t::addLine(const vector3 &a, const vector3 &b) {
  if (batches.empty()) {
    const float black[4] = {0, 0, 0, 1};
    setColour(black);
  }
  batch_t &batch = batches.back();
  const std::size_t batchFirst = batches.size() > 1 ? batches[batches.size() - 2].lineIndexEnd : 0;
  for (const vector3 *p : {&a, &b}) {
    const float point[3] = {float((*p)[0]), float((*p)[1]), float((*p)[2])};
    // The lines of a glyph meet where the last ones ended: the shafts of a
    // node's loads at the node, an arc's segments at their joints.
    unsigned int at = static_cast<unsigned int>(lineVertices.size() / 3);
    const std::size_t looked = std::min<std::size_t>(4, lineIndices.size() - batchFirst);
    for (std::size_t k = lineIndices.size() - looked; k < lineIndices.size(); ++k)
      if (std::memcmp(&lineVertices[3 * std::size_t(lineIndices[k])], point, sizeof(point)) == 0) {
        at = lineIndices[k];
        break;
      }
    if (at == lineVertices.size() / 3)
      lineVertices.insert(lineVertices.end(), point, point + 3);
    lineIndices.push_back(at);
  }
  batch.lineEnd = lineVertices.size();
  batch.lineIndexEnd = lineIndices.size();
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
  h.radius = float(radius);
  h.height = float(height);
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
} // namespace

template <class Work> void glyphBatches_t::inRuns(std::size_t count, Work work) const {
  // Threads of their own, the painting thread among them: a paint never
  // waits for a pool that a long job holds.
  runInPieces(count, runSize, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i)
      work(i);
  });
}

void glyphBatches_t::chooseSlices(const double modelview[16], const double projection[16],
                                  const int viewport[4]) {
  // The eye in world coordinates (the modelview turns without shearing);
  // a parallel projection has none.
  perspective = projection[11] != 0.0;
  for (int c = 0; c < 3; ++c)
    eye[c] = -(modelview[c * 4] * modelview[12] + modelview[c * 4 + 1] * modelview[13] +
               modelview[c * 4 + 2] * modelview[14]);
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
  headSliceCounts.resize(heads.size());
  inRuns(heads.size(), [&](std::size_t i) {
    const head_t &h = heads[i];
    const double radius = h.radius, height = h.height;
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
      if (x - reach > 1.0 || x + reach < -1.0 || y - reach > 1.0 || y + reach < -1.0)
        slices = 0;
      else if (!flat)
        slices = headSlices(radius * pixels / w, full, hidden);
    }
    headSliceCounts[i] = static_cast<unsigned char>(slices);
  });
}

void glyphBatches_t::makeTriangles() {
  // A turning view makes them again every frame, so runs of heads are made
  // on the thread pool, each written through pointers from the place its
  // heads take with every slice's vertex and triangle; then each run's
  // triangles move down to follow the last run's. Its vertices stay (a
  // kite leaves one unused): the triangles name them where they are.
  struct run_t {
    std::size_t first, end, vertexAt, indexAt;
    std::size_t vertexUsed = 0, indexUsed = 0, heads = 0;
  };
  std::vector<run_t> runs;
  std::vector<std::size_t> batchRunEnds;
  const coneAngles_t *angles[240] = {};
  std::size_t vertices = 0, corners = 0, first = 0;
  for (batch_t &b : batches) {
    for (std::size_t i = first; i < b.headEnd;) {
      run_t run;
      run.first = i;
      run.end = std::min(b.headEnd, i + runSize);
      run.vertexAt = vertices;
      run.indexAt = corners;
      for (; i < run.end; ++i)
        if (const unsigned char slices = headSliceCounts[i]) {
          vertices += std::size_t(slices) + 1;
          corners += 3 * std::size_t(slices);
          // Looked up here: the table of counts grows as it is asked.
          if (!angles[slices])
            angles[slices] = &coneAngles(slices);
        }
      runs.push_back(run);
    }
    first = b.headEnd;
    b.vertexEnd = vertices;
    batchRunEnds.push_back(runs.size());
  }
  headVertexData.resize(6 * vertices);
  triangleIndices.resize(corners);
  const auto make = [&](run_t &run) {
    float *v = headVertexData.data() + 6 * run.vertexAt;
    unsigned int *index = triangleIndices.data() + run.indexAt;
    for (std::size_t i = run.first; i < run.end; ++i) {
      const int slices = headSliceCounts[i];
      if (slices == 0)
        continue;
      ++run.heads;
      const head_t &h = heads[i];
      const coneAngles_t &a = *angles[slices];
      const double radius = h.radius, height = h.height;
      const float k = float(radius * radius / (height * height));
      // A head drawn with fewer slices than the full count turns its ring so
      // that two corners lie on its outline as seen, and when the eye is on
      // its tip's side draws only the facets that face the eye: they cover
      // all it shows. A large head is drawn whole, as it always was.
      float x[3], y[3];
      std::copy(h.x, h.x + 3, x);
      std::copy(h.y, h.y + 3, y);
      bool tipSide = false;
      double toEye[3] = {0, 0, 0};
      if (slices < std::clamp(fullSlices, 6, 239) && perspective) {
        for (int j = 0; j < 3; ++j)
          toEye[j] = eye[j] - h.apex[j];
        const double across[3] = {h.z[1] * toEye[2] - h.z[2] * toEye[1],
                                  h.z[2] * toEye[0] - h.z[0] * toEye[2],
                                  h.z[0] * toEye[1] - h.z[1] * toEye[0]};
        const double a2 = across[0] * across[0] + across[1] * across[1] + across[2] * across[2];
        if (a2 > 0.0) {
          // The first corner (along y) goes across the axis as seen: with
          // it, the corner half a turn away for an even count. x = y * z
          // keeps the frame's handedness.
          const double toY = radius / std::sqrt(a2), toX = toY / height;
          const double yz[3] = {across[1] * h.z[2] - across[2] * h.z[1],
                                across[2] * h.z[0] - across[0] * h.z[2],
                                across[0] * h.z[1] - across[1] * h.z[0]};
          for (int j = 0; j < 3; ++j) {
            y[j] = float(across[j] * toY);
            x[j] = float(yz[j] * toX);
          }
        }
        double along = 0.0;
        for (int j = 0; j < 3; ++j)
          along += (toEye[j] - h.z[j]) * h.z[j];
        tipSide = along < 0.0;
      }
      if (slices == 4 && flatOutline(h, x, y, toEye, k, v, index))
        continue;
      // The apex (its normal out of the tip, seen only when shading is
      // smooth), then the ring, each point with the flat normal of the
      // facet it closes: flat shading takes a triangle's last corner.
      const unsigned int apex = static_cast<unsigned int>((v - headVertexData.data()) / 6);
      for (int j = 0; j < 3; ++j) {
        v[j] = h.apex[j];
        v[3 + j] = -h.z[j];
      }
      v += 6;
      float *ring = v;
      for (int s = 0; s < slices; ++s, v += 6) {
        const float sa = a.sinA[std::size_t(s)], ca = a.cosA[std::size_t(s)];
        const float sn = a.sinN[std::size_t(s)], cn = a.cosN[std::size_t(s)];
        for (int j = 0; j < 3; ++j) {
          v[j] = h.apex[j] + x[j] * sa + y[j] * ca + h.z[j];
          v[3 + j] = x[j] * sn + y[j] * cn - h.z[j] * k;
        }
      }
      for (int s = 0; s < slices; ++s) {
        const int next = s + 1 < slices ? s + 1 : 0;
        if (tipSide) {
          const float *n = ring + 6 * next + 3;
          if (n[0] * toEye[0] + n[1] * toEye[1] + n[2] * toEye[2] <= 0.0)
            continue;
        }
        if (oneSided) {
          // A facet whose back the eye sees is lit with its normal turned
          // (its last corner carries the facet's normal and is no other
          // facet's last): what two-sided lighting gives it, without the
          // driver's choice of side per triangle.
          const float *A = ring - 6, *B = ring + 6 * s, *C = ring + 6 * next;
          double e1[3], e2[3], d[3];
          for (int j = 0; j < 3; ++j) {
            e1[j] = double(B[j]) - A[j];
            e2[j] = double(C[j]) - A[j];
            d[j] = eye[j] - A[j];
          }
          const double facing = (e1[1] * e2[2] - e1[2] * e2[1]) * d[0] +
                                (e1[2] * e2[0] - e1[0] * e2[2]) * d[1] +
                                (e1[0] * e2[1] - e1[1] * e2[0]) * d[2];
          if (mirrored ? facing > 0.0 : facing < 0.0)
            for (int j = 3; j < 6; ++j)
              ring[6 * next + j] = -ring[6 * next + j];
        }
        *index++ = apex;
        *index++ = apex + 1 + unsigned(s);
        *index++ = apex + 1 + unsigned(next);
      }
    }
    run.vertexUsed = std::size_t(v - headVertexData.data()) / 6 - run.vertexAt;
    run.indexUsed = std::size_t(index - triangleIndices.data()) - run.indexAt;
  };
  if (runs.size() > 1)
    runOnEveryCore(qsizetype(runs.size()), [&](qsizetype r) { make(runs[std::size_t(r)]); });
  else
    for (run_t &run : runs)
      make(run);
  std::size_t packed = 0, r = 0;
  drawnHeads = madeVertices = 0;
  for (std::size_t b = 0; b < batches.size(); ++b) {
    for (; r < batchRunEnds[b]; ++r) {
      const run_t &run = runs[r];
      if (packed != run.indexAt)
        std::memmove(triangleIndices.data() + packed, triangleIndices.data() + run.indexAt,
                     run.indexUsed * sizeof(unsigned int));
      packed += run.indexUsed;
      drawnHeads += run.heads;
      madeVertices += run.vertexUsed;
    }
    batches[b].indexEnd = packed;
  }
  triangleIndices.resize(packed);
}

bool glyphBatches_t::flatOutline(const head_t &h, const float x[3], const float y[3],
                                 const double toEye[3], float k, float *&v, unsigned int *&index) {
  // A head of a few pixels is drawn as its outline alone, two triangles
  // facing the eye: the triangles' setup, not their pixels, is what a
  // hundred thousand small heads cost. Its ring is turned to the eye (y
  // across the axis as seen, x towards the eye), so the outline is a kite:
  // the corners across, and the nearest and farthest along the axis as seen
  // of the apex and the two corners along x.
  const double e2 = toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2];
  double zd = 0.0, xd = 0.0, zz = 0.0;
  for (int j = 0; j < 3; ++j) {
    zd += h.z[j] * toEye[j];
    xd += x[j] * toEye[j];
    zz += double(h.z[j]) * h.z[j];
  }
  if (!(e2 > 0.0))
    return false;
  zd /= std::sqrt(e2);
  xd /= std::sqrt(e2);
  // Places along the axis as seen: the apex, the ring's centre +- x.
  const double centre = zz - zd * zd, alongX = -zd * xd;
  if (!(centre > 1e-6 * zz)) // seen along its axis: the ring is the outline
    return false;
  const double place[3] = {0.0, centre + alongX, centre - alongX};
  int lo = 0, hi = 0;
  for (int i = 1; i < 3; ++i) {
    if (place[i] < place[lo])
      lo = i;
    if (place[i] > place[hi])
      hi = i;
  }
  float corner[4][3]; // nearest, across +y, farthest, across -y
  const float sign[3] = {0.0f, 1.0f, -1.0f};
  for (int j = 0; j < 3; ++j) {
    const float c = h.apex[j] + h.z[j];
    corner[0][j] = lo == 0 ? h.apex[j] : c + sign[lo] * x[j];
    corner[2][j] = hi == 0 ? h.apex[j] : c + sign[hi] * x[j];
    corner[1][j] = c + y[j];
    corner[3][j] = c - y[j];
  }
  // One normal, the cone's on the side facing the eye, towards it; the
  // corners wound so that the eye sees their front.
  float n[3];
  double nd = 0.0;
  for (int j = 0; j < 3; ++j) {
    n[j] = x[j] - h.z[j] * k;
    nd += n[j] * toEye[j];
  }
  if (nd < 0.0)
    for (float &c : n)
      c = -c;
  double a[3], b[3];
  for (int j = 0; j < 3; ++j) {
    a[j] = corner[1][j] - corner[0][j];
    b[j] = corner[2][j] - corner[0][j];
  }
  const double facing = (a[1] * b[2] - a[2] * b[1]) * toEye[0] +
                        (a[2] * b[0] - a[0] * b[2]) * toEye[1] +
                        (a[0] * b[1] - a[1] * b[0]) * toEye[2];
  const unsigned int first = static_cast<unsigned int>((v - headVertexData.data()) / 6);
  for (const float *c : corner) {
    for (int j = 0; j < 3; ++j) {
      v[j] = c[j];
      v[3 + j] = n[j];
    }
    v += 6;
  }
  // Seen through a mirroring turn its front is the driver's back: lit
  // one-sided, its normal turns as two-sided lighting would turn it.
  if (oneSided && mirrored)
    for (float *c = v - 4 * 6; c < v; c += 6)
      for (int j = 3; j < 6; ++j)
        c[j] = -c[j];
  const unsigned int order[6] = {0, 1, 2, 0, 2, 3}, reversed[6] = {0, 2, 1, 0, 3, 2};
  for (unsigned int i : facing >= 0.0 ? order : reversed)
    *index++ = first + i;
  return true;
}

namespace {
// The fixed-function lighting as it stands, when it is the plain kind the
// views set up (one directional light, colour tracking ambient and diffuse):
// its terms in eye coordinates, combined as the fixed-function pipeline does.
struct plainLight_t {
  float ambient[3];  // the model's ambient plus the light's
  float diffuse[3];  // the light's
  float specular[3]; // the light's times the material's
  float emission[4];
  float shininess;
  float toLight[3]; // unit
  bool localViewer;
};

bool plainLight(plainLight_t &l) {
  if (!glIsEnabled(GL_LIGHTING) || !glIsEnabled(GL_LIGHT0) || !glIsEnabled(GL_COLOR_MATERIAL))
    return false;
  GLint maxLights = 8, tracked = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
  for (GLint i = 1; i < maxLights; ++i)
    if (glIsEnabled(GLenum(GL_LIGHT0 + i)))
      return false;
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &tracked);
  if (tracked != GL_AMBIENT_AND_DIFFUSE)
    return false;
  GLfloat position[4], model[4], ambient[4], diffuse[4], specular[4], materialSpecular[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  if (position[3] != 0.0f)
    return false;
  const float length =
      std::sqrt(position[0] * position[0] + position[1] * position[1] + position[2] * position[2]);
  if (!(length > 0.0f))
    return false;
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model);
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, l.emission);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &l.shininess);
  GLint local = 0;
  glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
  l.localViewer = local != 0;
  for (int c = 0; c < 3; ++c) {
    l.ambient[c] = model[c] + ambient[c];
    l.diffuse[c] = diffuse[c];
    l.specular[c] = specular[c] * materialSpecular[c];
    l.toLight[c] = position[c] / length;
  }
  return true;
}
} // namespace

bool glyphBatches_t::shadeLines(const double modelview[16]) {
  // Lines take one normal, turned towards the light: their shade varies
  // only with the specular term of a local viewer, so it is worked out here
  // once per view and the lines are drawn unlit, sparing the driver its
  // lighting of every vertex at every paint.
  plainLight_t l;
  if (lineVertices.empty() || !plainLight(l)) {
    lineColours.clear();
    shadedFor.clear();
    return false;
  }
  std::vector<float> key(modelview, modelview + 16);
  for (const float *terms : {l.ambient, l.diffuse, l.specular, l.toLight})
    key.insert(key.end(), terms, terms + 3);
  key.insert(key.end(), l.emission, l.emission + 4);
  key.push_back(l.shininess);
  key.push_back(l.localViewer ? 1.0f : 0.0f);
  if (key == shadedFor && lineColours.size() == lineVertices.size() / 3 * 4)
    return true;
  shadedFor = std::move(key);
  lineColours.resize(lineVertices.size() / 3 * 4);
  const float *L = l.toLight;
  auto toByte = [](float c) {
    return static_cast<unsigned char>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  float m[12];
  for (int k = 0; k < 12; ++k)
    m[k] = float(modelview[k + k / 3]); // the upper three rows, column by column
  const float t[3] = {float(modelview[12]), float(modelview[13]), float(modelview[14])};
  // Each point's colour is its own work: runs of points are shaded on the
  // thread pool, the same arithmetic as on one thread.
  struct run_t {
    std::size_t first, end; // floats
    float base[3];
    unsigned char alpha;
  };
  std::vector<run_t> runs;
  std::size_t first = 0;
  for (const batch_t &b : batches) {
    run_t run;
    for (int r = 0; r < 3; ++r)
      run.base[r] = l.emission[r] + b.colour[r] * (l.ambient[r] + l.diffuse[r]);
    run.alpha = toByte(b.colour[3]);
    for (run.first = first; run.first < b.lineEnd; run.first = run.end) {
      run.end = std::min(b.lineEnd, run.first + 3 * runSize);
      runs.push_back(run);
    }
    first = b.lineEnd;
  }
  const auto shade = [&](const run_t &run) {
    for (std::size_t i = run.first; i < run.end; i += 3) {
      // The half-way vector between the light and the eye; with the normal
      // along the light, the diffuse term is whole.
      float h[3] = {L[0], L[1], L[2] + 1.0f};
      if (l.localViewer) {
        const float *p = &lineVertices[i];
        float e[3];
        for (int r = 0; r < 3; ++r)
          e[r] = -(m[r] * p[0] + m[3 + r] * p[1] + m[6 + r] * p[2] + t[r]);
        const float e2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        const float inverse = e2 > 0.0f ? 1.0f / std::sqrt(e2) : 0.0f;
        for (int r = 0; r < 3; ++r)
          h[r] = L[r] + e[r] * inverse;
      }
      const float h2 = h[0] * h[0] + h[1] * h[1] + h[2] * h[2];
      const float nh = h2 > 0.0f ? (L[0] * h[0] + L[1] * h[1] + L[2] * h[2]) / std::sqrt(h2) : 0.0f;
      const float shine = nh <= 0.0f             ? (l.shininess == 0.0f ? 1.0f : 0.0f)
                          : l.shininess == 0.25f ? std::sqrt(std::sqrt(nh))
                                                 : std::pow(nh, l.shininess);
      unsigned char *c = &lineColours[i / 3 * 4];
      for (int r = 0; r < 3; ++r)
        c[r] = toByte(run.base[r] + l.specular[r] * shine);
      c[3] = run.alpha;
    }
  };
  if (runs.size() > 1)
    runOnEveryCore(qsizetype(runs.size()), [&](qsizetype r) { shade(runs[std::size_t(r)]); });
  else
    for (const run_t &run : runs)
      shade(run);
  return true;
}

namespace {
// Draws `count` indices of `corners`-cornered primitives in parts of
// `part` primitives, flushing after each part but the last (and after the
// last when `flushLast`).
void drawInParts(GLenum mode, std::size_t corners, std::size_t part, GLuint lowest, GLuint highest,
                 const unsigned int *indices, std::size_t count, bool flushLast) {
  const std::size_t step = std::max<std::size_t>(part, 1) * corners;
  for (std::size_t at = 0; at < count; at += step) {
    const std::size_t n = std::min(step, count - at);
    glDrawRangeElements(mode, lowest, highest, GLsizei(n), GL_UNSIGNED_INT, indices + at);
    if (flushLast || at + n < count)
      glFlush();
  }
}

// One batch's heads: vertices interleaved with their normals (6 floats).
void drawHeadTriangles(const std::vector<float> &vertexData,
                       const std::vector<unsigned int> &indices, std::size_t vertexFirst,
                       std::size_t vertexEnd, std::size_t indexFirst, std::size_t indexEnd,
                       std::size_t part) {
  glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), vertexData.data());
  drawInParts(GL_TRIANGLES, 3, part, GLuint(vertexFirst), GLuint(vertexEnd - 1),
              indices.data() + indexFirst, indexEnd - indexFirst, false);
}

// One batch's lines: its points run from `pointFirst` to `pointEnd` (floats).
void drawLines(const std::vector<unsigned int> &indices, std::size_t pointFirst,
               std::size_t pointEnd, std::size_t indexFirst, std::size_t indexEnd,
               std::size_t part) {
  drawInParts(GL_LINES, 2, part, GLuint(pointFirst / 3), GLuint(pointEnd / 3 - 1),
              indices.data() + indexFirst, indexEnd - indexFirst, true);
}

// Walks the batches in order with the starts of each one's runs (where the
// batch before ended), the vertex array on and the client state kept.
template <class Batch, class Draw> void eachBatch(const std::vector<Batch> &batches, Draw draw) {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  std::size_t lineFirst = 0, lineIndexFirst = 0, indexFirst = 0, vertexFirst = 0;
  for (const Batch &b : batches) {
    draw(b, lineFirst, lineIndexFirst, indexFirst, vertexFirst);
    lineFirst = b.lineEnd;
    lineIndexFirst = b.lineIndexEnd;
    indexFirst = b.indexEnd;
    vertexFirst = b.vertexEnd;
  }
  glPopClientAttrib();
}
} // namespace

int glyphBatches_t::oneSidedLighting(const double modelview[16],
                                     const double projection[16]) const {
  // Only a flat-shaded two-sided view in perspective gains: a triangle's
  // colour is then its last corner's, lit from the side the eye sees. The
  // facets' sides are told against the eye in world coordinates, which
  // keeps the winding as seen only for a turn without mirror or scale and
  // a projection that keeps directions across and up.
  if (flat || twoSidedHeads)
    return 0;
  GLint shading = GL_SMOOTH, twoSide = GL_FALSE, front = GL_CW;
  glGetIntegerv(GL_SHADE_MODEL, &shading);
  glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
  glGetIntegerv(GL_FRONT_FACE, &front);
  if (shading != GL_FLAT || twoSide == GL_FALSE || front != GL_CCW)
    return 0;
  const double *m = modelview;
  const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                     m[8] * (m[1] * m[6] - m[5] * m[2]);
  if (!(std::fabs(std::fabs(det) - 1.0) < 1e-6) || m[3] != 0.0 || m[7] != 0.0 || m[11] != 0.0)
    return 0;
  const double *p = projection;
  if (!(p[0] > 0.0 && p[5] > 0.0 && p[1] == 0.0 && p[4] == 0.0 && p[3] == 0.0 && p[7] == 0.0 &&
        p[11] < 0.0 && p[15] == 0.0))
    return 0;
  // A mirroring turn shows the winding the other way round.
  return det > 0.0 ? 1 : -1;
}

void glyphBatches_t::draw(glState_t &gl, const double modelview[16], const double projection[16],
                          const int viewport[4]) {
  if (batches.empty())
    return;
  gl.end();
  double key[37];
  std::copy(modelview, modelview + 16, key);
  std::copy(projection, projection + 16, key + 16);
  std::copy(viewport, viewport + 4, key + 32);
  key[36] = oneSidedLighting(modelview, projection);
  if (!made || !std::equal(key, key + 37, madeFor)) {
    oneSided = key[36] != 0.0;
    mirrored = key[36] < 0.0;
    chooseSlices(modelview, projection, viewport);
    makeTriangles();
    std::copy(key, key + 37, madeFor);
    made = true;
  }
  // What was drawn before rasterizes while the glyphs are set up.
  glFlush();
  if (flat) {
    drawFlat(gl);
    return;
  }
  gl.setLighting(true);
  gl.setNormalize(true);
  gl.setLineWidth(lineWidth);
  const bool linesShaded = shadeLines(modelview);
  // Lines take one normal, turned towards the light, so that every shaft
  // shows the same shade.
  GLfloat light[4] = {0, 0, 1, 0};
  glGetLightfv(GL_LIGHT0, GL_POSITION, light);
  double n[3];
  for (int c = 0; c < 3; ++c)
    n[c] = modelview[c * 4] * light[0] + modelview[c * 4 + 1] * light[1] +
           modelview[c * 4 + 2] * light[2];
  eachBatch(batches, [&](const batch_t &b, std::size_t lineFirst, std::size_t lineIndexFirst,
                         std::size_t indexFirst, std::size_t vertexFirst) {
    gl.setColour(b.colour[0], b.colour[1], b.colour[2], b.colour[3]);
    if (b.lineIndexEnd > lineIndexFirst) {
      glDisableClientState(GL_NORMAL_ARRAY);
      glNormal3d(n[0], n[1], n[2]);
      glVertexPointer(3, GL_FLOAT, 0, lineVertices.data());
      if (linesShaded) {
        gl.setLighting(false);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, lineColours.data());
      }
      drawLines(lineIndices, lineFirst, b.lineEnd, lineIndexFirst, b.lineIndexEnd, partSize);
      if (linesShaded) {
        glDisableClientState(GL_COLOR_ARRAY);
        // The colour array left the current colour undefined.
        glColor4fv(b.colour);
        gl.setLighting(true);
      }
    }
    if (b.indexEnd > indexFirst) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, 6 * sizeof(float), headVertexData.data() + 3);
      // Back facets carry turned normals: one side lit is enough, and the
      // driver spares its choice of side per triangle.
      if (oneSided)
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
      drawHeadTriangles(headVertexData, triangleIndices, vertexFirst, b.vertexEnd, indexFirst,
                        b.indexEnd, partSize);
      if (oneSided)
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    }
  });
}

void glyphBatches_t::drawFlat(glState_t &gl) {
  gl.setLighting(false);
  gl.setLineWidth(lineWidth);
  eachBatch(batches, [&](const batch_t &b, std::size_t lineFirst, std::size_t lineIndexFirst,
                         std::size_t indexFirst, std::size_t vertexFirst) {
    gl.setColour(b.colour[0], b.colour[1], b.colour[2], b.colour[3]);
    if (b.lineIndexEnd > lineIndexFirst) {
      glVertexPointer(3, GL_FLOAT, 0, lineVertices.data());
      drawLines(lineIndices, lineFirst, b.lineEnd, lineIndexFirst, b.lineIndexEnd, partSize);
    }
    if (b.indexEnd > indexFirst) {
      drawHeadTriangles(headVertexData, triangleIndices, vertexFirst, b.vertexEnd, indexFirst,
                        b.indexEnd, partSize);
    }
  });
}
