#pragma once
// The document's answers to a world view: render determination, the context
// set-up (line styles), render generation (section shapes), the scene, the
// highlights and the pick pass, and what picks, area selections and clicks
// do to the document. One scene serves every view attached to it.

#include "entities/abstractentity.h"
#include "models/displaysettings.h"
#include "world/picking.h"
#include "world/renderdetail.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class absSectionShape;
struct glImage_t;
struct glColour_t;
class absStyle;
class document;
class objMember;
class objNodeLoad;
class worldWidget;

// The GL line stipple of a dash pattern (millimetres, first a dash) at a
// drawing resolution.
struct lineStipple_t {
  int factor = 1;
  unsigned short pattern = 0xFFFF;
};
lineStipple_t lineStippleFor(const QList<double> &lengths, double sum, double pixelsPerMm);

// Size of a glyph for a value under a scale: the scale times the signed
// square root of the value.
double signedSqrtSize(double value, double scale);
// The text of a load's value label: kN with two decimals.
QString valueLabelText(double value);
// The shared label image of a value in a pen colour.
const glImage_t &valueLabelImage(worldWidget *view, double value, QRgb pen);
// The arrows and moment arrows of forces and moments at a point, as node
// loads and reactions show them, sized by the square-root law.
void drawForceGlyph(const vector3 &at, const vector3 &force, const vector3 &moment, double scale,
                    int segments, bool heads);
// The value labels of such a glyph, for components above 5.0: the label of
// a slot (0-2 forces, 3-5 moments) for a value comes from `label`. They go
// to the view as labels of the point, kept apart from its other labels.
using forceLabel_t = std::function<const glImage_t &(int slot, double value)>;
void drawForceGlyphLabels(worldWidget *view, const vector3 &at, const vector3 &force,
                          const vector3 &moment, double scale, const forceLabel_t &label);
// True when a node load's glyph holds a line of some length (an arrow or
// an arc) at a load scale.
bool nodeLoadDrawsLines(const objNodeLoad *load, double scale);
// Members are extruded sections only at render quality 3 and above, with
// sections shown, valid local axes, a section shape and a positive scale.
bool memberDrawnExtruded(const objMember *member, const displaySettings *settings);
// The three lists of a section shape in the current context (shaded,
// textured, outline), compiled again in place.
void compileSectionShapeLists(absSectionShape *shape, const displaySettings &settings);
void callShadedList(const absSectionShape *shape, bool textured);
// The shape drawn at once with the start colour at z = 0 and the end colour
// at z = 1 (stress colours along a member).
void drawGradedShape(const absSectionShape *shape, const displaySettings &settings,
                     const glColour_t &start, const glColour_t &end);

// Whether member-force results show in any form (deflections, diagrams,
// stresses).
bool showsMemberForces(const displaySettings &settings);

// The display-settings lists of a document: groups, loadcases,
// combinations, natural modes and styles.
displaySettings::sources_t worldSources(document *doc);

class worldScene : public QObject {
  Q_OBJECT
public:
  explicit worldScene(document *doc, QObject *parent = nullptr);
  ~worldScene() override;

  void attach(worldWidget *view);
  // Undoes attach: the view asks this scene nothing more.
  void detach(worldWidget *view);
  // The document the scene answers for (the window swaps it on New and
  // Open).
  void setDocument(document *d);
  // The line-style list of a style in the current context, 0 when none.
  unsigned int lineStyleList(const absStyle *style) const;
  // The entity of an identity, or null.
  abstractEntity *entityOf(abstractEntity::identity_t identity) const;
  // The rich-text hint for the entities under the cursor; names are
  // escaped so that they show as typed.
  static QString pickHint(const std::vector<abstractEntity *> &entities);
  // The rich text of the hint label for a master: a node's coordinates or
  // a member's length as calculator links; empty for anything else.
  static QString masterHint(const abstractEntity *master);
  // Appends what the view shows now (its last render determination): drawing
  // objects, then nodes, members, node loads, distributed loads and
  // settlements as its settings show them. Nothing for no view.
  void collectVisibleEntities(ptrarray<abstractEntity> &out, const worldWidget *view) const;

  // Picks issue only the entities whose screen bounds touch the picked
  // region, in the order the full pass has them (the answers are the same);
  // off, the pick list holds every pickable entity.
  bool narrowPicks = true;
  // Whether the views' rubber-band and Ctrl+double-click picks go straight
  // into the selection; off once the selection window takes them through
  // its type filters.
  bool picksSelectDirectly = true;

public slots:
  void slot_worldContextSetup(const worldWidget *view);
  void slot_worldGenerateRender(const worldWidget *view);
  void slot_worldRenderDetermine(const worldWidget *view, renderDetail_t &detail);
  void slot_worldRenderScene(worldWidget *view);
  // The shown natural modes' oscillations and flexures at the view's
  // animation time; asks for the highlights again when they show any.
  void slot_worldRenderModes(worldWidget *view);
  // The centre and radius of the sphere around every node, for a view reset;
  // radius 0 for a model without nodes.
  void slot_getGeometricalCentroid(const worldWidget *view, vector3 *centre, double *radius);
  void slot_worldRenderLabels(worldWidget *view);
  void slot_worldRenderHighlights(worldWidget *view);
  // Drawn in every paint: what is sized on screen (planes, dimensions,
  // texts, support and release pictures, member axes) and the locate lines.
  void slot_worldRenderRealtime(worldWidget *view);
  // In every paint that shows highlights: the master's hint label.
  void slot_worldRenderOverlay(worldWidget *view);
  void slot_worldPick(worldWidget *view);
  void slot_worldPickRealtime(worldWidget *view);
  void slot_worldComplexPicked(nearestSnap_t &snap,
                               std::vector<abstractEntity::identity_t> &identities);
  void slot_worldPicked(nearestSnap_t snap);
  void slot_worldSelected(std::vector<abstractEntity::identity_t> identities, bool doubleClick);
  void slot_worldDeselected(std::vector<abstractEntity::identity_t> identities, bool doubleClick);

private:
  struct pickCache_t;
  // The pickable entities of a view in pick order with their window bounds,
  // measured again when its lists or its matrices change.
  const pickCache_t &pickCacheOf(const worldWidget *view);
  void issueAll(worldWidget *view);
  // Results are drawn only while the document holds them.
  bool showsResults() const;
  void renderResults(worldWidget *view);
  // Whether the highlights pass draws something that moves with the
  // animation time.
  bool highlightsAnimate() const;
  void drawLocateLines(worldWidget *view);
  std::vector<abstractEntity *> entitiesOf(const std::vector<abstractEntity::identity_t> &ids,
                                           bool unique) const;
  void contextGoing(quint64 key);

  QPointer<document> doc;
  QHash<QPair<const absStyle *, quint64>, unsigned int> lineStyles;
  worldWidget *pickingView = nullptr;
  std::map<const worldWidget *, std::unique_ptr<pickCache_t>> pickCaches;
};
