#include "world/worldwidget.h"

#include "document/entityupdate.h"
#include "entities/abscamera.h"
#include "entities/objnode.h"
#include "models/displaysettings.h"
#include "world/glcontexts.h"
#include "world/offscreen.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRubberBand>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double tiny = 9.094947017729282e-13; // 2^-40
constexpr double pi = 3.14159265358979323846;

double toGrid20(double v) {
  // Nearest multiple of 2^-20, halves away from zero.
  return std::round(v * 1048576.0) / 1048576.0;
}

vector3 toGrid20(const vector3 &v) {
  return {toGrid20(v.x()), toGrid20(v.y()), toGrid20(v.z())};
}

void vertex(const vector3 &p) {
  glVertex3d(p.x(), p.y(), p.z());
}
} // namespace

QSurfaceFormat worldWidget::glFormat(int samples) {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setVersion(2, 1);
  f.setDepthBufferSize(24);
  f.setStencilBufferSize(8);
  f.setSamples(samples);
  return f;
}

worldWidget::worldWidget(viewpoint_t *viewpoint, displaySettings *settings, bool white,
                         QWidget *parent)
    : QOpenGLWidget(parent), view(viewpoint ? viewpoint : &ownViewpoint), display(settings),
      whiteBackground(white) {
  for (int i = 0; i < 16; ++i)
    modelview[i] = projection[i] = (i % 5 == 0) ? 1.0 : 0.0;
  if (!display)
    display = new displaySettings(displaySettings::sources_t(), false, this);
  setFormat(glFormat());
  // Colour without alpha, as the off-screen pictures have it: blending
  // leaves the alpha of translucent loads and planes in a buffer that has
  // it, and a grab of the window (a capture, a screenshot) takes those
  // pixels for premultiplied ones whose colours overflow (pale green turned
  // dark blue or magenta, text labels boxed).
  setTextureFormat(GL_RGB8);
  setWindowTitle(QStringLiteral("World View"));
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  crossCursor = new QCursor(QPixmap(QStringLiteral(":/cursor-cross.png")), 9, 9);
  errorCursor = new QCursor(QPixmap(QStringLiteral(":/cursor-error.png")), 15, 15);
  currentCursor = crossCursor;
  setCursor(*currentCursor);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setMinimumSize(16, 16);
  multisampleCapable = format().samples() > 0;
  moveClock.start();
  restingPick.setSingleShot(true);
  connect(&restingPick, &QTimer::timeout, this, [this] {
    if (!retired && !flying && !rubberBand && QApplication::mouseButtons() == Qt::NoButton &&
        mousePosition != lastPosition)
      pickUnderPointer(QApplication::keyboardModifiers());
  });
  renderDotsPerInch = screenDotsPerInch = std::max(1, logicalDpiX());
  drawingPixelsPerInch = renderDotsPerInch;
  updateLabelFont();
  setAcceptDrops(true);
  const char *const triads[4] = {":/triadC.png", ":/triadX.png", ":/triadY.png", ":/triadZ.png"};
  for (int i = 0; i < 4; ++i)
    triadImages[i].setImage(QImage(QString::fromLatin1(triads[i])));
  selectionBuffer.assign(4096, 0);
  if (double(view->distance) < tiny) {
    setView(vector3(-20.0 / 9, 20.0 / 9, 35.0 / 9), vector3(0, 0, 0));
    QTimer::singleShot(0, this, [this] {
      if (!retired)
        slot_viewReset();
    });
  }
  for (int i = 0; i < 3; ++i) {
    QLabel *label = new QLabel(this);
    label->hide();
    label->setStyleSheet(
        QStringLiteral("QLabel { border-radius: 4px; border:1px solid black; color:black; "
                       "background-color:white; padding:2px 2px 2px 2px; }"));
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(label, &QLabel::linkActivated, this, &worldWidget::slot_mobileLinkActivated);
    hintLabels.insert(label, false);
  }
  setPaper(0, 0);
  connect(this, &worldWidget::signal_contextDestroyed, this, &worldWidget::slot_releaseLists);
  connect(&glContextRegistry::instance(), &glContextRegistry::signal_contextGoing, this,
          &worldWidget::onContextGoing);
  setDisplaySettings(display);
}

worldWidget::~worldWidget() {
  // The base class destroys the context after this part of the object is
  // gone: the registry must not call back into it then.
  disconnect(&glContextRegistry::instance(), nullptr, this, nullptr);
  if (QOpenGLContext *c = context()) {
    makeCurrent();
    emit signal_contextDestroyed(c);
    doneCurrent();
  }
  setCursor(Qt::ArrowCursor);
  delete crossCursor;
  delete errorCursor;
}

void worldWidget::setPaper(double widthMm, double heightMm, const QString &name) {
  const bool otherPaper = widthMm != paperWidth || heightMm != paperHeight;
  paperWidth = widthMm;
  paperHeight = heightMm;
  sheetName = name;
  if (otherPaper && isValid() && !retired) {
    // A view already laid out takes the new paper at once: its drawing
    // area, resolution and what is sized on the paper follow it.
    makeCurrent();
    resizeGL(width(), height());
    doneCurrent();
    slot_forceRegenerate();
  }
  const QString of = name.isNull() ? QString() : QStringLiteral(" of sheet \"%1\"").arg(name);
  setWhatsThis(
      QStringLiteral(
          "This is the graphical view%1 in the main window. Use the mouse to interact with "
          "the model, such as point-and-clicking to set data in the editing windows, or "
          "dragging with the left-mouse-button to rotate and with the right-mouse-button to "
          "pan. Move in and out with the mouse scroll wheel.")
          .arg(of));
}

void worldWidget::detachDisplaySettings() {
  if (display)
    disconnect(display, nullptr, this, nullptr);
}

void worldWidget::setDisplaySettings(displaySettings *settings) {
  detachDisplaySettings();
  display = settings;
  connect(display, &displaySettings::signal_settingsChanged, this,
          &worldWidget::slot_settingsChanged);
  connect(display, &displaySettings::signal_timeChanged, this, &worldWidget::slot_regenerateModes);
}

void worldWidget::updateLabelFont() {
  labelFont = QFont(QStringLiteral("sanserif"));
  labelFont.setBold(true);
  labelFont.setPointSize(std::max(1, 8 * renderDotsPerInch / std::max(1, screenDotsPerInch)));
  labelMetrics = std::make_unique<QFontMetrics>(labelFont);
}

// ---------------------------------------------------------------- display lists

void worldWidget::onContextGoing(QOpenGLContext *, quint64 key) {
  contextLists.remove(key);
  if (listsContext == key) {
    listsContext = 0;
    for (unsigned int &l : lists)
      l = 0;
  }
}

void worldWidget::slot_releaseLists(const QOpenGLContext *c) {
  const quint64 key = glContextRegistry::instance().keyOf(const_cast<QOpenGLContext *>(c));
  // A context that lives on (the off-screen one) gets its list names back.
  const auto it = contextLists.constFind(key);
  if (it != contextLists.constEnd() && it->base && QOpenGLContext::currentContext() == c)
    glDeleteLists(it->base, listTotal);
  onContextGoing(nullptr, key);
}

void worldWidget::selectCurrentLists() {
  const quint64 key = borrowedLists ? borrowedLists : glContextRegistry::instance().currentKey();
  auto it = contextLists.constFind(key);
  const unsigned int base = it == contextLists.constEnd() ? 0 : it->base;
  listsContext = key;
  for (int i = 0; i < listTotal; ++i)
    lists[i] = base ? base + unsigned(i) : 0;
}

void worldWidget::ensureLists() {
  const quint64 key = glContextRegistry::instance().currentKey();
  if (key && !borrowedLists && !contextLists.value(key).base) {
    const GLuint base = glGenLists(listTotal);
    if (base)
      contextLists[key].base = base;
  }
  selectCurrentLists();
}

void worldWidget::useTexture(const std::shared_ptr<glTexture_t> &texture) {
  if (compilingList >= 0 && texture)
    compileTextures.push_back(texture);
}

std::shared_ptr<glPixelList_t> worldWidget::compiledPixels(const glImage_t &image) {
  auto it = contextLists.find(listsContext);
  if (compilingList < 0 || it == contextLists.end() || !image.pixelsKey())
    return nullptr;
  std::weak_ptr<glPixelList_t> &known = it->pixelLists[image.pixelsKey()];
  std::shared_ptr<glPixelList_t> pixels = known.lock();
  if (!pixels) {
    // A list cannot be compiled inside another: the name is made now (that
    // runs at once) and the pixels go into it when this list is done.
    const GLuint id = glGenLists(1);
    if (!id)
      return nullptr;
    pixels = std::make_shared<glPixelList_t>(id);
    known = pixels;
    glImage_t copy;
    copy.share(image);
    pendingPixels.emplace_back(pixels, std::move(copy));
  }
  if (pixels->takenBy != compiles) {
    pixels->takenBy = compiles;
    compilePixels.push_back(pixels);
  }
  return pixels;
}

