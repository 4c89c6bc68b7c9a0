#include "world/offscreen.h"

#include "world/glcontexts.h"
#include "world/worldwidget.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <GL/gl.h>
#include <algorithm>

struct offscreenRenderer::framebuffer_t {
  std::unique_ptr<QOpenGLFramebufferObject> object;
};

offscreenRenderer::offscreenRenderer(QOpenGLContext *shareWith)
    : fbo(std::make_unique<framebuffer_t>()) {
  const QSurfaceFormat format = worldWidget::glFormat();
  glContext = std::make_unique<QOpenGLContext>();
  glContext->setFormat(format);
  if (shareWith)
    glContext->setShareContext(shareWith);
  if (!glContext->create() ||
      (shareWith && !QOpenGLContext::areSharing(glContext.get(), shareWith))) {
    glContext.reset();
    return;
  }
  surface = std::make_unique<QOffscreenSurface>();
  surface->setFormat(glContext->format());
  surface->create();
}

offscreenRenderer::~offscreenRenderer() {
  if (glContext && surface && glContext->makeCurrent(surface.get())) {
    fbo->object.reset();
    glContext->doneCurrent();
  }
  // Destroying the context tells every view and cache that keeps something
  // for it (aboutToBeDestroyed).
  glContext.reset();
  surface.reset();
}

bool offscreenRenderer::isValid() const {
  return glContext && surface && surface->isValid();
}

QSize offscreenRenderer::maximumSize() {
  if (!isValid() || !glContext->makeCurrent(surface.get()))
    return QSize();
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  GLint buffer = 0;
  glGetIntegerv(0x84E8 /* GL_MAX_RENDERBUFFER_SIZE */, &buffer);
  glContext->doneCurrent();
  auto side = [buffer](GLint viewportSide) {
    GLint limit = viewportSide;
    if (buffer > 0)
      limit = std::min(limit, buffer);
    return std::max(1, std::min(8191, int(limit) - 1));
  };
  return QSize(side(dims[0]), side(dims[1]));
}

void offscreenRenderer::releaseView(worldWidget *view) {
  if (!view || !isValid() || !glContext->makeCurrent(surface.get()))
    return;
  emit view->signal_contextDestroyed(glContext.get());
  glContext->doneCurrent();
}

bool offscreenRenderer::begin(const QSize &size) {
  if (!isValid() || size.isEmpty() || !glContext->makeCurrent(surface.get()))
    return false;
  // Colour without alpha, as on screen: blending leaves the alpha of
  // translucent planes and lines in a buffer that has it, and the picture
  // read back would take those pixels for premultiplied ones whose colours
  // overflow (pale blue turned red or magenta).
  if (!fbo->object || fbo->object->size() != size)
    fbo->object = std::make_unique<QOpenGLFramebufferObject>(
        size, QOpenGLFramebufferObject::CombinedDepthStencil, GLenum(GL_TEXTURE_2D),
        GLenum(GL_RGB8));
  return fbo->object->isValid() && fbo->object->bind();
}

QImage offscreenRenderer::done() {
  if (!fbo->object)
    return QImage();
  QImage image = fbo->object->toImage();
  fbo->object->release();
  glContext->doneCurrent();
  return image;
}

// What a render into another context changes on the view and must give
// back: its drawing area, resolution and symbol scale (and, when it draws
// from the view's own lists, the matrices, viewport and triad its picking
// and labels read).
struct offscreenRenderer::viewDrawingState_t {
  explicit viewDrawingState_t(const worldWidget *view)
      : sizes{view->fullWidth,    view->fullHeight, view->fittedWidth,
              view->fittedHeight, view->marginX,    view->marginY},
        pixelsPerInch(view->drawingPixelsPerInch), zoom(view->zoomOfPixels),
        symbolScale(view->symbolScaleFactor), triadOrigin(view->triadOriginPoint) {
    std::copy(view->modelview, view->modelview + 16, modelview);
    std::copy(view->projection, view->projection + 16, projection);
    std::copy(view->viewport, view->viewport + 4, viewport);
    std::copy(view->triadLabels, view->triadLabels + 3, triadLabels);
  }
  void restoreDrawingArea(worldWidget *view) const {
    view->fullWidth = sizes[0];
    view->fullHeight = sizes[1];
    view->fittedWidth = sizes[2];
    view->fittedHeight = sizes[3];
    view->marginX = sizes[4];
    view->marginY = sizes[5];
    view->drawingPixelsPerInch = pixelsPerInch;
    view->zoomOfPixels = zoom;
    view->symbolScaleFactor = symbolScale;
  }
  void restoreProjection(worldWidget *view) const {
    std::copy(modelview, modelview + 16, view->modelview);
    std::copy(projection, projection + 16, view->projection);
    std::copy(viewport, viewport + 4, view->viewport);
    view->triadOriginPoint = triadOrigin;
    std::copy(triadLabels, triadLabels + 3, view->triadLabels);
  }
  int sizes[6];
  double pixelsPerInch;
  float zoom;
  double symbolScale;
  double modelview[16], projection[16];
  int viewport[4];
  QPoint triadOrigin;
  QPoint triadLabels[3];
};

QImage offscreenRenderer::render(worldWidget *view, const QSize &size, int dpi) {
  if (!view || !begin(size))
    return QImage();
  // The view's own drawing area and resolution come back afterwards: its
  // own context is not resized by this render.
  const int ownDpi = view->renderDotsPerInch;
  const viewDrawingState_t own(view);
  if (dpi > 0)
    view->renderDotsPerInch = dpi;
  view->updateLabelFont();
  // This context has no lists of the view yet: compile them all here, at
  // the size of the picture (set-up alone would size them as the widget).
  view->regenerateAll = false;
  view->initializeGL();
  view->resizeGL(size.width(), size.height());
  view->regenerateAll = true;
  view->paintGL();
  QImage image = done();
  view->renderDotsPerInch = ownDpi;
  own.restoreDrawingArea(view);
  view->updateLabelFont();
  // The view's own context compiles its lists again when it next paints.
  view->regenerateAll = true;
  return image;
}

QImage offscreenRenderer::renderFromOwnLists(worldWidget *view, const QSize &size) {
  QOpenGLContext *ownContext = view ? view->context() : nullptr;
  if (!ownContext || !QOpenGLContext::areSharing(ownContext, glContext.get()) || !begin(size))
    return QImage();
  const viewDrawingState_t own(view);
  // The lists stay as they are: the flags that would compile any of them
  // wait for the view's own next paint.
  const bool flags[2] = {view->regenerateHighlights, view->regenerateModes};
  view->regenerateHighlights = view->regenerateModes = false;
  view->borrowedLists = glContextRegistry::instance().keyOf(ownContext);
  view->initializeGL();
  view->resizeGL(size.width(), size.height());
  view->paintGL();
  view->borrowedLists = 0;
  QImage image = done();
  view->regenerateHighlights = flags[0];
  view->regenerateModes = flags[1];
  own.restoreDrawingArea(view);
  own.restoreProjection(view);
  return image;
}

void offscreenRenderer::setUp(worldWidget *view, const QSize &size) {
  view->initializeGL();
  view->resizeGL(size.width(), size.height());
}

void offscreenRenderer::paint(worldWidget *view) {
  view->paintGL();
}
