#include "world/renderdetermination.h"

#include "document/document.h"
#include "entities/abssheet.h"
#include "entities/groupgroup.h"
#include "entities/grouploadcase.h"
#include "entities/objdistload.h"
#include "entities/objlof.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/objnodeload.h"
#include "entities/objparametric.h"
#include "entities/objsettlement.h"
#include "entities/objthermal.h"
#include "models/displaysettings.h"
#include "models/modeldrawing.h"
#include "models/modelgroup.h"
#include "models/modelloadcase.h"
#include "models/modelloads.h"
#include "models/modelmember.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"
#include "world/renderdetail.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {
template <typename T> bool sortedContains(const std::vector<T *> &list, const T *e) {
  return std::binary_search(list.begin(), list.end(), const_cast<T *>(e),
                            std::less<const void *>());
}

template <typename T> void sortByPointer(std::vector<T *> &list) {
  std::sort(list.begin(), list.end(), std::less<const void *>());
}

// The null entry first, then the keys by decreasing alpha of the chosen
// colour: opaque keys are drawn before translucent ones.
template <typename K> void sortKeys(std::vector<K *> &keys, glColour_t K::*colour) {
  std::sort(keys.begin(), keys.end(), [colour](const K *a, const K *b) {
    if (!a || !b)
      return !a && b;
    return (a->*colour).alpha > (b->*colour).alpha;
  });
}

// One bucket per key, and the position of each key (null included) among
// them, so that an entity finds its bucket without a walk of the keys.
template <typename K>
void makeBuckets(const std::vector<K *> &keys, std::vector<renderBucket_t> &buckets,
                 QHash<const K *, int> &position) {
  buckets.clear();
  buckets.resize(keys.size());
  position.clear();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    buckets[i].key = keys[i];
    position.insert(keys[i], int(i));
  }
}

// The group a node or member is drawn under: none when it belongs to no
// group; else the first shown group of its memberships, where a shown
// Annotation group wins at once. Shown is the display settings' state of
// the group, one hash lookup per membership.
const groupGroup *displayedGroup(const groupSet_t &groups, const displaySettings &settings,
                                 bool *found) {
  *found = true;
  if (groups.items.empty())
    return nullptr;
  const groupGroup *first = nullptr;
  for (const groupGroup *g : groups.items) {
    if (settings.groupState(g) == 0)
      continue;
    if (g->usage == groupGroup::usageAnnotation)
      return g;
    if (!first)
      first = g;
  }
  *found = first != nullptr;
  return first;
}

// The first shown loadcase of a load, null for a load in no loadcase.
const groupLoadcase *shownLoadcaseOf(const loadcaseSet_t &cases, const displaySettings &settings,
                                     bool *found) {
  *found = true;
  if (cases.items.empty())
    return nullptr;
  for (const groupLoadcase *c : cases.items)
    if (settings.isLoadcaseShown(c))
      return c;
  *found = false;
  return nullptr;
}

template <typename M, typename F> void forEachRow(const M *model, const F &visit) {
  if (!model)
    return;
  for (auto *e : model->container.rows())
    if (e)
      visit(e);
}

template <typename L, typename M>
void placeLoads(const M *model, const displaySettings &settings,
                const QHash<const groupLoadcase *, int> &position,
                std::vector<renderBucket_t> &buckets, std::vector<L *> &flat,
                const std::function<bool(const L *)> &admitted) {
  forEachRow(model, [&](L *load) {
    bool found = false;
    const groupLoadcase *c = shownLoadcaseOf(load->loadcases, settings, &found);
    if (!found || !admitted(load))
      return;
    const auto it = position.constFind(c);
    if (it == position.constEnd())
      return;
    buckets[std::size_t(it.value())].entities.push_back(load);
    flat.push_back(load);
  });
  sortByPointer(flat);
}

// Drawing objects of one model under the shown styles: every object whose
// style is shown (none counts as the null entry) joins its style's bucket
// and the flat list. Called only when the kind's option is on.
template <typename M>
void placeDrawings(const M *model, const QHash<const absStyle *, int> &position,
                   std::vector<renderBucket_t> &buckets, std::vector<objectParametric *> &flat) {
  forEachRow(model, [&](objectParametric *o) {
    // A definition that fails leaves its last values behind: they show
    // nothing that is there.
    if (!o->isValid())
      return;
    const auto it = position.constFind(o->style);
    if (it == position.constEnd())
      return;
    buckets[std::size_t(it.value())].entities.push_back(o);
    flat.push_back(o);
  });
}

bool nodeRendered(const renderDetail_t &d, const objNode *n) {
  return n && n->isValid() && d.isNodeRendered(n);
}
} // namespace