void worldWidget::drawImage(const glImage_t &image, double x, double y, double z, bool centred) {
  if (!image.valid())
    return;
  const std::shared_ptr<glPixelList_t> pixels = compiledPixels(image);
  if (!pixels) {
    image.draw(x, y, z, centred);
    return;
  }
  image.placeRaster(x, y, z, centred);
  glCallList(pixels->id());
}

void worldWidget::addNodeLabel(const vector3 &node, const vector3 &at, const glImage_t &image) {
  if (!image.valid())
    return;
  // The pixels' list lives as long as the label list that takes it here.
  const std::shared_ptr<glPixelList_t> pixels = compiledPixels(image);
  renderDetail.nodeLabels.push_back(
      {node, at, glImage_t(), pixels ? pixels->id() : 0u, pixels ? listsContext : 0u});
  renderDetail.nodeLabels.back().image.share(image);
}

void worldWidget::drawNodeLabels() {
  const std::vector<nodeLabel_t> &labels = renderDetail.nodeLabels;
  if (labels.empty())
    return;
  GLfloat zoomX = 1.0f, zoomY = 1.0f;
  glGetFloatv(GL_ZOOM_X, &zoomX);
  glGetFloatv(GL_ZOOM_Y, &zoomY);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  // Window rectangles, lower left corner and size, y up.
  struct box_t {
    double x, y, w, h;
    bool covers(const box_t &o) const {
      return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
  };
  std::vector<box_t> placed;
  for (std::size_t first = 0, end = 0; first < labels.size(); first = end) {
    for (end = first + 1; end < labels.size() && labels[end].node == labels[first].node;)
      ++end;
    placed.clear();
    for (std::size_t i = first; i < end; ++i) {
      const nodeLabel_t &label = labels[i];
      const vector3 p = projectToWindow(label.at);
      const double w = label.image.width() * double(zoomX),
                   h = label.image.height() * double(zoomY);
      box_t box{p.x() - 0.5 * w, p.y() - 0.5 * h, w, h};
      // Each move goes below a label it covered and only down, so it passes
      // every label of the node at most once.
      for (bool moved = true; moved;) {
        moved = false;
        for (const box_t &other : placed)
          if (box.covers(other)) {
            box.y = other.y - box.h;
            moved = true;
          }
      }
      placed.push_back(box);
      glRasterPos3d(label.at.x(), label.at.y(), label.at.z());
      glBitmap(0, 0, 0, 0, float(box.x - p.x()), float(box.y - p.y()), nullptr);
      if (label.pixels && label.context == listsContext)
        glCallList(label.pixels);
      else
        label.image.drawPixels();
    }
  }
}

const glImage_t &worldWidget::sharedLabel(const QString &text, const QFont &font, QRgb colour,
                                          const std::function<QImage()> &render) {
  const QString key = text + QChar(0x1F) + font.key() + QChar(0x1F) + QString::number(colour, 16);
  auto it = labelImages.find(key);
  if (it != labelImages.end())
    return it->second;
  // Values that keep changing would fill the cache: it starts again, and
  // the labels made so far keep their images.
  if (labelImages.size() >= 4096)
    labelImages.clear();
  glImage_t &image = labelImages[key];
  image.setImage(render());
  return image;
}

const glTexture_t *worldWidget::labelTexture(const glImage_t &image) {
  const quint64 key = glContextRegistry::instance().currentKey();
  if (!key || !image.valid() || !image.pixelsKey())
    return nullptr;
  auto &entry = contextLists[key].labelTextures[image.pixelsKey()];
  if (!entry.first)
    entry.first = std::make_shared<glTexture_t>(image.image());
  entry.second = paints;
  return entry.first.get();
}

void worldWidget::drawSupportPicture(const objNode *node) {
  if (!node || !node->dof || !display->flag[displaySettings::supports])
    return;
  static glImage_t picture;
  if (picture.isEmpty())
    picture.setImage(QImage(QStringLiteral(":/render-dof-node.png")));
  const vector3 &p = node->computedPosition();
  picture.draw(p.x(), p.y(), p.z(), true);
}

QSize worldWidget::scaleFrom300Dpi(const QSize &size) const {
  const double k = drawingPixelsPerInch / 300.0;
  return {int(std::lround(size.width() * k)), int(std::lround(size.height() * k))};
}

void worldWidget::screenRectCorners(const vector3 &anchor, int dx, int dy, int w, int h,
                                    vector3 corners[4]) const {
  const vector3 p = projectToWindow(anchor);
  const double x = p.x() + dx, y = p.y() + dy;
  const double cx[4] = {x, x + w, x + w, x}, cy[4] = {y, y, y + h, y + h};
  for (int i = 0; i < 4; ++i)
    corners[i] = unprojectFromWindow(vector3(cx[i], cy[i], p.z()));
}

void worldWidget::beginCompile(int which) {
  renderDetail.glState.clear();
  compilingList = which;
  ++compiles;
  compileTextures.clear();
  compilePixels.clear();
  pendingPixels.clear();
  // Point sizes and line widths are scaled by the pixel zoom as they are
  // compiled: the zoom of this render, not the one a paint left behind (a
  // fresh context's 1, which printed nodes and points at screen size).
  glPixelZoom(zoomOfPixels, zoomOfPixels);
  // The old contents go first: a list replaced at its end would hold both
  // until then, twice the memory of a large model's scene at the peak.
  glNewList(lists[which], GL_COMPILE);
  glEndList();
  glNewList(lists[which], GL_COMPILE);
}

void worldWidget::endCompile(int which) {
  renderDetail.glState.end();
  glEndList();
  compilingList = -1;
  for (auto &pending : pendingPixels) {
    glNewList(pending.first->id(), GL_COMPILE);
    pending.second.drawPixels();
    glEndList();
  }
  pendingPixels.clear();
  // The textures and pixels of the old list are let go only now that it is
  // replaced.
  auto it = contextLists.find(listsContext);
  if (it != contextLists.end()) {
    it->textures[which].swap(compileTextures);
    it->pixels[which].swap(compilePixels);
    for (auto p = it->pixelLists.begin(); p != it->pixelLists.end();)
      p = p->expired() ? it->pixelLists.erase(p) : std::next(p);
  }
  compileTextures.clear();
  compilePixels.clear();
}

void worldWidget::regenerateLists() {
  selectCurrentLists();
  ++generation;
  emit signal_worldContextSetup(this);
  emit signal_worldGenerateRender(this);
  emit signal_worldRenderDetermine(this, renderDetail);
  glState_t &gl = renderDetail.glState;
  renderDetail.glyphs.clear();
  if (lists[listScene]) {
    beginCompile(listScene);
    gl.lightingAllowed = display->lighting;
    gl.setLighting(true);
    gl.save();
    emit signal_worldRenderScene(this);
    endCompile(listScene);
  }
  regenerateModeList();
  regenerateModes = false;
  if (lists[listLabels]) {
    beginCompile(listLabels);
    gl.reset();
    gl.save();
    renderDetail.nodeLabels.clear();
    emit signal_worldRenderLabels(this);
    endCompile(listLabels);
    // The labels of one node side by side, for the paints to place them
    // together; among them, the order they were drawn in.
    std::stable_sort(
        renderDetail.nodeLabels.begin(), renderDetail.nodeLabels.end(),
        [](const nodeLabel_t &a, const nodeLabel_t &b) {
          const vector3 &p = a.node, &q = b.node;
          return p.x() != q.x() ? p.x() < q.x() : p.y() != q.y() ? p.y() < q.y() : p.z() < q.z();
        });
  }
  regenerateHighlightList();
  if (lists[listPick]) {
    beginCompile(listPick);
    gl.reset();
    gl.save();
    emit signal_worldPick(this);
    endCompile(listPick);
  }
}

void worldWidget::regenerateModeList() {
  selectCurrentLists();
  if (!lists[listModes])
    return;
  glState_t &gl = renderDetail.glState;
  beginCompile(listModes);
  gl.reset();
  gl.lightingAllowed = display->lighting;
  gl.setLighting(true);
  gl.save();
  emit signal_worldRenderModes(this);
  endCompile(listModes);
}

void worldWidget::regenerateHighlightList() {
  selectCurrentLists();
  if (!lists[listHighlights])
    return;
  glState_t &gl = renderDetail.glState;
  renderDetail.selectedHeads.clear();
  renderDetail.headsInto = nullptr;
  beginCompile(listHighlights);
  gl.setColour(1.0f, 0.5f, 0.0f, 0.5f);
  gl.setPointSize(15);
  gl.setLineWidth(7);
  gl.save();
  emit signal_worldRenderHighlights(this);
  endCompile(listHighlights);
}

void worldWidget::pushGLState() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void worldWidget::popGLState() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  glMatrixMode(GL_MODELVIEW);
}

