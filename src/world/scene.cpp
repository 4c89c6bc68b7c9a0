#include "world/scene.h"

#include "document/document.h"
#include "entities/abssection.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "models/displaysettings.h"
#include "models/modelbaseclass.h"
#include "models/modelsectionshape.h"
#include "models/structuremodels.h"
#include "models/modelcombination.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"
#include "models/modelswaycase.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelsheetshells.h"
#include "world/glcontexts.h"
#include "world/renderdetermination.h"
#include "world/worldwidget.h"

#include <QOpenGLContext>
#include <QSet>
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <memory>

lineStipple_t lineStippleFor(const QList<double> &lengths, double sum, double pixelsPerMm) {
  lineStipple_t s;
  if (lengths.isEmpty() || !(sum > 0))
    return s;
  const double P = std::max(pixelsPerMm * sum, 1.0);
  s.factor = P < 16 ? 1 : int(std::nearbyint(P / 16.0));
  const int d = P >= 16 ? 16 : int(std::nearbyint(std::pow(2.0, std::ceil(std::log2(P)))));
  unsigned int bits = 0;
  double e = 0.0;
  for (int i = 0; i < lengths.size(); ++i) {
    const double l = lengths[i];
    if (i % 2 == 0) {
      const int from = int(std::nearbyint(e * d / sum));
      const int to = int(std::nearbyint(std::min((e + l) * d / sum, 16.0)));
      for (int b = std::max(from, 0); b < to && b < 16; ++b)
        bits |= 1u << b;
    }
    e += l;
  }
  if (d < 16) {
    const unsigned int period = bits & ((1u << d) - 1);
    unsigned int filled = period;
    for (int n = d; n < 16; n += d)
      filled = ((filled << d) & 0xFFFF) | period;
    bits = filled;
  }
  s.pattern = (unsigned short)(bits & 0xFFFF);
  return s;
}

displaySettings::sources_t worldSources(document *doc) {
  displaySettings::sources_t s;
  s.models[displaySettings::listGroups] = doc->groupModel;
  s.models[displaySettings::listLoadcases] = doc->loadcaseModel;
  s.models[displaySettings::listCombinations] = doc->combinationModel;
  s.models[displaySettings::listNaturalModes] = doc->naturalModeModel;
  s.models[displaySettings::listStyles] = doc->styleModel;
  s.notifier = doc;
  return s;
}

worldScene::worldScene(document *d, QObject *parent) : QObject(parent), doc(d) {
  connect(&glContextRegistry::instance(), &glContextRegistry::signal_contextGoing, this,
          [this](QOpenGLContext *, quint64 key) { contextGoing(key); });
}

worldScene::~worldScene() = default;

void worldScene::contextGoing(quint64 key) {
  for (auto it = lineStyles.begin(); it != lineStyles.end();)
    it = it.key().second == key ? lineStyles.erase(it) : std::next(it);
}

