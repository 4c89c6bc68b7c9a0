/*
 * Answers the drawing and picking signals of world views for one document. A view asks first for
 * its render detail, the sorted buckets and flat lists of what is placed, and the passes for
 * scene, modes, labels, highlights and realtime then draw from it through the view's shared GL
 * state cache. Picking offers the same lists under their identities; narrowed picks go through a
 * per-view cache of window rectangles, so that just the entities near the picked region are drawn.
 * The identities that come back are resolved to entities and passed to the document or shown as a
 * hint.
 */
#include "world/scene.h"

#include "document/document.h"
#include "entities/abssection.h"
#include "entities/abssectype.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/entitytype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/objcircle.h"
#include "entities/objdimension.h"
#include "entities/objdistload.h"
#include "entities/objink.h"
#include "entities/objline.h"
#include "entities/objplane.h"
#include "entities/objpoint.h"
#include "entities/objresults.h"
#include "entities/objtext.h"
#include "entities/resultrows.h"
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
#include "world/glprimitives.h"
#include "world/renderdetermination.h"
#include "world/worldwidget.h"

#include <QOpenGLContext>
#include <QSet>
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <memory>

// Turns a dash pattern in millimetres into the 16-bit mask and repeat factor of glLineStipple.
// Even entries of `lengths` are dashes, odd ones gaps, and `sum` is the length of one period. With
// lengths 6 and 2, sum 8 and 4 pixels per mm the period is 32 pixels, so the factor is 2, and the
// dash fills bits 0 to 11: 0x0FFF. An empty pattern or a sum that is not positive returns the
// default stipple.
lineStipple_t lineStippleFor(const QList<double> &lengths, double sum, double pixelsPerMm) {
  lineStipple_t s;
  if (lengths.isEmpty() || !(sum > 0))
    return s;
  // The period in pixels, held at 1 or more so that the logarithm below does not go negative and
  // at least one bit stands for the period.
  const double P = std::max(pixelsPerMm * sum, 1.0);
  s.factor = P < 16 ? 1 : int(std::nearbyint(P / 16.0));
  // Bits given to one period. A period under 16 pixels is rounded up to a power of two, because
  // only such a length repeats evenly within 16 bits: 5 pixels take 8 bits, 9 pixels take all 16.
  const int d = P >= 16 ? 16 : int(std::nearbyint(std::pow(2.0, std::ceil(std::log2(P)))));
  unsigned int bits = 0;
  double e = 0.0;
  for (int i = 0; i < lengths.size(); ++i) {
    const double l = lengths[i];
    if (i % 2 == 0) {
      // Both ends are rounded from the running length rather than from the dash alone, so rounding
      // errors do not add up along the pattern.
      const int from = int(std::nearbyint(e * d / sum));
      const int to = int(std::nearbyint(std::min((e + l) * d / sum, 16.0)));
      for (int b = std::max(from, 0); b < to && b < 16; ++b)
        bits |= 1u << b;
    }
    e += l;
  }
  // Repeats a short period over the whole mask. Lengths 3 and 1 at one pixel per mm give 4 bits,
  // 0111, which become 0x77, 0x777 and at last 0x7777.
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

// Any one of these switches brings in the member-force objects. Drawing and both ways of picking
// ask this one function, so that what is offered to a pick follows what is drawn.
bool showsMemberForces(const displaySettings &ds) {
  using d = displaySettings;
  return ds.flag[d::deflections] || ds.flag[d::axials] || ds.flag[d::shears] ||
         ds.flag[d::torsions] || ds.flag[d::moments] || ds.flag[d::stresses];
}

// The document must not be null: its models are read at once. The document is also the notifier of
// the lists.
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
          [this](QOpenGLContext *context, quint64 key) {
            // The section shapes know their lists by the context's address: a
            // context made later at that address would call the numbers of
            // this one's lists, which there name other lists or none.
            if (doc && doc->sectionShapeModel)
              doc->sectionShapeModel->slot_contextDestroyed(context);
            contextGoing(key);
          });
}

worldScene::~worldScene() = default;

// Forgets the line style lists of a context that is going. Their numbers mean nothing in another
// context, so entries are matched by the context key, the second half of the map key. No GL call
// is made here.
void worldScene::contextGoing(quint64 key) {
  for (auto it = lineStyles.begin(); it != lineStyles.end();)
    it = it.key().second == key ? lineStyles.erase(it) : std::next(it);
}

// Connects a view both ways. The view's requests come to this scene whatever document it holds,
// while the document's change signals are connected straight to the view, for the document held at
// this moment. As setDocument only swaps the pointer, those last connections are made nowhere
// else.
void worldScene::attach(worldWidget *view) {
  connect(view, &worldWidget::signal_worldContextSetup, this, &worldScene::slot_worldContextSetup);
  connect(view, &worldWidget::signal_worldGenerateRender, this,
          &worldScene::slot_worldGenerateRender);
  connect(view, &worldWidget::signal_worldRenderDetermine, this,
          &worldScene::slot_worldRenderDetermine);
  connect(view, &worldWidget::signal_worldRenderScene, this, &worldScene::slot_worldRenderScene);
  connect(view, &worldWidget::signal_worldRenderModes, this, &worldScene::slot_worldRenderModes);
  connect(view, &worldWidget::signal_worldRenderLabels, this, &worldScene::slot_worldRenderLabels);
  connect(view, &worldWidget::signal_worldRenderHighlights, this,
          &worldScene::slot_worldRenderHighlights);
  connect(view, &worldWidget::signal_worldRenderRealtime, this,
          &worldScene::slot_worldRenderRealtime);
  connect(view, &worldWidget::signal_worldRenderOverlay, this,
          &worldScene::slot_worldRenderOverlay);
  connect(view, &worldWidget::signal_worldPick, this, &worldScene::slot_worldPick);
  connect(view, &worldWidget::signal_worldPickRealtime, this, &worldScene::slot_worldPickRealtime);
  connect(view, &worldWidget::signal_worldComplexPicked, this,
          [this, view](nearestSnap_t &snap, std::vector<abstractEntity::identity_t> &ids) {
            // The signal carries no view, yet the answer is a tooltip on the view that picked. The
            // pointer is set just for the length of this call, so the slot does nothing when it is
            // reached by another way.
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
  // The cache is keyed by the view's address. Dropping it with the view keeps a later view at the
  // same address from finding the rectangles of this one.
  connect(view, &QObject::destroyed, this, [this, view] { pickCaches.erase(view); });
  // Changes of selection, model or analysis rebuild all of the view's lists; a change that touches
  // only highlights or the realtime part takes the cheaper slots.
  if (doc) {
    connect(doc, &document::signal_selectionChanged, view, &worldWidget::slot_forceRegenerate);
    connect(doc, &document::signal_rerender, view, &worldWidget::slot_forceRegenerate);
    connect(doc, &document::signal_modelChanged, view, &worldWidget::slot_forceRegenerate);
    connect(doc, &document::signal_redrawViewHighlights, view,
            &worldWidget::slot_regenerateHighlights);
    connect(doc, &document::signal_redrawRealTime, view, &worldWidget::slot_updateGL);
    connect(doc, &document::signal_analysisCleared, view, &worldWidget::slot_forceRegenerate);
    // The hint label's links open the calculator (the main window makes the
    // same connection).
    connect(view, &worldWidget::signal_mobileLinkActivated, doc,
            &document::slot_mobileLinkActivated, Qt::UniqueConnection);
  }
}

void worldScene::setDocument(document *d) {
  doc = d;
}

// Undoes attach in both directions. The cache has to be dropped here by hand, since the disconnect
// also removes the handler that would drop it when the view is destroyed.
void worldScene::detach(worldWidget *view) {
  pickCaches.erase(view);
  disconnect(view, nullptr, this, nullptr);
  if (doc)
    disconnect(doc, nullptr, view, nullptr);
}

// Gives the centre and half diagonal of the box around all nodes, not the mean of their positions.
// Nodes at (0, 0, 0) and (6, 8, 0) give centre (3, 4, 0) and radius 5. Without nodes the radius is
// 0 and the centre is left as the caller set it, so the caller has to look at the radius first.
void worldScene::slot_getGeometricalCentroid(const worldWidget *, vector3 *centre, double *radius) {
  *radius = 0.0;
  if (!doc || !doc->nodeModel || doc->nodeModel->count() == 0)
    return;
  const auto &nodes = doc->nodeModel->container.rows();
  vector3 low = nodes.front()->computedPosition(), high = low;
  for (const objNode *n : nodes)
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], n->computedPosition()[i]);
      high[i] = std::max(high[i], n->computedPosition()[i]);
    }
  *centre = (low + high) * 0.5;
  *radius = (high - low).length() * 0.5;
}