void renderDetail_t::clear() {
  groups.clear();
  loadcases.clear();
  nodes.clear();
  members.clear();
  nodeLoads.clear();
  distLoads.clear();
  settlements.clear();
  lofs.clear();
  thermals.clear();
  styles.clear();
  masters.clear();
  constructions.clear();
  planes.clear();
  inks.clear();
  dimensions.clear();
  texts.clear();
  for (auto *list : {&nodesByGroup, &membersByGroup, &nodeLoadsByCase, &distLoadsByCase,
                     &settlementsByCase, &thermalsByCase, &lofsByCase, &constructionsByStyle,
                     &planesByStyle, &inksByStyle, &dimensionsByStyle, &textsByStyle})
    std::vector<renderBucket_t>().swap(*list);
}

bool renderDetail_t::isNodeRendered(const objNode *node) const {
  return sortedContains(nodes, node);
}

bool renderDetail_t::isMemberRendered(const objMember *member) const {
  return sortedContains(members, member);
}

bool renderDetail_t::isDrawingRendered(const objectParametric *o) const {
  if (!o)
    return false;
  switch (o->drawingGroup()) {
  case objectParametric::groupConstruction:
    return o->isRendered(constructions);
  case objectParametric::groupPlane:
    return o->isRendered(planes);
  case objectParametric::groupInk:
    return o->isRendered(inks);
  case objectParametric::groupDimension:
    return o->isRendered(dimensions);
  case objectParametric::groupText:
    return o->isRendered(texts);
  default:
    return false;
  }
}

bool renderDetail_t::isReferencedMemberRendered(const memberLoadBase *load) const {
  return load && load->member && load->member->isValid() && isMemberRendered(load->member);
}

void determineRender(const document &doc, const displaySettings &settings, renderDetail_t &detail) {
  using ds = displaySettings;
  detail.clear();

  // Key lists, each closed by its null entry.
  forEachRow(doc.groupModel, [&](groupGroup *g) {
    if (settings.groupState(g) != 0)
      detail.groups.push_back(g);
  });
  detail.groups.push_back(nullptr);
  forEachRow(doc.loadcaseModel, [&](groupLoadcase *c) {
    if (settings.isLoadcaseShown(c))
      detail.loadcases.push_back(c);
  });
  detail.loadcases.push_back(nullptr);
  forEachRow(doc.styleModel, [&](absStyle *s) {
    if (settings.styleState(s) != 0)
      detail.styles.push_back(s);
  });
  detail.styles.push_back(nullptr);

  QHash<const groupGroup *, int> groupAt;

  // Nodes: every node under a shown group is placed (loads on it are drawn),
  // but its bucket holds it only when the node itself is shown.
  sortKeys(detail.groups, &groupGroup::nodeColour);
  makeBuckets(detail.groups, detail.nodesByGroup, groupAt);
  const bool showNodes = settings.flag[ds::nodes], showSupports = settings.flag[ds::supports];
  forEachRow(doc.nodeModel, [&](objNode *n) {
    bool found = false;
    const groupGroup *g = displayedGroup(n->groups, settings, &found);
    if (!found)
      return;
    if (n->isShown(showNodes, showSupports))
      detail.nodesByGroup[std::size_t(groupAt.value(g))].entities.push_back(n);
    detail.nodes.push_back(n);
  });
  sortByPointer(detail.nodes);

  sortKeys(detail.groups, &groupGroup::memberColour);
  makeBuckets(detail.groups, detail.membersByGroup, groupAt);
  const bool showMembers = settings.flag[ds::members];
  forEachRow(doc.memberModel, [&](objMember *m) {
    bool found = false;
    const groupGroup *g = displayedGroup(m->groups, settings, &found);
    if (!found)
      return;
    if (m->isShown(showMembers))
      detail.membersByGroup[std::size_t(groupAt.value(g))].entities.push_back(m);
    detail.members.push_back(m);
  });
  sortByPointer(detail.members);

  // Loads, kind by kind; each is admitted only when what it acts on was
  // placed above.
  QHash<const groupLoadcase *, int> caseAt;
  sortKeys(detail.loadcases, &groupLoadcase::nodeLoadColour);
  if (settings.flag[ds::nodeloads]) {
    makeBuckets(detail.loadcases, detail.nodeLoadsByCase, caseAt);
    placeLoads<objNodeLoad>(doc.nodeLoadModel, settings, caseAt, detail.nodeLoadsByCase,
                            detail.nodeLoads,
                            [&](const objNodeLoad *l) { return nodeRendered(detail, l->node); });
  }
  sortKeys(detail.loadcases, &groupLoadcase::memberLoadColour);
  if (settings.flag[ds::memberloads]) {
    makeBuckets(detail.loadcases, detail.distLoadsByCase, caseAt);
    placeLoads<objDistLoad>(
        doc.distLoadModel, settings, caseAt, detail.distLoadsByCase, detail.distLoads,
        [&](const objDistLoad *l) { return detail.isReferencedMemberRendered(l); });
  }
  sortKeys(detail.loadcases, &groupLoadcase::settlementColour);
  if (settings.flag[ds::settlements]) {
    makeBuckets(detail.loadcases, detail.settlementsByCase, caseAt);
    placeLoads<objSettlement>(
        doc.settlementModel, settings, caseAt, detail.settlementsByCase, detail.settlements,
        [&](const objSettlement *l) { return nodeRendered(detail, l->node); });
  }
  sortKeys(detail.loadcases, &groupLoadcase::thermalColour);
  if (settings.flag[ds::thermals]) {
    makeBuckets(detail.loadcases, detail.thermalsByCase, caseAt);
    placeLoads<objThermal>(
        doc.thermalModel, settings, caseAt, detail.thermalsByCase, detail.thermals,
        [&](const objThermal *l) { return detail.isReferencedMemberRendered(l); });
  }
  sortKeys(detail.loadcases, &groupLoadcase::lofColour);
  if (settings.flag[ds::lofs]) {
    makeBuckets(detail.loadcases, detail.lofsByCase, caseAt);
    placeLoads<objLOF>(doc.lofModel, settings, caseAt, detail.lofsByCase, detail.lofs,
                       [&](const objLOF *l) { return detail.isReferencedMemberRendered(l); });
  }

  // Drawing objects under the shown styles: points, lines and circles share
  // one list; planes use the same style order.
  sortKeys(detail.styles, &absStyle::constructionColour);
  QHash<const absStyle *, int> styleAt;
  if (settings.flag[ds::constructions]) {
    makeBuckets(detail.styles, detail.constructionsByStyle, styleAt);
    placeDrawings(doc.pointModel, styleAt, detail.constructionsByStyle, detail.constructions);
    placeDrawings(doc.lineModel, styleAt, detail.constructionsByStyle, detail.constructions);
    placeDrawings(doc.circleModel, styleAt, detail.constructionsByStyle, detail.constructions);
    sortByPointer(detail.constructions);
  }
  if (settings.flag[ds::planes]) {
    makeBuckets(detail.styles, detail.planesByStyle, styleAt);
    placeDrawings(doc.planeModel, styleAt, detail.planesByStyle, detail.planes);
    sortByPointer(detail.planes);
  }
  // Inks, dimensions and texts: one switch and one list each.
  const auto placeAnnotations = [&](int flag, const auto *model,
                                    std::vector<renderBucket_t> &buckets,
                                    std::vector<objectParametric *> &flat) {
    if (!settings.flag[flag])
      return;
    makeBuckets(detail.styles, buckets, styleAt);
    placeDrawings(model, styleAt, buckets, flat);
    sortByPointer(flat);
  };
  placeAnnotations(ds::ink, doc.inkModel, detail.inksByStyle, detail.inks);
  placeAnnotations(ds::dimensions, doc.dimensionModel, detail.dimensionsByStyle, detail.dimensions);
  placeAnnotations(ds::text, doc.textModel, detail.textsByStyle, detail.texts);

  // Styles keep the order of their last sort, as the other key lists do.
  sortKeys(detail.styles, &absStyle::textColour);

  // Masters: the selection's last entity of each type, newest first.
  const auto &selected = doc.selection.items;
  QSet<int> typesMet;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    abstractEntity *e = *it;
    if (!e)
      continue;
    const int type = e->typeCode();
    if (typesMet.contains(type))
      continue;
    typesMet.insert(type);
    detail.masters.push_back(e);
  }
}