void worldScene::attach(worldWidget *view) {
  connect(view, &worldWidget::signal_worldContextSetup, this, &worldScene::slot_worldContextSetup);
  connect(view, &worldWidget::signal_worldGenerateRender, this,
          &worldScene::slot_worldGenerateRender);
  connect(view, &worldWidget::signal_worldRenderDetermine, this,
          &worldScene::slot_worldRenderDetermine);
  connect(view, &worldWidget::signal_worldRenderScene, this, &worldScene::slot_worldRenderScene);
  connect(view, &worldWidget::signal_worldRenderLabels, this, &worldScene::slot_worldRenderLabels);
  connect(view, &worldWidget::signal_worldRenderHighlights, this,
          &worldScene::slot_worldRenderHighlights);
  connect(view, &worldWidget::signal_worldPick, this, &worldScene::slot_worldPick);
  connect(view, &worldWidget::signal_worldPickRealtime, this, &worldScene::slot_worldPickRealtime);
  connect(view, &worldWidget::signal_worldComplexPicked, this,
          [this, view](nearestSnap_t &snap, std::vector<abstractEntity::identity_t> &ids) {
            pickingView = view;
            slot_worldComplexPicked(snap, ids);
            pickingView = nullptr;
          });
  connect(view, &worldWidget::signal_worldPicked, this, &worldScene::slot_worldPicked);
  // Clicks and drags go to whichever document the scene answers for now.
  connect(view, &worldWidget::signal_worldClicked, this, [this](const mouseClicked_t *click) {
    if (doc)
      doc->slot_worldClicked(click);
  });
  connect(view, &worldWidget::signal_worldDragAcceptReject, this, [this](QDragMoveEvent *e) {
    if (doc)
      doc->slot_worldDragAcceptReject(e);
  });
  connect(view, &worldWidget::signal_worldDragAndDrop, this, [this](QDropEvent *e) {
    if (doc)
      doc->slot_worldDragAndDrop(e);
  });
  connect(view, &worldWidget::signal_worldSelected, this, &worldScene::slot_worldSelected);
  connect(view, &worldWidget::signal_worldDeselected, this, &worldScene::slot_worldDeselected);
  connect(view, &worldWidget::signal_getGeometricalCentroid, this,
          &worldScene::slot_getGeometricalCentroid);
  if (doc) {
    connect(doc, &document::signal_selectionChanged, view, &worldWidget::slot_forceRegenerate);
    connect(doc, &document::signal_rerender, view, &worldWidget::slot_forceRegenerate);
    connect(doc, &document::signal_modelChanged, view, &worldWidget::slot_forceRegenerate);
  }
}

void worldScene::setDocument(document *d) {
  doc = d;
}

void worldScene::detach(worldWidget *view) {
  disconnect(view, nullptr, this, nullptr);
  if (doc)
    disconnect(doc, nullptr, view, nullptr);
}

void worldScene::slot_getGeometricalCentroid(const worldWidget *, vector3 *centre, double *radius) {
  *radius = 0.0;
  if (!doc || !doc->nodeModel || doc->nodeModel->count() == 0)
    return;
  const auto &nodes = doc->nodeModel->container.rows();
  vector3 low = nodes.front()->computedPosition, high = low;
  for (const objNode *n : nodes)
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], n->computedPosition[i]);
      high[i] = std::max(high[i], n->computedPosition[i]);
    }
  *centre = (low + high) * 0.5;
  *radius = (high - low).length() * 0.5;
}

// ---------------------------------------------------------------- lookups

abstractEntity *worldScene::entityOf(abstractEntity::identity_t identity) const {
  if (!doc || !identity)
    return nullptr;
  for (modelBaseclass_statics *model : doc->modelsOfType(int(identity >> 24)))
    if (abstractEntity *e = model->findByIdentity(identity))
      return e;
  return nullptr;
}

std::vector<abstractEntity *>
worldScene::entitiesOf(const std::vector<abstractEntity::identity_t> &ids, bool unique) const {
  std::vector<abstractEntity *> out;
  QSet<abstractEntity::identity_t> seen;
  for (abstractEntity::identity_t id : ids) {
    if (unique) {
      if (seen.contains(id))
        continue;
      seen.insert(id);
    }
    if (abstractEntity *e = entityOf(id))
      out.push_back(e);
  }
  return out;
}

QString worldScene::pickHint(const std::vector<abstractEntity *> &entities) {
  QStringList lines;
  for (const abstractEntity *e : entities)
    lines << e->pickLabel(0).toHtmlEscaped();
  return lines.join(QStringLiteral("<br>"));
}

unsigned int worldScene::lineStyleList(const absStyle *style) const {
  return lineStyles.value({style, glContextRegistry::instance().currentKey()}, 0);
}

// ---------------------------------------------------------------- set-up

