// Fuzz target for the advanced generator's drawing text and its formulas.
// The bytes are read as a drawing (the reader solves every element as it is
// read) and written again; reading what was written must give the same
// text, so that nothing the reader keeps can break the fields. The bytes
// are also evaluated as a formula over the drawing's variables. Last, the
// inked area is meshed as Generate meshes it, whatever its size: every
// element handed on must be a triangle or quadrilateral of finite corners.

#include "fuzzsupport.h"

#include "sections/advancedgeneratorscene.h"

#include <QGraphicsPathItem>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// Two scenes for the whole run: loading a drawing clears the scene first.
advancedGeneratorScene *first = nullptr;
advancedGeneratorScene *second = nullptr;

[[noreturn]] void fail(const char *what, const QString &a, const QString &b) {
  fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, qPrintable(a.left(4000)),
          qPrintable(b.left(4000)));
  abort();
}

// The bound that keeps the target fast: the mesh follows the finest detail
// of the boundary over the whole area, so a sliver (an area far longer than
// it is wide) is meshed finely however large it is drawn, and a drawing of
// many boundaries takes long to tessellate. The size of the drawing is not
// bounded: that is what Generate must cope with.
bool meshable(const advancedGeneratorScene &scene) {
  QRectF box;
  int inked = 0;
  for (const advancedGeneratorScene::element_t &e : scene.elementList())
    if (e.type == 3 && e.item) {
      box |= e.item->path().boundingRect();
      ++inked;
    }
  const double larger = std::max(box.width(), box.height());
  const double smaller = std::min(box.width(), box.height());
  return inked > 0 && inked <= 8 && std::isfinite(larger) && smaller * 64 >= larger;
}

void checkMesh(const QList<QPolygonF> &mesh) {
  for (const QPolygonF &p : mesh) {
    if (p.size() != 3 && p.size() != 4)
      fail("an element of the mesh is neither a triangle nor a quadrilateral", QString(),
           QString());
    for (const QPointF &q : p)
      if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
        fail("an element of the mesh has a corner that is not finite", QString(), QString());
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  ormofuzz::startApplication(argc, argv);
  first = new advancedGeneratorScene(nullptr);
  second = new advancedGeneratorScene(nullptr);
  QObject::connect(first, &advancedGeneratorScene::signal_generate, checkMesh);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
  first->reload(text);
  const QString written = first->stateText();
  for (const QString &name : first->formulas().keys())
    if (advancedGeneratorScene::breaksFields(name) ||
        advancedGeneratorScene::breaksFields(first->formulas().value(name)))
      fail("the reader kept a name or formula that breaks the fields", name,
           first->formulas().value(name));
  second->reload(written);
  const QString again = second->stateText();
  if (again != written)
    fail("a drawing read back writes differently", written, again);
  // The variables read back evaluate the same, and so does the input as a
  // formula over them (anything unreadable is a NaN).
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (auto it = first->values().cbegin(); it != first->values().cend(); ++it)
    if (!same(it.value().value, second->values().value(it.key()).value))
      fail("a variable read back evaluates differently", it.key(), written);
  if (!same(first->evaluate(text), second->evaluate(text)))
    fail("a formula evaluates differently over the variables read back", text, written);
  if (meshable(*first))
    first->slot_prepareForGenerator();
  ormofuzz::settleEvents();
  return 0;
}
