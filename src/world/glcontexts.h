#pragma once
// Every GL context the world views draw in gets a key that is never handed
// out again, and everything kept per context (display lists, line styles,
// section shapes, textures) is keyed by it and released when the context
// goes. A new context at the address of a destroyed one therefore never finds
// the old one's list numbers.

#include <QHash>
#include <QImage>
#include <QObject>
#include <memory>
#include <vector>

class QOpenGLContext;

class glContextRegistry : public QObject {
  Q_OBJECT
public:
  static glContextRegistry &instance();

  // The context's key (registering it on first sight); 0 for no context.
  quint64 keyOf(QOpenGLContext *context);
  quint64 currentKey();
  bool isLive(quint64 key) const;
  QOpenGLContext *contextOf(quint64 key) const { return contexts.value(key, nullptr); }
  int liveContexts() const { return int(keys.size()); }

  // A texture whose owner let go while its context was not current: deleted
  // the next time that context is current and collect() runs.
  void orphanTexture(quint64 key, unsigned int id);
  // The same for a display list.
  void orphanList(quint64 key, unsigned int id);
  void collect();

signals:
  // Emitted while the context is still valid, before it is destroyed.
  void signal_contextGoing(QOpenGLContext *context, quint64 key);

private:
  glContextRegistry() = default;
  void contextGoing(QOpenGLContext *context);

  QHash<QOpenGLContext *, quint64> keys;
  QHash<quint64, QOpenGLContext *> contexts;
  QHash<quint64, std::vector<unsigned int>> orphans;
  QHash<quint64, std::vector<unsigned int>> orphanLists;
  quint64 nextKey = 1;
};

// A 2D texture in one context. Display lists that bind it hold it through a
// shared pointer (worldWidget::useTexture), so it lives as long as the lists
// that use it.
class glTexture_t {
public:
  // Uploads the image into the current context.
  explicit glTexture_t(const QImage &image);
  ~glTexture_t();
  glTexture_t(const glTexture_t &) = delete;
  glTexture_t &operator=(const glTexture_t &) = delete;

  unsigned int id() const { return name; }
  quint64 context() const { return contextKey; }
  void bind() const;
  static int liveCount();

private:
  unsigned int name = 0;
  quint64 contextKey = 0;
};

// A display list in one context that holds the pixels of one image, so that
// every label showing that image calls it instead of holding a copy. Lists
// that call it hold it through a shared pointer, as with textures.
class glPixelList_t {
public:
  // Takes a list name made in the current context.
  explicit glPixelList_t(unsigned int list);
  ~glPixelList_t();
  glPixelList_t(const glPixelList_t &) = delete;
  glPixelList_t &operator=(const glPixelList_t &) = delete;

  unsigned int id() const { return name; }
  static int liveCount();
  // The compile of the calling list that last took it (kept once per list).
  unsigned int takenBy = 0;

private:
  unsigned int name = 0;
  quint64 contextKey = 0;
};