void worldScene::slot_worldContextSetup(const worldWidget *view) {
  if (!doc || !doc->styleModel)
    return;
  const quint64 key = glContextRegistry::instance().currentKey();
  if (!key)
    return;
  const double pixelsPerMm = view->mmToPixels(1.0);
  for (absStyle *style : doc->styleModel->container.rows()) {
    unsigned int &list = lineStyles[{style, key}];
    if (!list)
      list = glGenLists(1);
    if (!list) {
      lineStyles.remove({style, key});
      continue;
    }
    glNewList(list, GL_COMPILE);
    setZoomedLineWidth(float(style->inkWidth * pixelsPerMm));
    if (!style->pattern.isEmpty()) {
      const lineStipple_t s = lineStippleFor(style->pattern, style->patternLength, pixelsPerMm);
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(s.factor, s.pattern);
    }
    glEndList();
  }
}

void worldScene::slot_worldGenerateRender(const worldWidget *view) {
  if (!doc || !doc->sectionShapeModel)
    return;
  for (absSectionShape *shape : doc->sectionShapeModel->container.rows())
    compileSectionShapeLists(shape, *view->settings());
}

void worldScene::slot_worldRenderDetermine(const worldWidget *view, renderDetail_t &detail) {
  if (doc)
    determineRender(*doc, *view->settings(), detail);
  else
    detail.clear();
}

// ---------------------------------------------------------------- scene

namespace {
template <typename T, typename K>
void drawBuckets(worldWidget *view, const std::vector<renderBucket_t> &buckets) {
  glState_t &gl = view->renderDetail.glState;
  gl.restore();
  for (const renderBucket_t &b : buckets)
    for (object *e : b.entities)
      static_cast<T *>(e)->drawScene(view, static_cast<const K *>(b.key));
  gl.end();
}
} // namespace

void worldScene::slot_worldRenderScene(worldWidget *view) {
  const displaySettings &ds = *view->settings();
  renderDetail_t &detail = view->renderDetail;
  glState_t &gl = detail.glState;
  if (ds.flag[displaySettings::nodes] || ds.flag[displaySettings::supports]) {
    // Nodes of partly shown groups are not drawn.
    gl.restore();
    for (const renderBucket_t &b : detail.nodesByGroup) {
      const auto *group = static_cast<const groupGroup *>(b.key);
      if (group && ds.groupState(group) != 2)
        continue;
      for (object *e : b.entities)
        static_cast<objNode *>(e)->drawScene(view, group);
    }
    gl.end();
  }
  if (ds.flag[displaySettings::members]) {
    gl.restore();
    for (const renderBucket_t &b : detail.membersByGroup) {
      if (b.entities.empty())
        continue;
      const auto *group = static_cast<const groupGroup *>(b.key);
      // A partly shown group draws its members stippled.
      const bool stippled = group && ds.groupState(group) == 1;
      if (stippled) {
        gl.end();
        glPushAttrib(GL_LINE_BIT | GL_POLYGON_STIPPLE_BIT | GL_ENABLE_BIT);
        glEnable(GL_LINE_STIPPLE);
        glEnable(GL_POLYGON_STIPPLE);
      }
      std::shared_ptr<glTexture_t> texture;
      if (group && group->textureValid && !group->textureImage.isNull() &&
          ds.flag[displaySettings::xsections] && ds.flag[displaySettings::textures]) {
        gl.end();
        texture = std::make_shared<glTexture_t>(group->textureImage);
        view->useTexture(texture);
        glEnable(GL_TEXTURE_2D);
        texture->bind();
        const GLint filter =
            ds.quality >= 3 && view->isMultisampleCapable() ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      }
      for (object *e : b.entities)
        static_cast<objMember *>(e)->drawScene(view, group);
      gl.end();
      if (texture) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
      }
      if (stippled)
        glPopAttrib();
    }
  }
  if (ds.flag[displaySettings::nodeloads])
    drawBuckets<objNodeLoad, groupLoadcase>(view, detail.nodeLoadsByCase);
  if (ds.flag[displaySettings::memberloads])
    drawBuckets<objDistLoad, groupLoadcase>(view, detail.distLoadsByCase);
  if (ds.flag[displaySettings::settlements])
    drawBuckets<objSettlement, groupLoadcase>(view, detail.settlementsByCase);
  if (ds.flag[displaySettings::thermals])
    drawBuckets<objThermal, groupLoadcase>(view, detail.thermalsByCase);
  if (ds.flag[displaySettings::lofs])
    drawBuckets<objLOF, groupLoadcase>(view, detail.lofsByCase);
}