// ---------------------------------------------------------------- requests

void worldWidget::repaintNow() {
  // A GL widget composes its frame in the event loop: the paint is asked for
  // here and arrives with the next frame.
  if (isVisible())
    update();
}

void worldWidget::slot_ensureRegenerate() {
  regenerateAll = true;
}

void worldWidget::slot_forceRegenerate() {
  regenerateAll = true;
  if (active && !isHidden())
    repaintNow();
  scheduleThumbnail();
}

void worldWidget::slot_settingsChanged() {
  // A change that the last compile on screen already drew (the notice was
  // posted before that paint) asks for nothing more.
  if (!regenerateAll && display == compiledSettings &&
      display->changeCount() == compiledSettingsChanges)
    return;
  slot_forceRegenerate();
}

bool worldWidget::hasCurrentLists() const {
  QOpenGLContext *own = context();
  return own && isValid() && !regenerateAll &&
         contextLists.value(glContextRegistry::instance().keyOf(own)).base != 0;
}

bool worldWidget::showsCurrentLists() const {
  return hasCurrentLists() && compiledSize == size();
}

bool worldWidget::compileOwnLists() {
  QOpenGLContext *own = context();
  if (retired || !own || !isValid())
    return false;
  makeCurrent();
  if (QOpenGLContext::currentContext() != own)
    return false;
  glContextRegistry::instance().collect();
  ensureLists();
  regenerateLists();
  glFinish();
  compiledSettings = display;
  compiledSettingsChanges = display->changeCount();
  compiledSize = size();
  regenerateAll = regenerateHighlights = regenerateModes = false;
  doneCurrent();
  return true;
}

bool worldWidget::thumbnailAfterPaint() {
  if (retired || hasCurrentLists() || !isVisible())
    return false;
  thumbnailWaits = true;
  return true;
}

void worldWidget::slot_regenerateHighlights() {
  regenerateHighlights = true;
  if (active && !isHidden())
    repaintNow();
}

void worldWidget::slot_regenerateModes() {
  regenerateModes = true;
  if (active && !isHidden())
    repaintNow();
}

void worldWidget::slot_updateGL() {
  if (active)
    repaintNow();
}

void worldWidget::slot_worldTooltip(QString text) {
  if (!active)
    return;
  setToolTip(text.isNull() ? QString() : QStringLiteral("<html>%1</html>").arg(text));
}

void worldWidget::scheduleThumbnail() {
  if (!thumbnailsEnabled || thumbnailPending)
    return;
  thumbnailPending = true;
  const int delay = active ? 512 : 1024 + (std::rand() & 1023);
  QTimer::singleShot(delay, this, &worldWidget::slot_createThumbnail);
}

void worldWidget::retire() {
  retired = true;
  takeMeThereStepsLeft = 0;
  stopMotions();
}

void worldWidget::slot_createThumbnail() {
  if (retired)
    return;
  // A picture taken during a move would be out of date at once, and one
  // drawn during a camera flight would stop it: the end of either schedules
  // the thumbnail again.
  if (takeMeThereStepsLeft > 0 || cameraFlightOn) {
    thumbnailPending = false;
    return;
  }
  if (thumbnailPending)
    emit signal_newThumbnail(this);
  thumbnailPending = false;
}

void worldWidget::slot_badClick() {
  QApplication::beep();
  savedCursor = currentCursor;
  currentCursor = errorCursor;
  setCursor(*currentCursor);
  QTimer::singleShot(100, this, &worldWidget::slot_restoreBadClick);
}

void worldWidget::slot_restoreBadClick() {
  if (retired)
    return;
  if (savedCursor && currentCursor == errorCursor) {
    currentCursor = savedCursor;
    setCursor(*currentCursor);
  }
  savedCursor = nullptr;
}

void worldWidget::slot_mobileLinkActivated(QString link) {
  emit signal_mobileLinkActivated(link);
}

void worldWidget::showHintLabel(const QString &text, const QPoint &centre) {
  for (auto it = hintLabels.begin(); it != hintLabels.end(); ++it) {
    if (it.value())
      continue;
    QLabel *label = it.key();
    label->setText(text);
    label->adjustSize();
    QRect r = label->geometry();
    r.moveCenter(centre);
    label->setGeometry(r);
    it.value() = true;
    return;
  }
}

bool worldWidget::event(QEvent *e) {
  if (e->type() == QEvent::ToolTip)
    QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), toolTip(), this);
  return QOpenGLWidget::event(e);
}

// ---------------------------------------------------------------- GL set-up

// Every capability the drawing code may switch on, off: the state a pass
// starts from.
static void disableAllCapabilities() {
  for (GLenum cap : {GLenum(GL_ALPHA_TEST),
                     GLenum(GL_BLEND),
                     GLenum(GL_CLIP_PLANE0),
                     GLenum(GL_COLOR_LOGIC_OP),
                     GLenum(GL_COLOR_MATERIAL),
                     GLenum(GL_CULL_FACE),
                     GLenum(GL_DEPTH_TEST),
                     GLenum(GL_DITHER),
                     GLenum(GL_FOG),
                     GLenum(GL_INDEX_LOGIC_OP),
                     GLenum(GL_LIGHTING),
                     GLenum(GL_LINE_SMOOTH),
                     GLenum(GL_LINE_STIPPLE),
                     GLenum(GL_MULTISAMPLE),
                     GLenum(GL_NORMALIZE),
                     GLenum(GL_POINT_SMOOTH),
                     GLenum(GL_POLYGON_OFFSET_FILL),
                     GLenum(GL_POLYGON_OFFSET_LINE),
                     GLenum(GL_POLYGON_OFFSET_POINT),
                     GLenum(GL_POLYGON_SMOOTH),
                     GLenum(GL_POLYGON_STIPPLE),
                     GLenum(GL_SCISSOR_TEST),
                     GLenum(GL_STENCIL_TEST),
                     GLenum(GL_TEXTURE_1D),
                     GLenum(GL_TEXTURE_2D)})
    glDisable(cap);
}

void worldWidget::initializeGL() {
  glSelectBuffer(GLsizei(selectionBuffer.size()), selectionBuffer.data());
  ensureLists();
  initialisingContext = QOpenGLContext::currentContext();
  disableAllCapabilities();
  glClearColor(1, 1, 1, 1);
  glShadeModel(GL_FLAT);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f}, diffuse[4] = {1, 1, 1, 1},
                specular[4] = {0.25f, 0.25f, 0.25f, 1.0f}, emission[4] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.25f);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  glLineStipple(1, 0xAAAA);
  GLubyte checker[128];
  for (int row = 0; row < 32; ++row)
    for (int b = 0; b < 4; ++b)
      checker[row * 4 + b] = (row % 2 == 0) ? 0xAA : 0x55;
  glPolygonStipple(checker);
  glEnable(GL_BLEND);
  glEnable(GL_COLOR_MATERIAL);
  resizeGL(width(), height());
  // In the widget's own context a paint follows at once and compiles what
  // is flagged then, after the requests that come with showing the widget:
  // compiling here as well would do it twice.
  if (regenerateAll && QOpenGLContext::currentContext() != context()) {
    regenerateLists();
    regenerateAll = false;
  }
}

QSize worldWidget::fitSize(int w, int h) const {
  if (paperWidth <= 0 || paperHeight <= 0 || w <= 0 || h <= 0)
    return {w, h};
  if (double(w) * paperHeight > double(h) * paperWidth)
    return {std::max(1, int(h * paperWidth / paperHeight)), h};
  return {w, std::max(1, int(w * paperHeight / paperWidth))};
}

