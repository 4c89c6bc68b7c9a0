/*
 * Compares each request with the recorded state and calls OpenGL only on a difference. reset()
 * first brings record and context into agreement; the setters rely on that. Changes that OpenGL
 * forbids inside glBegin/glEnd close the open primitive first, so drawing code calls begin() again
 * after them.
 */
#include "world/glstate.h"

#include "entities/glcolour.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace {
float pixelZoom() {
  GLfloat zx = 1.0f, zy = 1.0f;
  glGetFloatv(GL_ZOOM_X, &zx);
  glGetFloatv(GL_ZOOM_Y, &zy);
  return std::max(zx, zy);
}
} // namespace

// Queries the zoom, which is illegal between glBegin and glEnd, so the primitive must be closed.
// Width 0 means one unscaled pixel; width 2 at zoom 3 gives 6.
void setZoomedLineWidth(float w) {
  glLineWidth(w == 0.0f ? 1.0f : w * pixelZoom());
}

void setZoomedPointSize(float s) {
  glPointSize(s == 0.0f ? 1.0f : s * pixelZoom());
}

float zoomScaled(float x) {
  return x == 0.0f ? 0.0f : x * pixelZoom();
}

// Touches the record alone, not OpenGL, and keeps issuedCalls running. An open primitive would be
// forgotten without its glEnd.
void glState_t::clear() {
  colour[0] = colour[1] = colour[2] = 0.0f;
  colour[3] = 1.0f;
  pointSize = lineWidth = 1.0f;
  lighting = normalize = false;
  mode = 0;
  beginOpen = false;
  for (int i = 0; i < 4; ++i)
    savedColour[i] = colour[i];
  savedPointSize = savedLineWidth = 1.0f;
  savedLighting = savedNormalize = false;
  savedMode = 0;
  savedBeginOpen = false;
  lightingAllowed = false;
}

void glState_t::reset() {
  clear();
  glColor4fv(colour);
  // Issued directly, since the setters would find the cleared record equal and skip the call.
  setZoomedPointSize(1.0f);
  setZoomedLineWidth(1.0f);
  glDisable(GL_LIGHTING);
  glDisable(GL_NORMALIZE);
  issuedCalls += 5;
}

void glState_t::end() {
  if (!beginOpen)
    return;
  glEnd();
  ++issuedCalls;
  beginOpen = false;
}

void glState_t::begin(unsigned int primitiveMode) {
  // Vertices then join the open primitive, which suits separate lines or triangles; a strip would
  // run on into the next.
  if (beginOpen && mode == primitiveMode)
    return;
  end();
  mode = primitiveMode;
  beginOpen = true;
  glBegin(primitiveMode);
  ++issuedCalls;
}

// Holds one level: a second save overwrites the first.
void glState_t::save() {
  end();
  for (int i = 0; i < 4; ++i)
    savedColour[i] = colour[i];
  savedPointSize = pointSize;
  savedLineWidth = lineWidth;
  savedLighting = lighting;
  savedNormalize = normalize;
  savedMode = mode;
  savedBeginOpen = beginOpen;
}

void glState_t::restore() {
  end();
  setColour(savedColour[0], savedColour[1], savedColour[2], savedColour[3]);
  setPointSize(savedPointSize);
  setLineWidth(savedLineWidth);
  setLighting(savedLighting);
  setNormalize(savedNormalize);
}

// Leaves the primitive open, as glColor is legal inside it. Differences under 1/1024 are finer
// than an 8-bit colour step.
void glState_t::setColour(float r, float g, float b, float a) {
  const float tolerance = 1.0f / 1024.0f;
  if (std::fabs(r - colour[0]) < tolerance && std::fabs(g - colour[1]) < tolerance &&
      std::fabs(b - colour[2]) < tolerance && std::fabs(a - colour[3]) < tolerance)
    return;
  colour[0] = r;
  colour[1] = g;
  colour[2] = b;
  colour[3] = a;
  glColor4fv(colour);
  ++issuedCalls;
}

void glState_t::setColourFrom(const glColour_t &c) {
  setColour(c.red, c.green, c.blue, c.alpha);
}

void glState_t::setLighting(bool on) {
  const bool wanted = on && lightingAllowed;
  if (wanted == lighting)
    return;
  end();
  lighting = wanted;
  if (wanted)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
  ++issuedCalls;
}

void glState_t::setNormalize(bool on) {
  if (on == normalize)
    return;
  end();
  normalize = on;
  if (on)
    glEnable(GL_NORMALIZE);
  else
    glDisable(GL_NORMALIZE);
  ++issuedCalls;
}

void glState_t::setLineWidth(float w) {
  if (w == 0.0f)
    w = 1.0f;
  if (w == lineWidth)
    return;
  end();
  // Records the width before zoom, so requests compare in unscaled units.
  lineWidth = w;
  setZoomedLineWidth(w);
  ++issuedCalls;
}

void glState_t::setPointSize(float s) {
  if (s == 0.0f)
    s = 1.0f;
  if (s == pointSize)
    return;
  end();
  pointSize = s;
  setZoomedPointSize(s);
  ++issuedCalls;
}