void worldScene::slot_worldRenderLabels(worldWidget *view) {
  const displaySettings &ds = *view->settings();
  renderDetail_t &detail = view->renderDetail;
  detail.glState.end();
  if (ds.flag[displaySettings::labelLoads]) {
    if (ds.flag[displaySettings::nodeloads])
      for (objNodeLoad *l : detail.nodeLoads)
        l->drawLabels(view);
    if (ds.flag[displaySettings::memberloads])
      for (objDistLoad *l : detail.distLoads)
        l->drawLabels(view);
  }
}

void worldScene::slot_worldRenderHighlights(worldWidget *view) {
  if (!doc)
    return;
  // The selection is walked once; each entity draws itself only where the
  // view renders it.
  glState_t &gl = view->renderDetail.glState;
  gl.end();
  const displaySettings &ds = *view->settings();
  gl.setColourFrom(ds.selectionColour);
  for (abstractEntity *e : doc->selection.items)
    if (e && e->isWorldObject())
      static_cast<object *>(e)->draw(view);
}

// ---------------------------------------------------------------- picking

namespace {
template <typename T> void pickEach(worldWidget *view, const std::vector<T *> &list) {
  for (T *e : list) {
    glLoadName(e->identity);
    e->drawPickable(view);
  }
}
} // namespace

void worldScene::slot_worldPick(worldWidget *view) {
  const displaySettings &ds = *view->settings();
  const renderDetail_t &detail = view->renderDetail;
  glPushName(0);
  if (ds.flag[displaySettings::nodes])
    pickEach(view, detail.nodes);
  if (ds.flag[displaySettings::members])
    for (const renderBucket_t &b : detail.membersByGroup) {
      // Members of partly shown groups are drawn but not offered.
      if (b.key && ds.groupState(b.key) == 1)
        continue;
      pickEach(view, b.entities);
    }
  if (ds.flag[displaySettings::nodeloads])
    pickEach(view, detail.nodeLoads);
  if (ds.flag[displaySettings::memberloads])
    pickEach(view, detail.distLoads);
  if (ds.flag[displaySettings::settlements])
    pickEach(view, detail.settlements);
  if (ds.flag[displaySettings::thermals])
    pickEach(view, detail.thermals);
  if (ds.flag[displaySettings::lofs])
    pickEach(view, detail.lofs);
  glPopName();
}

void worldScene::slot_worldPickRealtime(worldWidget *) {
  // Planes and texts are the only view-dependent pickables; none here yet.
  glPushName(0);
  glPopName();
}

// ---------------------------------------------------------------- answers

void worldScene::slot_worldComplexPicked(nearestSnap_t &snap,
                                         std::vector<abstractEntity::identity_t> &identities) {
  if (!pickingView)
    return;
  // More than one entity under the cursor: the hint names them all.
  const std::vector<abstractEntity *> under = entitiesOf(identities, true);
  if (under.size() > 1)
    pickingView->slot_worldTooltip(pickHint(under));
  else if (abstractEntity *e = entityOf(snap.identity))
    pickingView->slot_worldTooltip(e->entityInfoHtml(0));
}

void worldScene::slot_worldPicked(nearestSnap_t snap) {
  if (doc)
    doc->slot_worldPicked(snap);
}

void worldScene::slot_worldSelected(std::vector<abstractEntity::identity_t> identities, bool) {
  if (doc)
    doc->selectList(entitiesOf(identities, true));
}

void worldScene::slot_worldDeselected(std::vector<abstractEntity::identity_t> identities, bool) {
  if (doc)
    doc->deselectList(entitiesOf(identities, true));
}