void worldWidget::resizeGL(int w, int h) {
  const QSize fitted = fitSize(w, h);
  fittedWidth = fitted.width();
  fittedHeight = fitted.height();
  drawingPixelsPerInch = (paperWidth > 0 && paperHeight > 0)
                             ? std::min(w / paperWidth, h / paperHeight) * 25.4
                             : double(renderDotsPerInch);
  zoomOfPixels = float(renderDotsPerInch) / float(std::max(1, screenDotsPerInch));
  symbolScaleFactor = h ? std::fabs(3.0 / h) : 1.0;
  marginX = (w - fittedWidth) / 2;
  marginY = (h - fittedHeight) / 2;
  fullWidth = w;
  fullHeight = h;
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  setProjection(fittedWidth, fittedHeight);
  resetModelview();
}

void worldWidget::setProjection(int fw, int fh) {
  const double aspect = fh > 0 ? double(fw) / fh : 1.0;
  const double zoom = display->zoomScale > 0 ? display->zoomScale : 1.0;
  const double t = 0.1 * std::tan(0.5 * (30.0 * pi / 180.0) / zoom);
  glFrustum(-t * aspect, t * aspect, -t, t, 0.1, 5000.0);
  glDepthRange(0.0, 1.0);
}

void worldWidget::resetModelview() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The orientation's rows are right, up and forward; eye space looks along
  // -z, so forward turns to back: right, up and back, a rotation.
  glScaled(1.0, 1.0, -1.0);
}

void worldWidget::clearDrawingArea() {
  glViewport(0, 0, fullWidth, fullHeight);
  glClear(GL_COLOR_BUFFER_BIT);
  if (letterbox) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
    auto strip = [](int x, int y, int w, int h) {
      glScissor(x, y, w, h);
      glClear(GL_COLOR_BUFFER_BIT);
    };
    if (fittedWidth < fullWidth) {
      strip(0, 0, marginX, fullHeight);
      strip(marginX + fittedWidth, 0, marginX + 1, fullHeight);
    }
    if (fittedHeight < fullHeight) {
      strip(0, 0, fullWidth, marginY);
      strip(0, marginY + fittedHeight, fullWidth, marginY + 1);
    }
    glPopAttrib();
  }
  glViewport(marginX, marginY, fittedWidth, fittedHeight);
}

void worldWidget::resizeEvent(QResizeEvent *e) {
  resizing = true;
  QOpenGLWidget::resizeEvent(e);
  resizing = false;
}

void worldWidget::paintGL() {
  QElapsedTimer paintClock;
  paintClock.start();
  glContextRegistry::instance().collect();
  ensureLists();
  if (resizing && regenerateAll && QOpenGLContext::currentContext() == context()) {
    // The paint a resize makes at once comes with showing a new view, before
    // the requests that follow it: the lists are compiled once, by the paint
    // asked for here.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    update();
    return;
  }
  if (regenerateAll) {
    regenerateLists();
    if (QOpenGLContext::currentContext() == context()) {
      compiledSettings = display;
      compiledSettingsChanges = display->changeCount();
      compiledSize = size();
    }
  } else {
    // The modes pass first: it asks for the highlights again when they show
    // what moves.
    if (regenerateModes)
      regenerateModeList();
    if (regenerateHighlights)
      regenerateHighlightList();
  }
  regenerateAll = regenerateHighlights = regenerateModes = false;
  for (auto it = hintLabels.begin(); it != hintLabels.end(); ++it)
    it.value() = false;

  pushGLState();
  glRenderMode(GL_RENDER);
  glPixelZoom(zoomOfPixels, zoomOfPixels);
  const GLenum hint = display->nicestHints() ? GL_NICEST : GL_FASTEST;
  for (GLenum target :
       {GLenum(GL_FOG_HINT), GLenum(GL_LINE_SMOOTH_HINT), GLenum(GL_PERSPECTIVE_CORRECTION_HINT),
        GLenum(GL_POINT_SMOOTH_HINT), GLenum(GL_POLYGON_SMOOTH_HINT)})
    glHint(target, hint);
  const bool smooth = display->smoothLines() && multisampleCapable;
  for (GLenum cap : {GLenum(GL_POINT_SMOOTH), GLenum(GL_LINE_SMOOTH)})
    smooth ? glEnable(cap) : glDisable(cap);
  (display->useMultisample() && multisampleCapable) ? glEnable(GL_MULTISAMPLE)
                                                    : glDisable(GL_MULTISAMPLE);
  glShadeModel(display->smoothShading() && multisampleCapable ? GL_SMOOTH : GL_FLAT);

  clearDrawingArea();
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
  glClear(GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_MODELVIEW);
  const double visibility = display->fogDistance;
  const GLdouble plane[4] = {0.0, 0.0, -1.0, visibility};
  glClipPlane(GL_CLIP_PLANE0, plane);
  glTranslated(0.0, 0.0, double(view->distance));

  const GLfloat modelAmbient[4] = {0.125f, 0.125f, 0.125f, 1.0f};
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
  // The light shines from behind the eye: the matrix here still turns z, so
  // -z is the eye's side.
  const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, lightAt[4] = {0, 0, -1000, 0};
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, white);
  glLightfv(GL_LIGHT0, GL_POSITION, lightAt);

  const double fogDepth = display->fogCutoff;
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, GLfloat((1.0 - fogDepth / 10.0) * visibility));
  glFogf(GL_FOG_END, GLfloat((1.0 + fogDepth / 10.0) * visibility));
  const GLfloat fogColour[4] = {0.9375f, 0.9375f, 0.9375f, 1.0f};
  glFogfv(GL_FOG_COLOR, fogColour);

  const matrix3x3 &o = view->orientation;
  // Column-major: element (row i, column j) at 4 j + i.
  const GLdouble rotation[16] = {o(0, 0), o(1, 0), o(2, 0), 0, o(0, 1), o(1, 1), o(2, 1), 0,
                                 o(0, 2), o(1, 2), o(2, 2), 0, 0,       0,       0,       1};
  glMultMatrixd(rotation);
  glTranslated(-view->centre.x(), -view->centre.y(), -view->centre.z());
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHT0);
  const bool near = visibility < 100.0;
  const bool clip = display->clipInsteadOfFog();
  (near && !clip) ? glEnable(GL_FOG) : glDisable(GL_FOG);
  (near && clip) ? glEnable(GL_CLIP_PLANE0) : glDisable(GL_CLIP_PLANE0);

  glState_t &gl = renderDetail.glState;
  gl.reset();
  gl.save();
  emit signal_worldContextSetup(this);
  if (lists[listScene]) {
    gl.reset();
    glFlush();
    glCallList(lists[listScene]);
    gl.reset();
    gl.lightingAllowed = display->lighting;
    renderDetail.glyphs.draw(gl, modelview, projection, viewport);
    gl.reset();
    glFlush();
  }
  if (lists[listModes]) {
    gl.reset();
    glCallList(lists[listModes]);
  }
  gl.reset();
  gl.lightingAllowed = display->lighting;
  gl.setLighting(true);
  gl.save();
  ++paints;
  emit signal_worldRenderRealtime(this);
  gl.end();
  // Label textures no paint showed any more (their image changed or went)
  // are let go; the others stay for the next paint.
  auto labels = contextLists.find(glContextRegistry::instance().currentKey());
  if (labels != contextLists.end())
    for (auto t = labels->labelTextures.begin(); t != labels->labelTextures.end();)
      t = t->second != paints ? labels->labelTextures.erase(t) : std::next(t);
  if (lists[listLabels]) {
    glDisable(GL_DEPTH_TEST);
    gl.reset();
    glCallList(lists[listLabels]);
    drawNodeLabels();
  }
  glDisable(GL_FOG);
  glDisable(GL_CLIP_PLANE0);
  if (highlightsShown && lists[listHighlights]) {
    glDisable(GL_DEPTH_TEST);
    gl.reset();
    renderDetail.selectedHeads.draw(gl, modelview, projection, viewport);
    gl.reset();
    glCallList(lists[listHighlights]);
    gl.reset();
    gl.lightingAllowed = false;
    gl.setLighting(false);
    gl.setColour(1.0f, 0.5f, 0.0f, 0.5f);
    gl.setPointSize(15);
    gl.setLineWidth(7);
    gl.save();
    glDisable(GL_DEPTH_TEST);
    emit signal_worldRenderOverlay(this);
    gl.end();
  }
  glLoadMatrixd(modelview);
  if (triadShown)
    drawTriad();
  if (flying)
    drawFlightIndicator();
  glFinish();
  popGLState();
  for (auto it = hintLabels.constBegin(); it != hintLabels.constEnd(); ++it)
    it.key()->setVisible(it.value());
  if (QOpenGLContext::currentContext() == context()) {
    lastPaintMs = paintClock.elapsed();
    if (thumbnailWaits) {
      thumbnailWaits = false;
      scheduleThumbnail();
    }
  }
}