namespace {
template <typename M, typename F>
void appendRows(const M *model, ptrarray<abstractEntity> &out, const F &rendered) {
  forEachRow(model, [&](auto *e) {
    if (rendered(e))
      out.items.push_back(e);
  });
}
} // namespace

void collectVisibleEntities(const document &doc, const displaySettings &settings,
                            const renderDetail_t &detail, ptrarray<abstractEntity> &out) {
  using ds = displaySettings;
  auto drawing = [&detail](const objectParametric *o) { return detail.isDrawingRendered(o); };
  appendRows(doc.pointModel, out, drawing);
  appendRows(doc.lineModel, out, drawing);
  appendRows(doc.circleModel, out, drawing);
  appendRows(doc.planeModel, out, drawing);
  appendRows(doc.dimensionModel, out, drawing);
  appendRows(doc.inkModel, out, drawing);
  appendRows(doc.textModel, out, drawing);
  if (settings.flag[ds::nodes])
    appendRows(doc.nodeModel, out, [&](const objNode *n) { return detail.isNodeRendered(n); });
  if (settings.flag[ds::members])
    appendRows(doc.memberModel, out,
               [&](const objMember *m) { return detail.isMemberRendered(m); });
  if (settings.flag[ds::nodeloads])
    appendRows(doc.nodeLoadModel, out,
               [&](const objNodeLoad *l) { return sortedContains(detail.nodeLoads, l); });
  if (settings.flag[ds::memberloads])
    appendRows(doc.distLoadModel, out,
               [&](const objDistLoad *l) { return sortedContains(detail.distLoads, l); });
  if (settings.flag[ds::settlements])
    appendRows(doc.settlementModel, out,
               [&](const objSettlement *l) { return sortedContains(detail.settlements, l); });
  out.setFlags(0);
}