// ---------------------------------------------------------------- lookups

abstractEntity *worldScene::entityOf(abstractEntity::identity_t identity) const {
  // The bits of an identity from 24 up hold the type code, which picks the models to ask:
  // 0x05000012 is looked up in the models of type 5. Several models can serve one type, and the
  // first that knows the identity answers. Identity 0 means none.
  if (!doc || !identity)
    return nullptr;
  for (modelBaseclass_statics *model : doc->modelsOfType(int(identity >> 24)))
    if (abstractEntity *e = model->findByIdentity(identity))
      return e;
  return nullptr;
}

std::vector<abstractEntity *>
worldScene::entitiesOf(const std::vector<abstractEntity::identity_t> &ids, bool unique) const {
  // Keeps the order of the identities and drops those that no longer resolve, so the result can be
  // shorter than the input. With `unique` a repeated identity counts once, at its first place;
  // repeats are normal, as a member can be hit under two part names.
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
  // The lines are joined into HTML, so the labels are escaped; a "<" in a label would otherwise be
  // taken for markup.
  for (const abstractEntity *e : entities)
    lines << e->pickLabel(0).toHtmlEscaped();
  return lines.join(QStringLiteral("<br>"));
}

unsigned int worldScene::lineStyleList(const absStyle *style) const {
  // Must run with the target context current, as the list number is that context's own. A style
  // without a list there, and the null style of the bucket for "none", give 0, which callers take
  // as nothing to call.
  return lineStyles.value({style, glContextRegistry::instance().currentKey()}, 0);
}

// ---------------------------------------------------------------- set-up