// ---------------------------------------------------------------- triad and indicator

void worldWidget::drawTriad() {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_LIGHTING);
  glPushMatrix();
  GLdouble range[2] = {0.0, 1.0};
  glGetDoublev(GL_DEPTH_RANGE, range);
  const double z = 0.5 * (range[0] + range[1]);
  const vector3 a = unprojectFromWindow(vector3(0, 0, z));
  const vector3 b = unprojectFromWindow(vector3(12, 0, z));
  const double L = (b - a).length() * renderDotsPerInch / 25.4;
  const double e = renderDotsPerInch * 0.66;
  const vector3 origin = unprojectFromWindow(vector3(viewport[0] + e, viewport[1] + e, z));
  glTranslated(origin.x(), origin.y(), origin.z());
  GLdouble mv[16], pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  auto project = [&](const vector3 &p) {
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(p.x(), p.y(), p.z(), mv, pr, vp, &wx, &wy, &wz);
    return vector3(wx, wy, wz);
  };
  const vector3 o = project(vector3());
  triadOriginPoint = QPoint(int(std::lround(o.x())), vp[3] - int(std::lround(o.y())));
  const vector3 ends[3] = {vector3(L, 0, 0), vector3(0, L, 0), vector3(0, 0, L)};
  const char *const names[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    const vector3 w = project(ends[i]);
    const QRect r = labelMetrics->tightBoundingRect(QString::fromLatin1(names[i]));
    triadLabels[i] = QPoint(int(std::lround(w.x())) - (r.left() + r.right()) / 2,
                            vp[3] - int(std::lround(w.y())) - (r.top() + r.bottom()) / 2);
  }
  glState_t &gl = renderDetail.glState;
  auto axes = [&] {
    glBegin(GL_LINES);
    for (const vector3 &end : ends) {
      glVertex3d(0, 0, 0);
      vertex(end);
    }
    glEnd();
  };
  gl.setColour(1, 1, 1, 1);
  gl.setLineWidth(4);
  glDisable(GL_DEPTH_TEST);
  axes();
  gl.setColour(0.5f, 0.5f, 0.5f, 1);
  gl.setLineWidth(2);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  axes();
  triadImages[0].draw(0, 0, 0, true);
  for (int i = 0; i < 3; ++i)
    triadImages[i + 1].draw(ends[i].x(), ends[i].y(), ends[i].z(), true);
  glPopMatrix();
}

void worldWidget::drawFlightIndicator() {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glState_t &gl = renderDetail.glState;
  gl.setPointSize(7);
  gl.setLineWidth(3);
  GLdouble range[2] = {0.0, 1.0};
  glGetDoublev(GL_DEPTH_RANGE, range);
  const double z = 0.5 * (range[0] + range[1]);
  const double cx = width() / 2, cy = height() / 2;
  const int dx = std::clamp(steerX, -64, 64), dy = std::clamp(steerY, -64, 64);
  const vector3 left = unprojectFromWindow(vector3(cx - 64, cy, z));
  const vector3 right = unprojectFromWindow(vector3(cx + 64, cy, z));
  const vector3 centre = unprojectFromWindow(vector3(cx, cy, z));
  const vector3 up = unprojectFromWindow(vector3(cx, cy + 32, z));
  const vector3 steerH = unprojectFromWindow(vector3(cx + dx, cy, z));
  const vector3 steerV = unprojectFromWindow(vector3(cx, cy - dy, z));
  bankAngle =
      -std::atan2(right.y() - left.y(), std::hypot(right.x() - left.x(), right.z() - left.z()));
  gl.setColour(0.5f, 1.0f, 0.5f, 0.5f);
  glBegin(GL_LINES);
  vertex(left);
  vertex(right);
  vertex(centre);
  vertex(up);
  glEnd();
  gl.setColour(1.0f, 0.5f, 0.5f, 0.5f);
  glBegin(GL_POINTS);
  vertex(steerH);
  vertex(steerV);
  glEnd();
}

// ---------------------------------------------------------------- projection

vector3 worldWidget::projectToWindow(const vector3 &p) const {
  GLdouble x = 0, y = 0, z = 0;
  gluProject(p.x(), p.y(), p.z(), modelview, projection, viewport, &x, &y, &z);
  return {x, y, z};
}

vector3 worldWidget::projectToWidget(const vector3 &p) const {
  const vector3 w = projectToWindow(p);
  return {w.x(), viewport[3] - w.y(), w.z()};
}

vector3 worldWidget::unprojectFromWindow(const vector3 &w) const {
  GLdouble x = 0, y = 0, z = 0;
  gluUnProject(w.x(), w.y(), w.z(), modelview, projection, viewport, &x, &y, &z);
  return {x, y, z};
}

vector3 worldWidget::unprojectFromWidget(double x, double row, double depth) const {
  return unprojectFromWindow(vector3(x, viewport[3] - row, depth));
}

void worldWidget::setView(const vector3 &eye, const vector3 &target) {
  const vector3 d = toGrid20(target - eye);
  const double distance = d.length();
  const double h = std::sqrt(d.x() * d.x() + d.z() * d.z());
  // Looking straight up or down, the view is turned as one looking along -Z
  // would be: a plan shows X to the right and the front (+Z) below.
  double cy = -1, sy = 0, cp = 1, sp = 0;
  if (h > 1.0 / 1024) {
    cy = d.z() / h;
    sy = d.x() / h;
  }
  if (distance > 1.0 / 1024) {
    cp = h / distance;
    sp = d.y() / distance;
  }
  const matrix3x3 Y = matrix3x3::fromRows({cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy});
  const matrix3x3 P = matrix3x3::fromRows({1, 0, 0}, {0, cp, -sp}, {0, sp, cp});
  view->orientation = P * Y;
  // Right is forward x up, the first row turned round, so that right, up and
  // the way back to the eye are right-handed: the view turns the world, never
  // mirrors it. Negating last keeps the numbers a file stores (it holds this
  // row negated) exactly those of the unturned row.
  for (int i = 0; i < 3; ++i)
    view->orientation.m[i] = -view->orientation.m[i];
  view->distance = float(distance);
  view->centre = target;
}

void worldWidget::rotateView(vector3 a, double angle, bool inViewAxes) {
  if (inViewAxes)
    a = view->orientation.transposed() * a;
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const double x = a.x(), y = a.y(), z = a.z();
  const matrix3x3 R = matrix3x3::fromRows({c + t * x * x, t * x * y - s * z, t * x * z + s * y},
                                          {t * x * y + s * z, c + t * y * y, t * y * z - s * x},
                                          {t * x * z - s * y, t * y * z + s * x, c + t * z * z});
  view->orientation = view->orientation * R;
}

// ---------------------------------------------------------------- mouse and wheel

void worldWidget::mousePressEvent(QMouseEvent *e) {
  mousePosition = bandOrigin = e->position().toPoint();
  if (e->buttons() & (Qt::LeftButton | Qt::RightButton)) {
    takeMeThereStepsLeft = 0;
    if (e->modifiers() & Qt::ControlModifier) {
      if (!rubberBand)
        rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
      rubberBand->setGeometry(QRect(mousePosition, mousePosition - QPoint(2, 2)));
      rubberBand->show();
    }
  }
  pressButtons = e->buttons();
  clickRecord.buttons = int(pressButtons);
  clickRecord.doubleClick = false;
  dragging = false;
  lastPosition = mousePosition;
  moveClock.restart();
}

void worldWidget::mouseReleaseEvent(QMouseEvent *e) {
  mousePosition = e->position().toPoint();
  if (rubberBand) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rubberBand->hide();
    delete rubberBand;
    rubberBand = nullptr;
    std::vector<abstractEntity::identity_t> list;
    if (dragging)
      pickArea(QRect(bandOrigin, mousePosition), list);
    else if (storedSnap.identity)
      list.push_back(storedSnap.identity);
    if (pressButtons & Qt::RightButton)
      emit signal_worldDeselected(list, false);
    else
      emit signal_worldSelected(list, false);
    QApplication::restoreOverrideCursor();
  } else if (flying) {
    endFlying();
  } else if (dragging) {
    scheduleThumbnail();
    emit signal_restoreFocus();
  } else if (isOverTriad(mousePosition)) {
    emit signal_restoreFocus();
  } else {
    clickRecord.x = mousePosition.x();
    clickRecord.y = mousePosition.y();
    clickRecord.modifiers = int(e->modifiers());
    if ((pressButtons & Qt::RightButton) && (e->modifiers() & Qt::ShiftModifier) &&
        storedSnap.identity) {
      slot_takeMeThere(storedSnap.position);
      emit signal_restoreFocus();
    } else {
      vector3 at, direction;
      approximateMousePosition(mousePosition, at, direction);
      complexPickList.clear();
      // A plain right click asks for the menu of what is drawn there: the
      // focused field's snap filter does not choose it.
      const bool forMenu = (pressButtons & Qt::RightButton) && !e->modifiers();
      nearestSnap_t snap = pickAt(mousePosition, &complexPickList, 15, !forMenu, false);
      snap.mousePoint = at;
      snap.mouseDirection = direction;
      snap.modifiers = int(e->modifiers());
      reportSnap(snap);
      lastPosition = mousePosition;
      clickRecord.mousePoint = at;
      clickRecord.mouseDirection = direction;
      emit signal_worldClicked(&clickRecord);
    }
  }
  dragging = false;
}

