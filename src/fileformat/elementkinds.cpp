/*
 * Collects the element kinds of a document from the separate groups of readers and writers and
 * keeps them for as long as the document lives. modelElementKinds copies the document's list
 * pointers into one set per group and joins the kinds made from them. documentElementKinds does
 * this at the first request and stores the result in a child object of the document, where later
 * requests find it. elementTagOf searches the same kinds for the tag that belongs to a list.
 */
#include "document/document.h"
#include "fileformat/drawingelements.h"
#include "fileformat/dynamicelements.h"
#include "fileformat/loadelements.h"
#include "fileformat/propertyelements.h"
#include "fileformat/resultelements.h"
#include "fileformat/sheetelements.h"
#include "fileformat/structureelements.h"
#include "models/displaysettings.h"
#include "models/modelcombination.h"
#include "models/modeldrawing.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelloadcase.h"
#include "models/modelmiscshells.h"
#include "models/modelnaturalmode.h"
#include "models/modelsheetshells.h"
#include "models/modelswaycase.h"

namespace {
// The kinds of one document, living as its child so that they go with it.
class elementKindsHolder : public QObject {
public:
  // Passing doc as the parent makes Qt delete the holder with the document. The class has no
  // Q_OBJECT macro, so it is found again by dynamic_cast rather than qobject_cast.
  elementKindsHolder(document *doc, sharedElementKinds kinds)
      : QObject(doc), kinds(std::move(kinds)) {
    setObjectName(QStringLiteral("elementKinds"));
  }
  // Shared, so a caller's copy keeps the vector itself alive, but the list pointers in it are of
  // use only while the document lives.
  const sharedElementKinds kinds;
};

// Takes the vector by value, so its elements can be moved out without touching anything of the
// caller's.
template <typename Kinds> void append(std::vector<xmlElementKind> &all, Kinds kinds) {
  for (xmlElementKind &k : kinds)
    all.push_back(std::move(k));
}
} // namespace

// The element kinds of the model file over the document's lists. A kind
// whose list the document does not have is left out.
std::vector<xmlElementKind> modelElementKinds(document *doc) {
  if (!doc)
    return {};
  // The sets overlap on purpose: the node list, for example, goes into the structure, load and
  // sheet sets, since readers look up names in lists that other kinds fill.
  structureModels_t m;
  m.groups = doc->groupModel;
  m.dofs = doc->dofModel;
  m.nodes = doc->nodeModel;
  m.materials = doc->materialModel;
  m.asgs = doc->asgModel;
  m.sections = doc->sectionModel;
  m.shapes = doc->sectionShapeModel;
  m.sectionTypes = doc->sectionTypeModel;
  m.members = doc->memberModel;
  m.resources = doc->resourceModel;

  drawingModels_t d;
  d.expressions = doc->expressionModel;
  d.resources = doc->resourceModel;
  d.titles = doc->titleModel;
  d.styles = doc->styleModel;
  d.reports = doc->reportModel;
  d.points = doc->pointModel;
  d.lines = doc->lineModel;
  d.circles = doc->circleModel;
  d.planes = doc->planeModel;
  d.dimensions = doc->dimensionModel;
  d.inks = doc->inkModel;
  d.texts = doc->textModel;

  loadModels_t l;
  l.nodes = doc->nodeModel;
  l.members = doc->memberModel;
  l.loadcases = doc->loadcaseModel;
  l.specialLoadcases = doc->specialLoadcaseModel;
  l.nodeLoads = doc->nodeLoadModel;
  l.distLoads = doc->distLoadModel;
  l.settlements = doc->settlementModel;
  l.lofs = doc->lofModel;
  l.thermals = doc->thermalModel;
  l.swaycases = doc->swaycaseModel;
  l.masscases = doc->masscaseModel;
  l.naturalModes = doc->naturalModeModel;
  l.combinations = doc->combinationModel;

  resultModels_t r;
  r.loadcases = doc->loadcaseModel;
  r.swaycases = doc->swaycaseModel;
  r.specialLoadcases = doc->specialLoadcaseModel;
  r.naturalModes = doc->naturalModeModel;
  r.combinations = doc->combinationModel;
  r.forcings = doc->forcingModel;
  r.footfalls = doc->footfallModel;
  dynamicModels_t y;
  y.masscases = doc->masscaseModel;
  y.groups = doc->groupModel;
  y.naturalModes = doc->naturalModeModel;
  y.forcings = doc->forcingModel;
  y.footfalls = doc->footfallModel;
  sheetModels_t s;
  s.cameras = doc->cameraModel;
  s.sheets = doc->sheetModel;
  s.nodes = doc->nodeModel;
  s.groups = doc->groupModel;
  s.titles = doc->titleModel;
  s.notifier = doc;
  // The entries are indexed by the constants of displaySettings, so a list has to stand under its
  // own constant.
  s.displayLists[displaySettings::listGroups] = doc->groupModel;
  s.displayLists[displaySettings::listLoadcases] = doc->loadcaseModel;
  s.displayLists[displaySettings::listCombinations] = doc->combinationModel;
  s.displayLists[displaySettings::listNaturalModes] = doc->naturalModeModel;
  s.displayLists[displaySettings::listStyles] = doc->styleModel;

  // The order of these calls is the order of the joined vector, and so the order in which
  // elementTagOf searches.
  std::vector<xmlElementKind> kinds;
  append(kinds, drawingElementKinds(d));
  append(kinds, structureElementKinds(m));
  append(kinds, propertyElementKinds(m));
  append(kinds, loadElementKinds(l));
  append(kinds, dynamicElementKinds(y));
  append(kinds, sheetElementKinds(s));
  append(kinds, resultElementKinds(r));
  return kinds;
}

sharedElementKinds documentElementKinds(document *doc) {
  if (!doc)
    return std::make_shared<const std::vector<xmlElementKind>>();
  // The kinds reach the document's lists through pointers that stay the
  // same while it lives, so they are made at the first read or save.
  for (QObject *child : doc->children())
    if (auto *holder = dynamic_cast<elementKindsHolder *>(child))
      return holder->kinds;
  // The lists have to be in place by the first call: a list that is null now has no kind in the
  // stored set, and the set is not rebuilt later.
  auto *holder = new elementKindsHolder(
      doc, std::make_shared<const std::vector<xmlElementKind>>(modelElementKinds(doc)));
  return holder->kinds;
}

// Gives the tag of the first kind that works on this list and has newEntity set; kinds without it
// are passed over. The result is an empty string for a null model, a null document or a list
// without such a kind.
QString elementTagOf(document *doc, const modelBaseclass_statics *model) {
  if (model)
    for (const xmlElementKind &k : *documentElementKinds(doc))
      if (k.model == model && k.newEntity)
        return k.tag;
  return QString();
}
