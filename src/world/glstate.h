#pragma once
// The GL state cache of a world view: every colour, point size, line width,
// lighting and normalize request of the drawing code goes through it, so that
// thousands of entities asking for the same state cost OpenGL calls only on
// real changes, and consecutive entities can share one open primitive.

struct glColour_t;

struct glState_t {
  float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float pointSize = 1.0f;
  float lineWidth = 1.0f;
  bool lighting = false;
  bool normalize = false;
  unsigned int mode = 0;
  bool beginOpen = false;

  float savedColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float savedPointSize = 1.0f;
  float savedLineWidth = 1.0f;
  bool savedLighting = false;
  bool savedNormalize = false;
  unsigned int savedMode = 0;
  bool savedBeginOpen = false;

  // Master switch: lighting goes on only while it is set.
  bool lightingAllowed = false;

  // OpenGL calls issued through the record since it was made; lets callers
  // and tests see that unchanged requests cost nothing.
  long issuedCalls = 0;

  void clear();
  void reset();
  void end();
  void begin(unsigned int primitiveMode);
  void save();
  void restore();
  void setColour(float r, float g, float b, float a);
  void setColourFrom(const glColour_t &c);
  // After colours were set outside the cache: the next request is issued.
  void forgetColour() { colour[0] = -1.0f; }
  void setLighting(bool on);
  void setNormalize(bool on);
  void setLineWidth(float w);
  void setPointSize(float s);
};

// Line widths and point sizes scaled by the pixel zoom (GL_ZOOM_X/Y), so that
// off-screen renders at a higher resolution keep their proportions.
void setZoomedLineWidth(float w);
void setZoomedPointSize(float s);
float zoomScaled(float x);