void worldWidget::reportSnap(nearestSnap_t &snap) {
  emit signal_worldComplexPicked(snap, complexPickList);
  if (snap.sameAs(storedSnap)) {
    if (!snap.identity)
      slot_worldTooltip(QString());
    emit signal_worldPickedTracking(snap);
  } else {
    emit signal_worldPicked(snap);
    storedSnap = snap;
  }
}

void worldWidget::mouseDoubleClickEvent(QMouseEvent *e) {
  mousePosition = e->position().toPoint();
  if (e->modifiers() & Qt::ControlModifier) {
    std::vector<abstractEntity::identity_t> list;
    if (storedSnap.identity)
      list.push_back(storedSnap.identity);
    if (pressButtons & Qt::RightButton)
      emit signal_worldDeselected(list, true);
    else
      emit signal_worldSelected(list, true);
  }
  if (e->buttons() & Qt::LeftButton) {
    const auto near = [&](const QPoint &p) {
      return std::abs(p.x() - mousePosition.x()) <= 8 && std::abs(p.y() - mousePosition.y()) <= 8;
    };
    if (near(triadOriginPoint))
      slot_viewReset(bool(e->modifiers() & Qt::ShiftModifier));
    else
      for (int i = 0; i < 3; ++i)
        if (near(triadLabels[i])) {
          slot_viewSetPlane(i);
          break;
        }
  }
  clickRecord.doubleClick = true;
}

void worldWidget::leaveEvent(QEvent *) {
  restingPick.stop();
  nearestSnap_t empty;
  emit signal_worldPicked(empty);
  storedSnap = empty;
  moveClock.restart();
}

namespace {
bool hasOwnFormat(const QMimeData *data) {
  if (!data)
    return false;
  for (const QString &format : data->formats())
    if (format.startsWith(QLatin1String("application/x-ormo-")))
      return true;
  return false;
}

bool hasLocalFile(const QMimeData *data) {
  if (!data || !data->hasUrls())
    return false;
  for (const QUrl &url : data->urls())
    if (url.isLocalFile())
      return true;
  return false;
}
} // namespace

void worldWidget::dragEnterEvent(QDragEnterEvent *e) {
  // The program's own drags carry a format of its own prefix; from outside
  // only local files are taken (they are imported).
  if (hasOwnFormat(e->mimeData())) {
    e->acceptProposedAction();
  } else if (!e->source() && hasLocalFile(e->mimeData())) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  }
}

void worldWidget::dragMoveEvent(QDragMoveEvent *e) {
  mousePosition = e->position().toPoint();
  if (atRest && moveClock.elapsed() <= 100)
    return;
  nearestSnap_t snap = pickAt(mousePosition, nullptr, 15, false, true);
  if (!snap.sameAs(storedSnap)) {
    emit signal_worldPicked(snap);
    emit signal_worldDragAcceptReject(e);
    storedSnap = snap;
  }
  moveClock.restart();
}

void worldWidget::dropEvent(QDropEvent *e) {
  if (hasOwnFormat(e->mimeData())) {
    emit signal_worldDragAndDrop(e);
  } else if (!e->source() && hasLocalFile(e->mimeData())) {
    e->setDropAction(Qt::CopyAction);
    emit signal_importDrop(e);
  } else {
    e->ignore();
  }
}

void worldWidget::pickUnderPointer(Qt::KeyboardModifiers modifiers) {
  restingPick.stop();
  vector3 at, direction;
  approximateMousePosition(mousePosition, at, direction);
  if (isOverTriad(mousePosition)) {
    storedSnap.identity = 0;
    storedSnap.secondIdentity = 0;
    storedSnap.flags = 0;
    storedSnap.position = vector3();
    storedSnap.description.clear();
    storedSnap.constructionExpression.clear();
    storedSnap.modifiers = 0;
    emit signal_worldPicked(storedSnap);
    const auto near = [&](const QPoint &p) {
      return std::abs(p.x() - mousePosition.x()) <= 8 && std::abs(p.y() - mousePosition.y()) <= 8;
    };
    if (near(triadOriginPoint))
      slot_worldTooltip(QStringLiteral("Double-click to reset viewpoint"));
    else if (near(triadLabels[0]))
      slot_worldTooltip(QStringLiteral("Double-click to rotate to a plane-frame front view"));
    else if (near(triadLabels[1]))
      slot_worldTooltip(QStringLiteral("Double-click to rotate to a plane-grid top view"));
    else
      slot_worldTooltip(QStringLiteral("Double-click to rotate to a plane-frame side view"));
  } else if (highlightsShown) {
    complexPickList.clear();
    nearestSnap_t snap = pickAt(mousePosition, &complexPickList, 15, false, true);
    snap.mousePoint = at;
    snap.mouseDirection = direction;
    snap.modifiers = int(modifiers);
    reportSnap(snap);
  }
  lastPosition = mousePosition;
  moveClock.restart();
}

void worldWidget::mouseMoveEvent(QMouseEvent *e) {
  mousePosition = e->position().toPoint();
  const Qt::MouseButtons buttons = e->buttons();
  if (rubberBand) {
    rubberBand->setGeometry(QRect(bandOrigin, mousePosition).normalized());
    dragging = true;
    lastPosition = mousePosition;
    return;
  }
  if (mousePosition == lastPosition || flying)
    return;
  if (!buttons) {
    if (atRest && moveClock.elapsed() <= 50) {
      // Too soon to pick again; should the pointer stop here, this place is
      // picked once the interval has passed.
      restingPick.start(int(51 - moveClock.elapsed()));
      return;
    }
    pickUnderPointer(e->modifiers());
    return;
  }
  const int dx = mousePosition.x() - lastPosition.x();
  const int dy = mousePosition.y() - lastPosition.y();
  // A move soon after the press only starts the drag, so that a click that
  // jitters does not turn the view.
  const bool handled = dragging || moveClock.elapsed() > 200;
  dragging = true;
  lastPosition = mousePosition;
  if (!handled)
    return;
  const matrix3x3 back = view->orientation.transposed();
  const vector3 eye = view->eyePosition();
  if (buttons & (Qt::LeftButton | Qt::MiddleButton)) {
    if (storedSnap.identity) {
      const double d = (eye - storedSnap.position).length();
      view->centre = eye + back * vector3(0, 0, d);
      view->distance = float(d);
    }
    // The model turns the way the mouse moves: its near side follows the
    // mouse across and up, its top follows a roll.
    if (buttons & Qt::LeftButton) {
      rotateView(vector3(0, 1, 0), dx / 300.0, false);
      rotateView(vector3(1, 0, 0), dy / 300.0, true);
    } else {
      rotateView(vector3(0, 0, 1), dx / 300.0, true);
    }
  } else if (buttons & Qt::RightButton) {
    double depth = storedSnap.identity ? (eye - storedSnap.position).length()
                   : panDepth >= 0.5   ? panDepth
                                       : double(view->distance);
    depth = std::max(depth, 0.5);
    panDepth = depth;
    const double zoom = display->zoomScale > 0 ? display->zoomScale : 1.0;
    const double k = depth * (1.0 / zoom) / std::max(1, height());
    view->centre = view->centre + back * vector3(-dx * k, dy * k, 0);
  }
  repaintNow();
}