void worldScene::slot_worldContextSetup(const worldWidget *view) {
  // Compiles one display list per style that sets the width and dashes of its lines. A second run
  // in the same context keeps the list numbers and replaces the contents, so a recorded glCallList
  // of such a number picks up the new look.
  if (!doc || !doc->styleModel)
    return;
  const quint64 key = glContextRegistry::instance().currentKey();
  if (!key)
    return;
  const double pixelsPerMm = view->mmToPixels(1.0);
  for (absStyle *style : doc->styleModel->container.rows()) {
    unsigned int &list = lineStyles[{style, key}];
    // The map access above has just put in 0 for a new pair, so 0 here means that no list was made
    // yet in this context. If glGenLists fails too, the entry is taken out again and the style
    // goes without a list.
    if (!list)
      list = glGenLists(1);
    if (!list) {
      lineStyles.remove({style, key});
      continue;
    }
    glNewList(list, GL_COMPILE);
    // A width on the paper, which the pixel zoom must not widen again.
    const float width = float(style->inkWidth * pixelsPerMm);
    // glLineWidth refuses widths of zero or less, so a style without a usable width falls back to
    // 1.
    glLineWidth(width > 0.0f ? width : 1.0f);
    if (!style->pattern.isEmpty()) {
      const lineStipple_t s = lineStippleFor(style->pattern, style->patternLength, pixelsPerMm);
      // Stippling is switched on for patterned styles but not switched off for the others. Whoever
      // calls the list therefore has to save and restore the line attributes around it.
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

void worldScene::collectVisibleEntities(ptrarray<abstractEntity> &out,
                                        const worldWidget *view) const {
  // Reads the render detail as the last determination left it, so the answer is what the view last
  // compiled for. Without a document, view or settings `out` stays untouched.
  if (doc && view && view->settings())
    ::collectVisibleEntities(*doc, *view->settings(), view->renderDetail, out);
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
  // T must be the true type of every entity in the buckets and K that of their keys: both casts
  // are unchecked. The buckets come ordered from opaque to translucent, and that order must be
  // kept for blending.
  glState_t &gl = view->renderDetail.glState;
  gl.restore();
  for (const renderBucket_t &b : buckets)
    for (object *e : b.entities)
      static_cast<T *>(e)->drawScene(view, static_cast<const K *>(b.key));
  gl.end();
}
} // namespace

// Draws the kinds one after the other, each between gl.restore() and gl.end(). The end has to come
// before any attribute call, since GL takes no state changes or attribute pops between glBegin and
// glEnd.
void worldScene::slot_worldRenderScene(worldWidget *view) {
  const displaySettings &ds = *view->settings();
  renderDetail_t &detail = view->renderDetail;
  glState_t &gl = detail.glState;
  if (ds.flag[displaySettings::constructions]) {
    // Construction geometry is drawn stippled and leaves no depth behind.
    gl.restore();
    // These three groups cover the depth mask and both stipple switches, so the pop below puts
    // back everything that is changed here outside the state cache.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_LINE_BIT);
    glDepthMask(GL_FALSE);
    glEnable(GL_LINE_STIPPLE);
    glEnable(GL_POLYGON_STIPPLE);
    for (const renderBucket_t &b : detail.constructionsByStyle)
      for (object *e : b.entities)
        static_cast<objectParametric *>(e)->drawConstruction(view);
    gl.end();
    glPopAttrib();
  }
  if (ds.flag[displaySettings::ink])
    for (const renderBucket_t &b : detail.inksByStyle) {
      // An empty bucket is skipped before anything is pushed. Each other bucket gets its own push
      // and pop, because a line style list sets width and dashes directly: without the pop, a
      // solid style that follows a dashed one would be drawn dashed.
      if (b.entities.empty())
        continue;
      gl.restore();
      glPushAttrib(GL_LINE_BIT);
      // Width and dashes of the style's line style.
      if (const unsigned int list = lineStyleList(static_cast<const absStyle *>(b.key)))
        glCallList(list);
      for (object *e : b.entities)
        static_cast<objectParametric *>(e)->drawConstruction(view);
      gl.end();
      glPopAttrib();
    }
  if (ds.flag[displaySettings::dimensions]) {
    gl.restore();
    for (const renderBucket_t &b : detail.dimensionsByStyle)
      for (object *e : b.entities)
        static_cast<objectParametric *>(e)->drawConstruction(view);
    gl.end();
  }
  if (ds.flag[displaySettings::nodes] || ds.flag[displaySettings::supports]) {
    // Nodes of partly shown groups are not drawn.
    gl.restore();
    for (const renderBucket_t &b : detail.nodesByGroup) {
      const auto *group = static_cast<const groupGroup *>(b.key);
      // State 2 is a group shown fully, 1 a group shown partly. Nodes in no group come under the
      // null key and are drawn whenever the pass runs.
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
        // Closes what the cache may have left open before the attributes are pushed. The enable
        // bits are saved as well, so the stipple switches come back with the pop after the bucket.
        gl.end();
        glPushAttrib(GL_LINE_BIT | GL_POLYGON_STIPPLE_BIT | GL_ENABLE_BIT);
        glEnable(GL_LINE_STIPPLE);
        glEnable(GL_POLYGON_STIPPLE);
      }
      std::shared_ptr<glTexture_t> texture;
      // A texture needs a real group with a valid image, and both the section and the texture
      // switch, as it is laid on extruded sections. Members in no group are thus drawn plain.
      if (group && group->textureValid && !group->textureImage.isNull() &&
          ds.flag[displaySettings::xsections] && ds.flag[displaySettings::textures]) {
        gl.end();
        texture = std::make_shared<glTexture_t>(group->textureImage);
        // The local pointer ends with this bucket, while a compiled list binds the texture by its
        // number at every replay. The view is therefore handed a shared pointer to it.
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
      // Texture state is undone by hand, since attributes are pushed only for stippled groups.
      // Otherwise the next group and the loads after it would be drawn with this image.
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
  // Results come last in the scene pass. Mode shapes are not among them: they have a pass of their
  // own because they move.
  renderResults(view);
}

bool worldScene::showsResults() const {
  return doc && doc->resultsExist;
}

void worldScene::renderResults(worldWidget *view) {
  if (!showsResults())
    return;
  const displaySettings &ds = *view->settings();
  glState_t &gl = view->renderDetail.glState;
  using d = displaySettings;
  // Worked out once, as the switches do not change from one combination to the next.
  const bool diagrams = showsMemberForces(ds);
  if (doc->combinationModel)
    for (groupCombination *c : doc->combinationModel->container.rows()) {
      if (!ds.isCombinationShown(c))
        continue;
      if (ds.flag[d::displacements]) {
        // Each kind of result starts from a restored state, so the unlit drawing and the point
        // size set for displacements do not carry over to reactions and diagrams.
        gl.restore();
        gl.setLighting(false);
        gl.setPointSize(5);
        for (objDisplacement *o : c->displacementObjects)
          o->drawScene(view, c);
        gl.end();
      }
      if (ds.flag[d::reactions]) {
        gl.restore();
        for (objReaction *o : c->reactionObjects)
          o->drawScene(view, c);
        gl.end();
      }
      if (diagrams) {
        gl.restore();
        for (objFEM *o : c->memberForceObjects)
          o->drawScene(view, c);
        gl.end();
      }
    }
}

void worldScene::slot_worldRenderModes(worldWidget *view) {
  // This test also covers a null document, on which everything below relies, highlightsAnimate
  // included.
  if (!showsResults())
    return;
  const displaySettings &ds = *view->settings();
  glState_t &gl = view->renderDetail.glState;
  if (ds.flag[displaySettings::naturalmodes] && doc->naturalModeModel)
    for (groupNaturalMode *mode : doc->naturalModeModel->container.rows()) {
      if (!ds.isNaturalModeShown(mode))
        continue;
      gl.restore();
      for (objOscillation *o : mode->oscillationObjects)
        o->drawScene(view, mode);
      gl.end();
      gl.restore();
      for (objFlexure *o : mode->flexureObjects)
        o->drawScene(view, mode);
      gl.end();
    }
  // The highlight list holds a moving shape at the phase it was compiled in. While a highlighted
  // entity moves, the list has to be rebuilt with each modes pass, or the highlight would stand
  // still beside the shape.
  if (highlightsAnimate())
    view->regenerateHighlights = true;
}

// Tells whether anything the highlight pass draws is part of a mode shape. A natural mode counts
// too, since highlighting it as a viewed entity draws its dependants. The document must be set.
// The second half of a pick counts only while the pick itself is live, just as it is drawn.
bool worldScene::highlightsAnimate() const {
  auto moves = [](const abstractEntity *e) {
    if (!e)
      return false;
    const int type = e->typeCode();
    return type == entityType::typeOscillationObject || type == entityType::typeFlexureObject ||
           type == entityType::typeNaturalMode;
  };
  const abstractEntity *picked = doc->livePick();
  if (moves(picked) || (picked && moves(doc->currentPick.second)))
    return true;
  for (const ptrarray<abstractEntity> *set : {&doc->selection, &doc->viewedEntities})
    for (const abstractEntity *e : set->items)
      if (moves(e))
        return true;
  return false;
}

namespace {
// Buckets whose key is none or a group shown fully.
template <typename F>
void forFullyShown(const displaySettings &ds, const std::vector<renderBucket_t> &buckets, F f) {
  // Meant for the node and member buckets alone: the key is asked for its group state and cast to
  // a group. Entities without a group have a null key and pass.
  for (const renderBucket_t &b : buckets) {
    if (b.key && ds.groupState(b.key) != 2)
      continue;
    for (object *e : b.entities)
      f(e, static_cast<const groupGroup *>(b.key));
  }
}

template <typename F> void forAll(const std::vector<renderBucket_t> &buckets, F f) {
  for (const renderBucket_t &b : buckets)
    for (object *e : b.entities)
      f(e);
}

// A world object draws itself; anything else (a group, a case, a DOF ...)
// draws the world objects that refer to it.
void drawOrDependants(abstractEntity *e, worldWidget *view) {
  // Goes one level deep: dependants that are not world objects are passed over, and their own
  // dependants are not searched. An entity without a link draws nothing.
  if (e->isWorldObject()) {
    static_cast<object *>(e)->draw(view);
    return;
  }
  if (!e->link)
    return;
  e->link->dependants.forEach([view](abstractEntity *d) {
    if (d->isWorldObject())
      static_cast<object *>(d)->draw(view);
  });
}
} // namespace

void worldScene::slot_worldRenderLabels(worldWidget *view) {
  // Labels follow the entities they belong to: each needs both its label switch and the switch of
  // its kind. Load labels and reaction labels share one label switch. Node and member labels are
  // left out for partly shown groups, while every placed node load and distributed load is
  // labelled.
  const displaySettings &ds = *view->settings();
  renderDetail_t &detail = view->renderDetail;
  glState_t &gl = detail.glState;
  using d = displaySettings;
  auto labels = [view](object *e, const groupGroup *) { e->drawLabels(view); };
  if (ds.flag[d::labelNodes] && ds.flag[d::nodes]) {
    gl.restore();
    forFullyShown(ds, detail.nodesByGroup, labels);
    gl.end();
  }
  if (ds.flag[d::labelMembers] && ds.flag[d::members]) {
    gl.restore();
    forFullyShown(ds, detail.membersByGroup, labels);
    gl.end();
  }
  if (ds.flag[d::labelLoads]) {
    if (ds.flag[d::nodeloads]) {
      gl.restore();
      forAll(detail.nodeLoadsByCase, [view](object *e) { e->drawLabels(view); });
      gl.end();
    }
    if (ds.flag[d::memberloads]) {
      gl.restore();
      forAll(detail.distLoadsByCase, [view](object *e) { e->drawLabels(view); });
      gl.end();
    }
  }
  if (showsResults() && ds.flag[d::labelLoads] && ds.flag[d::reactions] && doc->combinationModel)
    for (groupCombination *c : doc->combinationModel->container.rows()) {
      if (!ds.isCombinationShown(c))
        continue;
      gl.restore();
      for (objReaction *o : c->reactionObjects)
        o->drawLabels(view);
      gl.end();
    }
}

// Builds the highlights in four layers, each in its own colour: the selection, the masters'
// outline, the viewed entities, and the live pick with its second entity. Each layer starts from a
// restored state and is skipped when it has nothing to draw.
void worldScene::slot_worldRenderHighlights(worldWidget *view) {
  if (!doc)
    return;
  glState_t &gl = view->renderDetail.glState;
  const displaySettings &ds = *view->settings();
  gl.restore();
  if (!doc->selection.isEmpty()) {
    gl.setColourFrom(ds.selectionColour);
    // The heads of selected node loads are made for the paint's view
    // beside the list, whole, as the list drew them: a hundred thousand
    // cones compiled into it cost seconds at every change of selection.
    renderDetail_t &detail = view->renderDetail;
    const glColour_t &c = ds.selectionColour;
    const float rgba[4] = {c.red, c.green, c.blue, c.alpha};
    detail.selectedHeads.setStyle(ds.circleSegments(), gl.lineWidth);
    detail.selectedHeads.setFlat(true);
    detail.selectedHeads.setColour(rgba);
    // Diverts the heads of node loads into the batch while the selection is drawn. The style and
    // colour above must be set before the first load adds its head.
    detail.headsInto = detail.wholeSelectedHeads ? nullptr : &detail.selectedHeads;
    for (abstractEntity *e : doc->selection)
      if (e && e->isWorldObject())
        static_cast<object *>(e)->draw(view);
    // Ends the diversion before the other layers. A load that is also a master, viewed or picked
    // draws its head into the list there; left diverted, that head would take on the selection's
    // colour.
    detail.headsInto = nullptr;
    gl.end();
  }
  // Masters add a black stippled outline.
  const std::vector<abstractEntity *> &masters = view->renderDetail.masters;
  if (!masters.empty()) {
    gl.restore();
    glPushAttrib(GL_LINE_BIT | GL_POLYGON_BIT);
    glEnable(GL_LINE_STIPPLE);
    glEnable(GL_POLYGON_STIPPLE);
    gl.setPointSize(11);
    gl.setLineWidth(5);
    gl.setColour(0.0f, 0.0f, 0.0f, 1.0f);
    for (abstractEntity *e : masters)
      if (e && e->isWorldObject())
        static_cast<object *>(e)->draw(view);
    // The open primitive must be closed before the pop, as glPopAttrib is not allowed inside one.
    gl.end();
    glPopAttrib();
    // The attributes came back from the stack, not through the cache.
    setZoomedLineWidth(gl.lineWidth);
  }
  if (!doc->viewedEntities.isEmpty()) {
    gl.restore();
    gl.setColourFrom(ds.viewedColour);
    for (abstractEntity *e : doc->viewedEntities)
      if (e)
        drawOrDependants(e, view);
    gl.end();
  }
  if (abstractEntity *picked = doc->livePick()) {
    gl.restore();
    gl.setColourFrom(ds.pointerColour);
    // Only the picked part of the first entity is drawn, as recorded in the pick; the second
    // entity is drawn whole. Either is passed over when it is not a world object, without
    // affecting the other.
    if (picked->isWorldObject())
      static_cast<object *>(picked)->drawPicked(view, doc->currentPick.part);
    if (abstractEntity *second = doc->currentPick.second)
      if (second->isWorldObject())
        static_cast<object *>(second)->draw(view);
    gl.end();
  }
}

// Draws what depends on how the view stands at this paint and so cannot be kept in a list.
// Dimensions appear both here and in the scene pass, each time with a different part of their
// drawing.
void worldScene::slot_worldRenderRealtime(worldWidget *view) {
  const displaySettings &ds = *view->settings();
  renderDetail_t &detail = view->renderDetail;
  glState_t &gl = detail.glState;
  using d = displaySettings;
  if (ds.flag[d::planes]) {
    gl.restore();
    // Switched directly, not through the state cache, so it has to be switched off by hand below,
    // after gl.end() has closed the planes.
    glEnable(GL_POLYGON_STIPPLE);
    forAll(detail.planesByStyle,
           [view](object *e) { static_cast<objPlane *>(e)->drawRealtime(view); });
    gl.end();
    glDisable(GL_POLYGON_STIPPLE);
  }
  if (ds.flag[d::dimensions]) {
    gl.restore();
    forAll(detail.dimensionsByStyle,
           [view](object *e) { static_cast<objDimension *>(e)->drawRealtime(view); });
    gl.end();
  }
  if (ds.flag[d::text]) {
    gl.restore();
    forAll(detail.textsByStyle,
           [view](object *e) { static_cast<objText *>(e)->drawRealtime(view); });
    gl.end();
  }
  if (ds.flag[d::supports]) {
    gl.restore();
    forFullyShown(ds, detail.nodesByGroup, [view](object *e, const groupGroup *) {
      view->drawSupportPicture(static_cast<objNode *>(e));
    });
    gl.end();
  }
  if (ds.flag[d::members] && (ds.flag[d::memberaxes] || ds.flag[d::releases])) {
    gl.restore();
    forFullyShown(ds, detail.membersByGroup, [view](object *e, const groupGroup *g) {
      static_cast<objMember *>(e)->drawRealtime(view, g);
    });
    gl.end();
  }
  if (doc && !doc->locatedEntities.isEmpty())
    drawLocateLines(view);
}

// The caller makes sure that there is a document with located entities.
void worldScene::drawLocateLines(worldWidget *view) {
  glState_t &gl = view->renderDetail.glState;
  gl.restore();
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_DEPTH_TEST);
  double range[2] = {0.0, 1.0};
  // The middle of the depth range in force serves as window depth, so with a range of 0 to 1 the
  // point is unprojected at depth 0.5. This sets the start of the lines in the middle of the
  // fitted area, between the near and far planes.
  glGetDoublev(GL_DEPTH_RANGE, range);
  const QPoint m = view->margins();
  const QSize s = view->fittedSize();
  const vector3 centre = view->unprojectFromWindow(
      vector3(m.x() + 0.5 * s.width(), m.y() + 0.5 * s.height(), (range[0] + range[1]) * 0.5));
  gl.setPointSize(11);
  gl.setLighting(false);
  // A light line with a dark core from the centre of the view to every
  // located entity, drawn through everything.
  for (int pass = 0; pass < 2; ++pass) {
    // With the depth test off, the later pass lies on top. The dark line of width 3 covers the
    // middle of the light one of width 5 and leaves a light edge of 1 on each side, visible on any
    // background.
    gl.setLineWidth(pass == 0 ? 5 : 3);
    if (pass == 0)
      gl.setColour(1.0f, 1.0f, 1.0f, 1.0f);
    else
      gl.setColour(0.25f, 0.25f, 0.25f, 1.0f);
    gl.end();
    for (abstractEntity *e : doc->locatedEntities) {
      if (!e)
        continue;
      if (e->isWorldObject()) {
        drawSegmentToPoint(centre, static_cast<object *>(e)->position());
        continue;
      }
      // A group or case has no position of its own, so lines go to the world objects that depend
      // on it, one level deep.
      if (e->link)
        e->link->dependants.forEach([&centre](abstractEntity *d) {
          if (d->isWorldObject())
            drawSegmentToPoint(centre, static_cast<object *>(d)->position());
        });
    }
  }
  gl.setPointSize(5);
  gl.setColour(1.0f, 1.0f, 1.0f, 1.0f);
  gl.begin(GL_POINTS);
  glVertex3d(centre.x(), centre.y(), centre.z());
  gl.end();
  glPopAttrib();
}

// The link targets are keys that the document receives when a link is activated, so they must stay
// in step with what it handles there. Values have three decimals: 1.23456 shows as 1.235. Types
// other than node and member give an empty text, which shows no label.
QString worldScene::masterHint(const abstractEntity *master) {
  static const QString head =
      QStringLiteral("<html><style>a { color: black; text-decoration:none; }</style><body>");
  auto number = [](double v) { return QStringLiteral("%1").arg(v, 0, 'f', 3); };
  if (!master)
    return QString();
  if (master->typeCode() == entityType::typeNode) {
    const vector3 &p = static_cast<const objNode *>(master)->computedPosition();
    return head + QStringLiteral("<a href=\"nodex\"> %1 </a>&nbsp;<a href=\"nodey\"> %2 </a>&nbsp;"
                                 "<a href=\"nodez\"> %3 </a>&nbsp;m</body></html>")
                      .arg(number(p.x()), number(p.y()), number(p.z()));
  }
  if (master->typeCode() == entityType::typeMember)
    return head + QStringLiteral("<a href=\"memberLength\"> %1 </a>&nbsp;m</body></html>")
                      .arg(number(static_cast<const objMember *>(master)->length));
  return QString();
}

void worldScene::slot_worldRenderOverlay(worldWidget *view) {
  view->renderDetail.glState.restore();
  const std::vector<abstractEntity *> &masters = view->renderDetail.masters;
  if (masters.empty())
    return;
  // The front master is the newest selected entity, as masters are gathered from the end of the
  // selection.
  const QString text = masterHint(masters.front());
  if (!text.isEmpty())
    view->showHintLabel(text, QPoint(view->width() / 2, 16));
}

// ---------------------------------------------------------------- picking

namespace {
template <typename T> void pickEach(worldWidget *view, const std::vector<T *> &list) {
  for (T *e : list) {
    // Replaces the name on top of the stack, so the caller must have pushed one: on an empty name
    // stack GL reports an error and the hits would carry no identity.
    glLoadName(e->identity);
    e->drawPickable(view);
  }
}

// Grows a box to hold a point.
struct box_t {
  vector3 low, high;
  bool empty = true;
  // The first point sets both corners. Until then they hold no meaningful values, and `empty` has
  // to be asked before they are read.
  void add(const vector3 &p) {
    if (empty) {
      low = high = p;
      empty = false;
      return;
    }
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  // Widens by the same amount on all sides everything added so far, but not points added later.
  // Parts with margins of their own therefore need a box each, merged by their corners, as for
  // inks. Widening an empty box leaves it empty.
  void widen(double by) {
    const vector3 d(by, by, by);
    low = low - d;
    high = high + d;
  }
};

// The greatest size among the six components, whatever their sign. Callers widen a box by it in
// all directions, which spares them from working out which way each glyph points.
double largestGlyph(const vector3 &a, const vector3 &b, double scale) {
  double h = 0.0;
  for (int i = 0; i < 3; ++i)
    h = std::max(
        {h, std::fabs(signedSqrtSize(a[i], scale)), std::fabs(signedSqrtSize(b[i], scale))});
  return h;
}

// How far an extruded member reaches from its axis per unit of section
// scale and size, or -1 when its shape leaves the member's length.
double shapeReach(const absSectionShape *shape) {
  double reach = 0.0;
  for (const absSectionShape::surface_t &s : shape->surfaces)
    for (const vector3 &c : s.corner) {
      // Shapes are held with z from 0 to 1 along the member. A corner outside would reach past the
      // ends, which a margin across the axis does not cover, so the caller is told to give up on a
      // box.
      if (c.z() < 0.0 || c.z() > 1.0)
        return -1.0;
      reach = std::max({reach, std::fabs(c.x()), std::fabs(c.y())});
    }
  for (const absSectionShape::cylinder_t &c : shape->cylinders) {
    if (c.height < 0.0 || c.height > 1.0)
      return -1.0;
    reach = std::max({reach, std::fabs(c.baseRadius), std::fabs(c.topRadius)});
  }
  return reach;
}

// The world box a member's pick pass draws in; false when it cannot tell.
bool memberBox(const objMember *m, const displaySettings &ds, box_t &box) {
  // Returning true with an empty box means "known to cover nothing", and no region will meet it.
  // False means "unknown" and makes the entity a candidate everywhere. The two must not be mixed
  // up, or members would be missed by picks.
  if (!m->nodeA || !m->nodeB)
    return true;
  box.add(m->nodeA->computedPosition());
  box.add(m->nodeB->computedPosition());
  if (!memberDrawnExtruded(m, &ds))
    return true;
  const double reach = shapeReach(m->sectionType->shape);
  if (reach < 0.0)
    return false;
  const double w = std::fabs(m->sectionType->values[absSecType::valueWidth]);
  const double d = std::fabs(m->sectionType->values[absSecType::valueDepth]);
  // The reach is the larger of |x| and |y|, while a corner can lie up to 1.414 times as far from
  // the axis; 1.5 covers that at any rotation. A section 0.2 by 0.4 at scale 1 with reach 0.5
  // gives a margin of 0.3, and its corner lies 0.224 away.
  box.widen(1.5 * ds.sectionScale * std::max(w, d) * reach);
  return true;
}

bool memberLineBox(const objMember *m, box_t &box) {
  if (m && m->nodeA && m->nodeB) {
    box.add(m->nodeA->computedPosition());
    box.add(m->nodeB->computedPosition());
  }
  return true;
}
// The drawing objects a pick offers, in pass order: points, lines and
// circles, then inks, then dimensions, each when its kind is shown.
template <typename F> void forDrawingPickables(const worldWidget *view, F f) {
  // Used by both the full pass and the cache, so the two offer the same objects in the same order.
  // Planes and texts are not here, as they are picked in the realtime pass.
  const displaySettings &ds = *view->settings();
  const renderDetail_t &detail = view->renderDetail;
  if (ds.flag[displaySettings::constructions])
    for (objectParametric *o : detail.constructions)
      f(o);
  if (ds.flag[displaySettings::ink])
    for (objectParametric *o : detail.inks)
      f(o);
  if (ds.flag[displaySettings::dimensions])
    for (objectParametric *o : detail.dimensions)
      f(o);
}

// The drawable results a pick offers while results are shown: for each shown
// combination its displacements, reactions and member forces as their kinds
// are shown, then the oscillations of the shown natural modes. Flexures are
// never offered.
template <typename F> void forResultPickables(const document *doc, const worldWidget *view, F f) {
  const displaySettings &ds = *view->settings();
  using d = displaySettings;
  const bool diagrams = showsMemberForces(ds);
  if (doc->combinationModel)
    for (groupCombination *c : doc->combinationModel->container.rows()) {
      if (!ds.isCombinationShown(c))
        continue;
      if (ds.flag[d::displacements])
        for (objDisplacement *o : c->displacementObjects)
          f(o);
      if (ds.flag[d::reactions])
        for (objReaction *o : c->reactionObjects)
          f(o);
      if (diagrams)
        for (objFEM *o : c->memberForceObjects)
          f(o);
    }
  if (ds.flag[d::naturalmodes] && doc->naturalModeModel)
    for (groupNaturalMode *mode : doc->naturalModeModel->container.rows())
      if (ds.isNaturalModeShown(mode))
        for (objOscillation *o : mode->oscillationObjects)
          f(o);
}

// The world box of a drawing object's pick drawing; `records` is set when a
// drawing wholly inside a region certainly leaves that many hit records.
bool drawingBox(const objectParametric *o, box_t &box, int &records) {
  auto ball = [&box](const vector3 &c, double r) {
    box.add(c);
    box.widen(std::fabs(r));
  };
  switch (o->typeCode()) {
  case entityType::typePoint:
    box.add(static_cast<const objPoint *>(o)->pos);
    records = 1;
    return true;
  case entityType::typeLine: {
    const auto *l = static_cast<const objLine *>(o);
    // The pick drawing of an endless line is taken as 1000 direction lengths to either side of its
    // point. A slanting line therefore gets a large box and is a candidate for many regions that
    // it does not cross.
    box.add(l->point - l->direction * 1000.0);
    box.add(l->point + l->direction * 1000.0);
    records = 1;
    return true;
  }
  case entityType::typeCircle: {
    const auto *c = static_cast<const objCircle *>(o);
    ball(c->centre, c->radius);
    return true;
  }
  case entityType::typeInk: {
    // Each element gets its own box, since the margin of an element of kind 2 must not widen the
    // others. An ink without elements leaves the result empty, so it is not issued.
    box_t parts;
    for (const objInk::element_t &e : static_cast<const objInk *>(o)->elements) {
      box_t b;
      b.add(e.a);
      if (e.kind == 2)
        b.widen(std::fabs(e.w));
      parts.add(b.low);
      parts.add(b.high);
    }
    box = parts;
    return true;
  }
  case entityType::typeDimension: {
    const auto *d = static_cast<const objDimension *>(o);
    for (const vector3 &p : {d->p1, d->p2, d->end1, d->end2})
      box.add(p);
    // For an angle p4 is the centre of the arc and p3.x() its radius, not a coordinate. The arc
    // can bulge past all four points above, so its whole circle is added.
    if (d->kind == objDimension::kindAngle) {
      box_t arc;
      arc.add(d->p4);
      arc.widen(std::fabs(d->p3.x()));
      box.add(arc.low);
      box.add(arc.high);
    }
    return true;
  }
  default:
    return false;
  }
}

// The largest across-chord deflection of a row's stations.
double largestDeflection(const std::vector<vector6> &stations) {
  double m = 0.0;
  for (const vector6 &s : stations)
    m = std::max({m, std::fabs(s[1]), std::fabs(s[2])});
  return m;
}

double amplificationOf(const abstractResultRow *row) {
  return row && row->resultCase ? row->resultCase->amplificationFactor() : 1.0;
}

// The world box of a drawable result's pick drawing.
bool resultBox(const object *o, const displaySettings &ds, box_t &box, int &records) {
  switch (o->typeCode()) {
  case entityType::typeDisplacementObject:
  case entityType::typeOscillationObject: {
    // The mode shape moves with the animation: its whole swing.
    const auto *row = o->typeCode() == entityType::typeDisplacementObject
                          ? static_cast<const objDisplacement *>(o)->result
                          : static_cast<const objOscillation *>(o)->result;
    if (!row || !row->node)
      return true;
    // A displacement is scaled by its case's amplification factor, an oscillation by a hundredth
    // of the display scale. The oscillation is boxed at both extremes, plus and minus its offset,
    // so the box holds at each phase and need not be measured again as the shape moves.
    const double k = o->typeCode() == entityType::typeDisplacementObject
                         ? amplificationOf(row) * ds.displacementScale
                         : ds.displacementScale / 100.0;
    const vector3 &p = row->node->computedPosition();
    box.add(p + row->offset * k);
    if (o->typeCode() == entityType::typeOscillationObject)
      box.add(p - row->offset * k);
    else
      records = 1;
    return true;
  }
  case entityType::typeReactionObject: {
    const abstractReaction *row = static_cast<const objReaction *>(o)->result;
    if (row && row->node) {
      box.add(row->node->computedPosition());
      box.widen(largestGlyph(row->force, row->moment, amplificationOf(row) * ds.reactionScale));
    }
    return true;
  }
  case entityType::typeMemberForceObject: {
    const abstractFEM *row = static_cast<const objFEM *>(o)->result;
    const objMember *m = row ? row->member : nullptr;
    if (!m || !m->nodeA || !m->nodeB)
      return true;
    const double a = amplificationOf(row), d = a * ds.displacementScale;
    box.add(m->nodeA->computedPosition());
    box.add(m->nodeB->computedPosition());
    if (row->endA && row->endB) {
      box.add(m->nodeA->computedPosition() + row->endA->offset * d);
      box.add(m->nodeB->computedPosition() + row->endB->offset * d);
    }
    // The diagrams share the member as their base line, so the largest of their reaches bounds
    // them all. An extruded section is added on top below, because it is carried along the
    // deflected line.
    double reach = std::fabs(d) * largestDeflection(row->deflections);
    const vector6 &top = row->maxActions;
    reach = std::max({reach, std::fabs(a * ds.bendingMomentScale) * std::max(top[4], top[5]) / 32,
                      std::fabs(a * ds.shearScale) * std::max(top[1], top[2]) / 32});
    if (ds.flag[displaySettings::xsections] && m->sectionType && m->sectionType->shape &&
        ds.sectionScale > 0) {
      const double shape = shapeReach(m->sectionType->shape);
      if (shape < 0.0)
        return false;
      const double w = std::fabs(m->sectionType->values[absSecType::valueWidth]);
      const double h = std::fabs(m->sectionType->values[absSecType::valueDepth]);
      reach += 1.5 * ds.sectionScale * std::max(w, h) * shape;
    }
    box.widen(reach);
    // An overflowed or undefined reach makes the box unknown, so the object is issued with every
    // pick rather than lost.
    return std::isfinite(reach);
  }
  default:
    return false;
  }
}
} // namespace

// The pickable entities of a view in the order of the full pick pass, each
// with the window rectangle its pick drawing can reach.
struct worldScene::pickCache_t {
  unsigned int generation = 0;
  double modelview[16] = {}, projection[16] = {};
  int viewport[4] = {0, 0, 0, 0};
  // False until the first measurement, so that a new cache, whose generation and matrices are
  // zero, is not taken as fitting.
  bool measured = false;
  std::vector<object *> entities;
  // Per entity: low x, low y, high x, high y; an entity reaching behind the
  // eye covers everything.
  std::vector<float> bounds;
  // Per entity: the hit records its drawing leaves when it lies wholly
  // inside a picked region, or 0 when that is not certain (it may draw
  // nothing, or reach beyond the near or far plane).
  std::vector<unsigned char> settled;
  std::size_t entries = 0;

  bool fits(const worldWidget *view, const worldWidget::pickFrame_t &f) const {
    // The matrices are compared exactly: the slightest move of the camera, a resize or a rebuild
    // of the lists asks for a new measurement. Repeated picks from a resting view reuse the old
    // one.
    return measured && generation == view->listsGeneration() &&
           std::equal(f.modelview, f.modelview + 16, modelview) &&
           std::equal(f.projection, f.projection + 16, projection) &&
           std::equal(f.viewport, f.viewport + 4, viewport);
  }
  void measure(const worldScene *scene, const worldWidget *view, const worldWidget::pickFrame_t &f);
  // Appends the bounds; true when the box lies between the near and far
  // planes.
  bool place(const box_t &box, bool known);
  double m[16] = {};
};

bool worldScene::pickCache_t::place(const box_t &box, bool known) {
  constexpr float everywhere = 3.0e38f;
  // Depths this close to the near or far plane are left to GL.
  constexpr double depthMargin = 1.0 - 1e-5;
  // The rectangle starts inside out, low at 3e38 and high at -3e38. An empty box leaves it so, and
  // the region test then rejects the entity wherever the cursor is.
  float lx = everywhere, ly = everywhere, hx = -everywhere, hy = -everywhere;
  bool all = !known, deep = known && !box.empty;
  if (!all && !box.empty) {
    // A point has three flat sides and is projected once instead of eight times, a segment along
    // one axis twice.
    const bool flat[3] = {box.low.x() == box.high.x(), box.low.y() == box.high.y(),
                          box.low.z() == box.high.z()};
    for (int c = 0; c < 8 && !all; ++c) {
      // Corners that coincide along a flat side are projected once.
      if (((c & 1) && flat[0]) || ((c & 2) && flat[1]) || ((c & 4) && flat[2]))
        continue;
      const double x = (c & 1) ? box.high.x() : box.low.x();
      const double y = (c & 2) ? box.high.y() : box.low.y();
      const double z = (c & 4) ? box.high.z() : box.low.z();
      const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
      const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
      const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
      const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
      deep = deep && std::fabs(cz) < cw * depthMargin;
      // At or behind the eye the division would mirror or blow up the corner, so the entity is
      // taken to cover everything. Written as a negation, the test also catches NaN.
      if (!(cw > 1e-9)) {
        all = true;
        break;
      }
      // From the clip range -1 to 1 to window pixels: in a viewport 800 wide starting at 0, cx /
      // cw of 0.5 gives 800 * 1.5 * 0.5 = 600. With all corners in front of the eye, their
      // rectangle encloses the projection of the whole box.
      const double wx = viewport[0] + viewport[2] * (cx / cw + 1.0) * 0.5;
      const double wy = viewport[1] + viewport[3] * (cy / cw + 1.0) * 0.5;
      if (!std::isfinite(wx) || !std::isfinite(wy)) {
        all = true;
        break;
      }
      lx = std::min(lx, float(wx));
      ly = std::min(ly, float(wy));
      hx = std::max(hx, float(wx));
      hy = std::max(hy, float(wy));
    }
  }
  if (all) {
    lx = ly = -everywhere;
    hx = hy = everywhere;
  }
  // Four numbers are added for each entity, even one without a box, so that entity i keeps its
  // rectangle at 4 * i.
  bounds.insert(bounds.end(), {lx, ly, hx, hy});
  return deep && !all;
}

// Takes down the state it measures for, then lists every pickable entity with its rectangle. The
// kinds and their order must match issueAll: a kind missing here would be out of reach of narrowed
// picks.
void worldScene::pickCache_t::measure(const worldScene *scene, const worldWidget *view,
                                      const worldWidget::pickFrame_t &f) {
  generation = view->listsGeneration();
  std::copy(f.modelview, f.modelview + 16, modelview);
  std::copy(f.projection, f.projection + 16, projection);
  std::copy(f.viewport, f.viewport + 4, viewport);
  measured = true;
  // Projection times modelview, column-major.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += projection[4 * k + r] * modelview[4 * c + k];
      m[4 * c + r] = sum;
    }
  entities.clear();
  bounds.clear();
  settled.clear();
  entries = 0;
  const displaySettings &ds = *view->settings();
  const renderDetail_t &detail = view->renderDetail;
  const double loadScale = ds.loadScale;
  // Buffer entries: a record of one name under the pushed 0, or two halves
  // of two names. `records` is how many hit records the entity's drawing
  // certainly leaves when all of it lies inside the region; 0 when unknown.
  auto add = [&](object *e, const box_t &box, bool known, std::size_t bufferEntries,
                 int records = 0) {
    // The three lists run in parallel and have to grow together. An entity not certainly between
    // the near and far planes gets 0 records, which means that it must be drawn to know.
    entities.push_back(e);
    const bool deep = place(box, known);
    settled.push_back(deep ? (unsigned char)records : 0);
    // A hit record is a name count, two depths and the names: 3 + 1 = 4 entries with one name, 5
    // with a part name under it. A member's two halves thus need 10 and the four parts of a
    // member-force object 20.
    entries += bufferEntries;
  };
  forDrawingPickables(view, [&](objectParametric *o) {
    box_t box;
    int records = 0;
    const bool known = drawingBox(o, box, records);
    add(o, box, known, 4, records);
  });
  if (ds.flag[displaySettings::nodes])
    for (objNode *n : detail.nodes) {
      box_t box;
      box.add(n->computedPosition());
      // A point: one record.
      add(n, box, true, 4, 1);
    }
  if (ds.flag[displaySettings::members])
    for (const renderBucket_t &b : detail.membersByGroup) {
      if (b.key && ds.groupState(b.key) == 1)
        continue;
      for (object *e : b.entities) {
        auto *m = static_cast<objMember *>(e);
        box_t box;
        const bool known = memberBox(m, ds, box);
        // Two half lines of distinct ends, under two names. Extruded
        // members draw whatever their shape holds, which may be nothing.
        const bool lines = m->nodeA && m->nodeB && !memberDrawnExtruded(m, &ds) &&
                           !(m->nodeA->computedPosition() == m->nodeB->computedPosition());
        add(e, box, known, 10, lines ? 2 : 0);
      }
    }
  if (ds.flag[displaySettings::nodeloads])
    for (objNodeLoad *l : detail.nodeLoads) {
      box_t box;
      if (l->node) {
        box.add(l->node->computedPosition());
        box.widen(largestGlyph(l->computedLinear(), l->computedMoment(), loadScale));
      }
      add(l, box, true, 4, l->node && nodeLoadDrawsLines(l, loadScale) ? 1 : 0);
    }
  if (ds.flag[displaySettings::memberloads])
    for (objDistLoad *l : detail.distLoads) {
      box_t box;
      const objMember *mb = l->member;
      if (mb && mb->nodeA && mb->nodeB) {
        const vector3 &a = mb->nodeA->computedPosition();
        box.add(a);
        box.add(mb->nodeB->computedPosition());
        // The far end is added twice, as node B and as direction times length from node A, so the
        // box holds whichever of the two the drawing follows.
        box.add(a + mb->direction * mb->length);
        // The torsions at the two ends are packed into one vector so that largestGlyph can size
        // them; the third component and the second vector are zero and add nothing.
        const vector3 t(l->computedTorsionA, l->computedTorsionB, 0.0);
        box.widen(std::max(largestGlyph(l->computedLinearA, l->computedLinearB, loadScale),
                           largestGlyph(t, vector3(), loadScale)));
      }
      add(l, box, true, 4);
    }
  if (ds.flag[displaySettings::settlements])
    for (objSettlement *l : detail.settlements) {
      box_t box;
      if (l->node) {
        const double s = ds.settlementScale;
        const vector3 &p = l->node->computedPosition();
        const vector3 &d = l->computedOffset, &r = l->computedRotation;
        box.add(p);
        box.add(p + vector3(s * d.x(), s * d.y(), s * d.z()));
        // The rotation glyphs are sized linearly by the settlement scale, unlike load glyphs. Both
        // points must be in the box before it is widened, so that the margin holds around each.
        box.widen(std::fabs(s) * std::max({std::fabs(r.x()), std::fabs(r.y()), std::fabs(r.z())}));
      }
      add(l, box, true, 4);
    }
  if (ds.flag[displaySettings::thermals])
    for (objThermal *l : detail.thermals) {
      box_t box;
      // The box is passed by reference and read only inside the call, so it does not matter that
      // memberLineBox fills it while the arguments are still being evaluated.
      add(l, box, memberLineBox(l->member, box), 4);
    }
  if (ds.flag[displaySettings::lofs])
    for (objLOF *l : detail.lofs) {
      box_t box;
      add(l, box, memberLineBox(l->member, box), 4);
    }
  if (scene->showsResults())
    forResultPickables(scene->doc, view, [&](object *o) {
      box_t box;
      int records = 0;
      const bool known = resultBox(o, ds, box, records);
      // A member-force object answers under up to four part names.
      add(o, box, known, o->typeCode() == entityType::typeMemberForceObject ? 20 : 4, records);
    });
}

const worldScene::pickCache_t &worldScene::pickCacheOf(const worldWidget *view) {
  std::unique_ptr<pickCache_t> &cache = pickCaches[view];
  if (!cache)
    cache = std::make_unique<pickCache_t>();
  // Needs a pick under way: the frame is followed without a test. The reference stays good until
  // the view's cache is dropped, and a new measurement overwrites what it refers to.
  const worldWidget::pickFrame_t &f = *view->currentPick();
  if (!cache->fits(view, f))
    cache->measure(this, view, f);
  return *cache;
}

// Draws every pickable entity under its identity, for views that do not narrow their picks. Just
// what is switched on is offered, in the order that pickCache_t::measure follows as well.
void worldScene::issueAll(worldWidget *view) {
  const displaySettings &ds = *view->settings();
  const renderDetail_t &detail = view->renderDetail;
  forDrawingPickables(view, [view](objectParametric *o) {
    glLoadName(o->identity);
    o->drawPickable(view);
  });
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
  if (showsResults())
    forResultPickables(doc, view, [view](object *o) {
      glLoadName(o->identity);
      o->drawPickable(view);
    });
}

void worldScene::slot_worldPick(worldWidget *view) {
  // Puts one name on the stack for the glLoadName calls that follow, which replace it. The pop
  // below leaves the stack as it was found.
  glPushName(0);
  // Narrowed picks issue the entities with every pick instead.
  if (!narrowPicks)
    issueAll(view);
  glPopName();
}

void worldScene::slot_worldPickRealtime(worldWidget *view) {
  glPushName(0);
  if (narrowPicks && view->currentPick()) {
    const pickCache_t &cache = pickCacheOf(view);
    const worldWidget::pickFrame_t &f = *view->currentPick();
    // A pixel of slack around the region: the cache only has to hold a
    // superset of what the pick matrix admits.
    const float lx = float(f.x - 0.5 * f.width - 1.0), hx = float(f.x + 0.5 * f.width + 1.0);
    const float ly = float(f.y - 0.5 * f.height - 1.0), hy = float(f.y + 0.5 * f.height + 1.0);
    // An area pick settles the entities that lie a pixel or more inside the
    // region and certainly draw something there: GL would record them
    // unclipped. Only those the region's edge may cross are drawn.
    const bool settle = f.identitiesOnly;
    const float ilx = float(f.x - 0.5 * f.width + 1.0), ihx = float(f.x + 0.5 * f.width - 1.0);
    const float ily = float(f.y - 0.5 * f.height + 1.0), ihy = float(f.y + 0.5 * f.height - 1.0);
    const float *b = cache.bounds.data();
    for (std::size_t i = 0; i < cache.entities.size(); ++i, b += 4) {
      // Skips rectangles that lie wholly to one side of the region. One that covers everything
      // passes, an inside-out one does not. The pointer moves on in the loop header, so skipping
      // keeps it in step with i.
      if (b[0] > hx || b[2] < lx || b[1] > hy || b[3] < ly)
        continue;
      object *e = cache.entities[i];
      if (settle) {
        const int records = cache.settled[i];
        // In a region less than two pixels wide or high the inner range is inside out, so nothing
        // is settled and all candidates are drawn.
        if (records > 0 && b[0] >= ilx && b[2] <= ihx && b[1] >= ily && b[3] <= ihy) {
          view->pickSettled(e->identity, records);
          continue;
        }
        // In an area pick the view is told of every entity that is about to be drawn, as a
        // counterpart to those reported as settled.
        view->pickIssued(e->identity);
      }
      glLoadName(e->identity);
      e->drawPickable(view);
    }
    // Asks for room for the records of all cached entities, wherever they lie. Planes and texts,
    // drawn below, are not in that count and have to fit in the extra 4096.
    view->needSelectionEntries(cache.entries + 4096);
  }
  // Planes and texts, sized on screen, are picked as the view stands now.
  const displaySettings &ds = *view->settings();
  if (ds.flag[displaySettings::planes])
    for (objectParametric *o : view->renderDetail.planes) {
      // Planes and texts are not in the cache, so they are never settled; in an area pick they are
      // all announced and drawn.
      if (view->currentPick() && view->currentPick()->identitiesOnly)
        view->pickIssued(o->identity);
      glLoadName(o->identity);
      o->drawPickableRealtime(view);
    }
  if (ds.flag[displaySettings::text])
    for (objectParametric *o : view->renderDetail.texts) {
      if (view->currentPick() && view->currentPick()->identitiesOnly)
        view->pickIssued(o->identity);
      glLoadName(o->identity);
      o->drawPickableRealtime(view);
    }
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
  // The view's selections reach the document only when picks select directly; otherwise they are
  // ignored here. Identities are made unique first, as an area pick can return one entity several
  // times.
  if (doc && picksSelectDirectly)
    doc->selectList(entitiesOf(identities, true));
}

void worldScene::slot_worldDeselected(std::vector<abstractEntity::identity_t> identities, bool) {
  if (doc && picksSelectDirectly)
    doc->deselectList(entitiesOf(identities, true));
}

#include "moc_scene.cpp"
