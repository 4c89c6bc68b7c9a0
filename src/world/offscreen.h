#pragma once
// Off-screen rendering of a world view for thumbnails, images, films and
// printing: a compatibility-profile context of its own, an off-screen surface
// and a framebuffer object with depth, on which the view's own set-up, resize
// and paint code runs. A hidden world view has no context of its own to draw
// with, so this is the only way to render one that is not on screen.

#include <QImage>
#include <QSize>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class worldWidget;

class offscreenRenderer {
public:
  // With a context to share with, the lists and textures made there can be
  // drawn here.
  explicit offscreenRenderer(QOpenGLContext *shareWith = nullptr);
  ~offscreenRenderer();
  offscreenRenderer(const offscreenRenderer &) = delete;
  offscreenRenderer &operator=(const offscreenRenderer &) = delete;

  bool isValid() const;
  QOpenGLContext *context() const { return glContext.get(); }
  // The largest picture one render may take: each side within the GL
  // viewport and renderbuffer limits less one, and never above 8191.
  QSize maximumSize();
  // Tells the view, with this context current, that what it compiled here
  // is done with (signal_contextDestroyed), so that its lists are freed.
  void releaseView(worldWidget *view);

  // Renders the view at the given pixel size and resolution (0 keeps the
  // view's own). The view's lists are compiled anew for this context.
  QImage render(worldWidget *view, const QSize &size, int dpi = 0);
  // Renders the view at the given pixel size from the lists it compiled in
  // its own context, which this one shares: nothing is compiled. What the
  // view measured on screen (sizes, matrices, viewport) comes back after.
  QImage renderFromOwnLists(worldWidget *view, const QSize &size);

  // Makes the context current with a framebuffer of the given size bound, for
  // callers that issue their own GL commands (benchmarks, tests); done()
  // reads the picture back and releases it.
  bool begin(const QSize &size);
  QImage done();
  // Between begin() and done(): the view's set-up and resize for this
  // context (lists compiled when flagged), and one paint from its lists.
  void setUp(worldWidget *view, const QSize &size);
  void paint(worldWidget *view);

private:
  std::unique_ptr<QOffscreenSurface> surface;
  std::unique_ptr<QOpenGLContext> glContext;
  struct framebuffer_t;
  std::unique_ptr<framebuffer_t> fbo;
  struct viewDrawingState_t;
};