void worldWidget::wheelEvent(QWheelEvent *e) {
  e->accept();
  const int delta = e->angleDelta().y();
  int steps = delta / 120;
  const Qt::MouseButtons buttons = e->buttons();
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  if (dragging || (buttons & Qt::LeftButton)) {
    if (flying)
      flyVelocity += steps / 100.0;
    else
      startFlying(steps / 100.0);
    return;
  }
  if (buttons & Qt::MiddleButton)
    return;
  if (cameraFlightOn) {
    if (!shift) {
      speed += steps > 0 ? 25 : -25;
      speed = std::clamp(speed, -200, 800);
    } else if (speed < 0) {
      speed = (steps > 0 && speed >= -200) ? 0 : -100;
    } else if (speed == 0) {
      speed = steps > 0 ? 100 : -100;
    } else {
      speed = (steps < 0 && speed <= 200) ? 0 : 100;
    }
    return;
  }
  if (shift)
    steps = delta / 30;
  const vector3 eye = view->eyePosition();
  vector3 dir = view->centre - eye;
  const double len = dir.length();
  dir.normalize();
  const double depth =
      storedSnap.identity ? (eye - storedSnap.position).length() : double(view->distance);
  const double g = std::max(depth, 0.5) / 20.0 * steps;
  const vector3 newEye = eye + dir * g;
  if (g >= len - 0.5)
    view->centre = view->centre + dir * g;
  view->distance = float((view->centre - newEye).length());
  if (steps > 0) {
    const int W = width(), H = height();
    const double zoom = display->zoomScale > 0 ? display->zoomScale : 1.0;
    const QPointF at = e->position();
    const vector3 slide(2 * g / zoom / W * (at.x() - (W - 1) / 2),
                        2 * g / zoom / H * ((H - 1) / 2 - at.y()), 0);
    view->centre = view->centre + view->orientation.transposed() * slide;
  }
  emit signal_restoreFocus();
  slot_updateGL();
  scheduleThumbnail();
}

// ---------------------------------------------------------------- flying

void worldWidget::startFlying(double velocity) {
  flyVelocity = velocity;
  steerX = steerY = 0;
  setCursor(Qt::BlankCursor);
  flyReference = QCursor::pos();
  view->centre = view->centre + view->orientation.transposed() * vector3(0, 0, -view->distance);
  view->distance = 0;
  highlightsShown = false;
  slot_updateGL();
  flying = true;
  QTimer::singleShot(flyStepMs, this, &worldWidget::slot_updateFlight);
}

void worldWidget::slot_updateFlight() {
  if (!flying || retired)
    return;
  const QPoint at = QCursor::pos();
  const int dx = at.x() - flyReference.x(), dy = at.y() - flyReference.y();
  if (dx || dy) {
    const double zoom = display->zoomScale > 0 ? display->zoomScale : 1.0;
    const double f = dy / zoom, g = std::sqrt(dx * dx + f * f);
    rotateView(vector3(f / g, 0, dx / g), -g / 6000.0, true);
    steerX = dx;
    steerY = dy;
  }
  const matrix3x3 back = view->orientation.transposed();
  const vector3 forward = back * vector3(0, 0, 1), right = back * vector3(1, 0, 0);
  view->centre = view->centre + forward * flyVelocity + right * (0.01 * std::sin(bankAngle));
  slot_updateGL();
  QTimer::singleShot(flyStepMs, this, &worldWidget::slot_updateFlight);
}

void worldWidget::endFlying() {
  currentCursor = crossCursor;
  setCursor(*currentCursor);
  flying = false;
  const vector3 forward = view->orientation.transposed() * vector3(0, 0, 1);
  const double d = std::max(std::fabs(forward.dot(view->centre)), 0.5);
  view->distance = float(d);
  view->centre = view->centre + forward * d;
  highlightsShown = true;
  slot_updateGL();
  scheduleThumbnail();
}

void worldWidget::slot_reduceWheelVelocity() {
  setCursor(*crossCursor);
}

// ---------------------------------------------------------------- moves and views

void worldWidget::slot_takeMeThere(vector3 target) {
  slot_takeMeThere(view->eyePosition() + target - view->centre, target);
}

void worldWidget::slot_takeMeThere(vector3 eye, vector3 target) {
  targetStep = toGrid20((target - view->centre) * (1.0 / moveSteps));
  eyeStep = toGrid20((eye - view->eyePosition()) * (1.0 / moveSteps));
  if (takeMeThereStepsLeft == 0)
    QTimer::singleShot(moveStepMs, this, &worldWidget::slot_timedMoveStep);
  takeMeThereStepsLeft = moveSteps;
}

void worldWidget::slot_focusMoveByStep() {
  if (takeMeThereStepsLeft <= 0 || retired)
    return;
  setView(view->eyePosition() + eyeStep, view->centre + targetStep);
  slot_updateGL();
  if (--takeMeThereStepsLeft == 0)
    scheduleThumbnail();
}

void worldWidget::slot_timedMoveStep() {
  if (takeMeThereStepsLeft <= 0 || retired)
    return;
  // A move keeps to its time where a frame takes longer than a step: the
  // steps the last paint's time spans are taken together, painted once.
  const int steps = 1 + int(std::min<qint64>(moveSteps, lastPaintMs / moveStepMs));
  for (int i = 1; i < steps && takeMeThereStepsLeft > 1; ++i) {
    setView(view->eyePosition() + eyeStep, view->centre + targetStep);
    --takeMeThereStepsLeft;
  }
  slot_focusMoveByStep();
  if (takeMeThereStepsLeft > 0)
    QTimer::singleShot(moveStepMs, this, &worldWidget::slot_timedMoveStep);
}

void worldWidget::stopMotions() {
  flyVelocity = 0;
  if (flying) {
    flying = false;
    currentCursor = crossCursor;
    setCursor(*currentCursor);
    highlightsShown = true;
  }
  cameraFlightOn = false;
}

void worldWidget::slot_viewSetPlane(int type) {
  stopMotions();
  if (view->distance < 0.5f)
    view->distance = 0.5f;
  const double d = view->distance;
  // Plan from above, side from +X (Z runs left), front from +Z (X runs
  // right).
  const vector3 offset = type == 1   ? vector3(0, d, 0)
                         : type == 2 ? vector3(d, 0, 0)
                                     : vector3(0, 0, d);
  slot_takeMeThere(view->centre + offset, view->centre);
}

void worldWidget::slot_viewReset(bool forced) {
  stopMotions();
  vector3 centre;
  double radius = 0;
  emit signal_getGeometricalCentroid(this, &centre, &radius);
  if (radius < 0.1)
    radius = 20;
  // From above, in front and a little to the left: X runs right, Y up.
  vector3 u(-4.0 / 9, 4.0 / 9, 7.0 / 9);
  if (!forced && double(view->distance) >= tiny) {
    u = view->eyePosition() - view->centre;
    u.normalize();
  }
  slot_takeMeThere(centre + u * (3 * std::max(radius, 1.0)), centre);
}

// ---------------------------------------------------------------- cameras

void worldWidget::slot_setCamera(absCamera *camera) {
  view->setCamera(camera);
  // A picture that fell due during the flight waited for its end.
  const bool flew = cameraFlightOn;
  cameraFlightOn = false;
  if (!camera) {
    if (flew)
      scheduleThumbnail();
    return;
  }
  // Paths are read from the nodes' computed positions: bring them up to date.
  entityUpdater().flushPendingUpdates();
  camera->computePath();
  slot_takeMeThere(camera->currentPosition, camera->currentFocus);
}

void worldWidget::slot_runCamera() {
  absCamera *camera = view->camera();
  if (!camera)
    return;
  highlightsShown = false;
  takeMeThereStepsLeft = 0;
  filmPrefix.clear();
  frameCounter = 0;
  filmCounterA = filmCounterB = -1;
  frameStep = flyStepMs;
  entityUpdater().flushPendingUpdates();
  camera->computePath();
  flightClock.restart();
  lastElapsed = 0;
  speed = 100;
  cameraFlightOn = true;
  flightMs = 0;
  slot_updateCamera();
}

void worldWidget::slot_updateCamera() {
  if (retired)
    return;
  absCamera *camera = view->camera();
  if (camera && cameraFlightOn) {
    const qint64 a = flightClock.elapsed();
    flightMs += double(a - lastElapsed) * speed / 100.0;
    lastElapsed = a;
    bool ended = false;
    if (flightMs < 0) {
      flightMs = 0;
      ended = true;
    }
    const int t = int(std::min(std::nearbyint(flightMs), 2147483647.0));
    camera->evaluateAt(t);
    setView(camera->currentPosition, camera->currentFocus);
    slot_updateGL();
    if (!ended && !camera->isFlightFinished(t)) {
      QTimer::singleShot(frameStep, this, &worldWidget::slot_updateCamera);
      return;
    }
  }
  highlightsShown = true;
  cameraFlightOn = false;
  slot_updateGL();
  scheduleThumbnail();
}

// ---------------------------------------------------------------- picking

