/*
 * Gives each OpenGL context a number that is never reused and ties textures and display lists to
 * it. An owner that dies deletes its GL object at once if its context is current, parks the id
 * with the registry if it is not, and does nothing if the context is gone. Parked ids wait for
 * collect() to run with their context current. The hashes and the key counter have no lock of
 * their own.
 */
#include "world/glcontexts.h"

#include <QOpenGLContext>
#include <GL/gl.h>
#include <atomic>

namespace {
std::atomic<int> texturesAlive{0};
std::atomic<int> pixelListsAlive{0};
} // namespace

// The registry is never deleted, so a texture or list destroyed during static destruction can
// still ask it whether its context lives.
glContextRegistry &glContextRegistry::instance() {
  static glContextRegistry *registry = new glContextRegistry;
  return *registry;
}

quint64 glContextRegistry::keyOf(QOpenGLContext *context) {
  if (!context)
    return 0;
  auto it = keys.constFind(context);
  if (it != keys.constEnd())
    return it.value();
  // Keys start at 1, which leaves 0 for "no context". If contexts 1 and 2 exist and the first is
  // destroyed, a new one at the same address gets 3.
  const quint64 key = nextKey++;
  keys.insert(context, key);
  contexts.insert(key, context);
  // The direct connection runs contextGoing inside the emit, while the context still exists; a
  // queued call would come too late.
  connect(
      context, &QOpenGLContext::aboutToBeDestroyed, this,
      [this, context] { contextGoing(context); }, Qt::DirectConnection);
  return key;
}

quint64 glContextRegistry::currentKey() {
  return keyOf(QOpenGLContext::currentContext());
}

bool glContextRegistry::isLive(quint64 key) const {
  return contexts.contains(key);
}

void glContextRegistry::contextGoing(QOpenGLContext *context) {
  const quint64 key = keys.value(context, 0);
  if (!key)
    return;
  disconnect(context, nullptr, this, nullptr);
  // Emitted before the hashes are cleared, so that listeners still find the key live. Ids they
  // orphan meanwhile are dropped just below.
  emit signal_contextGoing(context, key);
  // The context's own destruction frees its GL objects.
  orphans.remove(key);
  orphanLists.remove(key);
  keys.remove(context);
  contexts.remove(key);
}

void glContextRegistry::orphanTexture(quint64 key, unsigned int id) {
  if (isLive(key))
    orphans[key].push_back(id);
}

void glContextRegistry::orphanList(quint64 key, unsigned int id) {
  if (isLive(key))
    orphanLists[key].push_back(id);
}

void glContextRegistry::collect() {
  // With no current context the key is 0, which is never live and so never has orphans: nothing is
  // deleted.
  const quint64 key = currentKey();
  auto lists = orphanLists.find(key);
  if (lists != orphanLists.end()) {
    const std::vector<unsigned int> ids = std::move(lists.value());
    orphanLists.erase(lists);
    for (unsigned int id : ids)
      glDeleteLists(id, 1);
  }
  auto it = orphans.find(key);
  if (it == orphans.end())
    return;
  const std::vector<unsigned int> ids = std::move(it.value());
  orphans.erase(it);
  if (!ids.empty())
    glDeleteTextures(GLsizei(ids.size()), ids.data());
}

glTexture_t::glTexture_t(const QImage &image) {
  contextKey = glContextRegistry::instance().currentKey();
  if (!contextKey || image.isNull())
    return;
  // GL takes the first row as the bottom one, hence the vertical flip.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
  GLuint id = 0;
  glGenTextures(1, &id);
  name = id;
  glBindTexture(GL_TEXTURE_2D, id);
  // The default minifying filter needs mipmaps, and only level 0 is uploaded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               rgba.constBits());
  glBindTexture(GL_TEXTURE_2D, 0);
  ++texturesAlive;
}

glTexture_t::~glTexture_t() {
  if (!name)
    return;
  --texturesAlive;
  glContextRegistry &registry = glContextRegistry::instance();
  if (!registry.isLive(contextKey))
    return; // freed with its context
  if (registry.currentKey() == contextKey) {
    const GLuint id = name;
    glDeleteTextures(1, &id);
  } else {
    registry.orphanTexture(contextKey, name);
  }
}

void glTexture_t::bind() const {
  glBindTexture(GL_TEXTURE_2D, name);
}

int glTexture_t::liveCount() {
  return texturesAlive;
}

glPixelList_t::glPixelList_t(unsigned int list)
    : name(list), contextKey(glContextRegistry::instance().currentKey()) {
  if (name)
    ++pixelListsAlive;
}

glPixelList_t::~glPixelList_t() {
  if (!name)
    return;
  --pixelListsAlive;
  glContextRegistry &registry = glContextRegistry::instance();
  if (!registry.isLive(contextKey))
    return; // freed with its context
  if (registry.currentKey() == contextKey)
    glDeleteLists(name, 1);
  else
    registry.orphanList(contextKey, name);
}

int glPixelList_t::liveCount() {
  return pixelListsAlive;
}

#include "moc_glcontexts.cpp"
