#include "app/windowfit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLatin1String>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {
// What a window manager adds around a window: its title bar above, thin
// borders elsewhere. The frame is only known once the window is shown.
constexpr int frameTop = 32;
constexpr int frameSide = 8;
// The window manager's icon and buttons beside the title.
constexpr int titleButtons = 112;

constexpr const char *fittedProperty = "ormoWindowFitted";
// Where the window was placed: a window manager then frames it, and its
// frame's position is the asked one moved by the title bar, or not.
constexpr const char *placedProperty = "ormoWindowPlaced";

bool isFittedKind(const QWidget *w) {
  // A widget drawn inside a scene is no window of its own.
  if (!w->isWindow() || w->testAttribute(Qt::WA_DontShowOnScreen) || w->graphicsProxyWidget())
    return false;
  switch (w->windowType()) {
  case Qt::Window:
  case Qt::Dialog:
  case Qt::Sheet:
  case Qt::Tool:
    return true;
  default:
    return false;
  }
}

QScreen *screenOf(const QWidget *window) {
  if (const QWidget *owner = window->parentWidget())
    if (QScreen *s = owner->window()->screen())
      return s;
  if (QScreen *s = window->screen())
    return s;
  return QGuiApplication::primaryScreen();
}

class windowFit_t : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::Show && watched->isWidgetType()) {
      auto *w = static_cast<QWidget *>(watched);
      if (isFittedKind(w) && !w->property(fittedProperty).toBool()) {
        w->setProperty(fittedProperty, true);
        fitWindow(w);
      }
    }
    return false;
  }
};
} // namespace

void installWindowFit() {
  static windowFit_t *filter = nullptr;
  if (filter || !qApp)
    return;
  filter = new windowFit_t(qApp);
  qApp->installEventFilter(filter);
}

int titleBarWidth(const QWidget *window) {
  QString title = window->windowTitle();
  title.remove(QLatin1String("[*]"));
  if (title.trimmed().isEmpty())
    return 0;
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(title) + titleButtons;
}

void fitWindow(QWidget *window) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
    return;
  QScreen *screen = screenOf(window);
  if (!screen)
    return;
  // Until the window manager has framed the window, whether it places the
  // frame or the window at the asked position is open: room is left for
  // the frame either way.
  const QRect area = screen->availableGeometry();
  const QSize room(std::max(1, area.width() - 3 * frameSide),
                   std::max(1, area.height() - 2 * frameTop - frameSide));
  QSize size =
      window->size().expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
  size.setWidth(std::max(size.width(), titleBarWidth(window)));
  size = size.boundedTo(room).boundedTo(window->maximumSize());
  if (size != window->size())
    window->resize(size);

  QPoint at = window->pos();
  if (!window->testAttribute(Qt::WA_Moved)) {
    // Nowhere asked: over the middle of the window it belongs to.
    const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
    at = over.center() - QPoint(size.width() / 2, size.height() / 2);
  }
  // A second window of a kind opens down and to the right of the first, not
  // exactly over it, where it would look like the first one still.
  const auto samePlace = [](const QPoint &a, const QPoint &b) {
    return std::abs(a.x() - b.x()) < frameTop / 2 && std::abs(a.y() - b.y()) < frameTop / 2;
  };
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (int step = 0; step < int(windows.size()); ++step) {
    const bool covers = std::any_of(windows.begin(), windows.end(), [&](const QWidget *other) {
      // Where the other was placed, unless it has been moved since.
      const QVariant placed = other->property(placedProperty);
      const QPoint there =
          placed.isValid() &&
                  (placed.toPoint() - other->pos()).manhattanLength() <= frameTop + frameSide
              ? placed.toPoint()
              : other->pos();
      return other != window && other->isVisible() && other->metaObject() == window->metaObject() &&
             samePlace(there, at);
    });
    if (!covers)
      break;
    at += QPoint(frameTop, frameTop);
  }
  const int left = area.left() + frameSide, top = area.top() + frameTop;
  const int right = area.right() + 1 - 2 * frameSide - size.width();
  const int bottom = area.bottom() + 1 - frameTop - frameSide - size.height();
  at.setX(std::clamp(at.x(), left, std::max(left, right)));
  at.setY(std::clamp(at.y(), top, std::max(top, bottom)));
  if (at != window->pos())
    window->move(at);
  window->setProperty(placedProperty, at);
}