namespace {
// Snap picks use this much of the selection buffer; area picks may grow it.
constexpr int snapBufferSize = 4096;
// Area picks grow the buffer up to this many entries before they fall back
// to picking quarters.
constexpr std::size_t largestSelectionBuffer = std::size_t(1) << 26;
} // namespace

int worldWidget::pickRegion(int x1, int y1, int x2, int y2, bool wholeBuffer) {
  makeCurrent();
  selectCurrentLists();
  if (!lists[listPick]) {
    doneCurrent();
    return 0;
  }
  pushGLState();
  if (regenerateAll) {
    regenerateLists();
    regenerateAll = false;
  }
  disableAllCapabilities();
  glShadeModel(GL_FLAT);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  setProjection(viewport[2], viewport[3]);
  glGetDoublev(GL_PROJECTION_MATRIX, pickFrame.projection);
  std::copy(modelview, modelview + 16, pickFrame.modelview);
  std::copy(viewport, viewport + 4, pickFrame.viewport);
  pickFrame.x = x1;
  pickFrame.y = height() - y1;
  pickFrame.width = x2 - x1 + 1;
  pickFrame.height = y2 - y1 + 1;
  pickFrame.identitiesOnly = areaPicking;
  pickEvents.clear();
  glLoadIdentity();
  gluPickMatrix(pickFrame.x, pickFrame.y, pickFrame.width, pickFrame.height, viewport);
  setProjection(viewport[2], viewport[3]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(modelview);
  glSelectBuffer(wholeBuffer ? GLsizei(selectionBuffer.size()) : GLsizei(snapBufferSize),
                 selectionBuffer.data());
  glInitNames();
  glRenderMode(GL_SELECT);
  glState_t &gl = renderDetail.glState;
  gl.reset();
  glCallList(lists[listPick]);
  gl.reset();
  gl.save();
  picking = true;
  emit signal_worldPickRealtime(this);
  picking = false;
  gl.end();
  glFlush();
  const int hits = glRenderMode(GL_RENDER);
  popGLState();
  doneCurrent();
  return hits;
}

bool worldWidget::mouseMovedAway(bool enabled, const QPoint &point) {
  if (!enabled)
    return false;
  const QPoint now = mapFromGlobal(QCursor::pos());
  return (now - point).manhattanLength() > 8;
}

void worldWidget::resolveHits(int hits, const QPoint &point, nearestSnap_t &snap,
                              std::vector<abstractEntity::identity_t> *list, bool applyFilter) {
  const double visibility = display->fogDistance;
  const vector3 eye = view->eyePosition();
  std::function<bool(quint32)> tooFar;
  if (visibility < 100.0)
    tooFar = [&](quint32 mid) {
      const vector3 at = unprojectFromWidget(point.x(), point.y(), mid / 4294967295.0);
      return (at - eye).length() >= visibility;
    };
  const chosenHit_t hit = chooseHit(selectionBuffer.data(), hits, ignoreList,
                                    applyFilter ? &snapFilter : nullptr, list, tooFar);
  snap.identity = hit.identity;
  snap.secondIdentity = hit.secondIdentity;
  if (hit.identity)
    snap.position = unprojectFromWidget(point.x(), point.y(), hit.midDepth / 4294967295.0);
}

nearestSnap_t worldWidget::pickAt(const QPoint &point,
                                  std::vector<abstractEntity::identity_t> *list, int n,
                                  bool applyFilter, bool giveUp) {
  const int x = point.x(), y = point.y();
  int hits = pickRegion(x, y, x + n - 1, y + n - 1);
  while (hits < 0 && n > 1) {
    if (mouseMovedAway(giveUp, point)) {
      atRest = false;
      return nearestSnap_t();
    }
    const int old = n;
    n = (n + 1) / 2 - 1;
    hits = pickRegion(x, y, x + n - 1, y + n - 1);
    if ((old + 1) / 2 <= 2)
      break;
  }
  nearestSnap_t snap;
  if (hits > 0)
    resolveHits(hits, point, snap, list, applyFilter);
  if (mouseMovedAway(giveUp, point)) {
    atRest = false;
    return nearestSnap_t();
  }
  if (n > 1 && snap.identity) {
    // The entity exactly under the cursor wins unless the wider region
    // found one of a lower type code.
    const int exact = pickRegion(x, y, x, y);
    if (mouseMovedAway(giveUp, point)) {
      atRest = false;
      return nearestSnap_t();
    }
    if (exact > 0) {
      nearestSnap_t second;
      resolveHits(exact, point, second, nullptr, applyFilter);
      if (second.identity && (second.identity >> 24) <= (snap.identity >> 24))
        snap = second;
    }
  }
  atRest = true;
  return snap;
}

void worldWidget::pickArea(const QRect &area, std::vector<abstractEntity::identity_t> &list) {
  const QRect r = area.normalized();
  pickAreaPart(r.left(), r.top(), r.right(), r.bottom(), list);
}

void worldWidget::pickAreaPart(int x1, int y1, int x2, int y2,
                               std::vector<abstractEntity::identity_t> &list) {
  if (x2 - x1 < 2 || y2 - y1 < 2)
    return;
  const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  selectionEntriesNeeded = 0;
  areaPicking = true;
  int hits = pickRegion(cx, cy, cx + x2 - x1, cy + y2 - y1, true);
  // A buffer too small for the area grows and the area is picked once more,
  // so that a large model is replayed a few times at most rather than once
  // for every quarter of every quarter.
  while (hits < 0 && selectionBuffer.size() < largestSelectionBuffer) {
    const std::size_t wanted = std::max(selectionBuffer.size() * 8, selectionEntriesNeeded);
    selectionBuffer.assign(std::min(wanted, largestSelectionBuffer), 0);
    hits = pickRegion(cx, cy, cx + x2 - x1, cy + y2 - y1, true);
  }
  areaPicking = false;
  if (hits >= 0) {
    // The records of the drawn entities merged with the settled ones in the
    // pass's order; records no event claims (drawn by the pick list) follow.
    const unsigned int *p = selectionBuffer.data();
    int h = 0;
    auto take = [&](bool all, abstractEntity::identity_t identity) {
      for (; h < hits && (all || p[0] == 0 || p[3] == identity); ++h, p += 3 + p[0])
        if (p[0] > 0)
          list.push_back(p[3]);
    };
    for (const pickEvent_t &e : pickEvents) {
      if (e.settledRecords > 0)
        list.insert(list.end(), std::size_t(e.settledRecords), e.identity);
      else
        take(false, e.identity);
    }
    take(true, 0);
  } else {
    pickAreaPart(x1, y1, cx, cy, list);
    pickAreaPart(cx, y1, x2, cy, list);
    pickAreaPart(x1, cy, cx, y2, list);
    pickAreaPart(cx, cy, x2, y2, list);
  }
}

bool worldWidget::isOverTriad(const QPoint &point) const {
  if (!triadShown)
    return false;
  const auto near = [&](const QPoint &p) {
    return std::abs(p.x() - point.x()) <= 8 && std::abs(p.y() - point.y()) <= 8;
  };
  return near(triadOriginPoint) || near(triadLabels[0]) || near(triadLabels[1]) ||
         near(triadLabels[2]);
}

void worldWidget::approximateMousePosition(const QPoint &point, vector3 &at, vector3 &direction) {
  const double zc = projectToWindow(view->centre).z();
  at = unprojectFromWidget(point.x(), point.y(), zc);
  const vector3 nearPoint = unprojectFromWidget(point.x(), point.y(), 0.0);
  direction = at - nearPoint;
  direction.normalize();
  emit signal_worldApproximateMousePos(at, direction);
}

void worldWidget::slot_worldSetSnapFilter(const QWidget *owner, std::vector<int> types) {
  snapFilterOwner = owner;
  std::sort(types.begin(), types.end());
  snapFilter = std::move(types);
}

void worldWidget::slot_worldClearSnapFilter(const QWidget *) {
  snapFilterOwner = nullptr;
  snapFilter.clear();
}

void worldWidget::slot_ignoreEntity(const abstractEntity *entity, bool ignore) {
  if (!entity)
    return;
  if (ignore)
    ignoreList.insert(entity->identity);
  else
    ignoreList.erase(entity->identity);
}

void worldWidget::slot_ignoreEntity(ptrarray<abstractEntity> entities, bool ignore) {
  if (ignore)
    ignoreList.reserve(ignoreList.size() + entities.items.size());
  for (const abstractEntity *e : entities.items)
    if (e) {
      if (ignore)
        ignoreList.insert(e->identity);
      else
        ignoreList.erase(e->identity);
    }
}

#include "moc_worldwidget.cpp"
