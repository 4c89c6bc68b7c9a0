#pragma once
// What a world view renders, filled before every compile of its lists: the
// shown groups, loadcases and styles (each key list ending in a null entry
// for "none"), the entities placed under them in buckets visited from opaque
// to translucent key colours, and sorted flat lists of everything placed,
// against which membership is one binary search.

#include "entities/glimage.h"
#include "world/glstate.h"
#include "world/glyphbatch.h"

#include <vector>

class abstractEntity;
class absStyle;
class groupGroup;
class groupLoadcase;
class memberLoadBase;
class object;
class objDistLoad;
class objLOF;
class objMember;
class objNode;
class objNodeLoad;
class objectParametric;
class objSettlement;
class objThermal;

// A value label of a figure at a node (a load's or a reaction's component):
// the node, the place the label belongs to, its image, and the list of the
// image's pixels that the label list keeps in the context it was compiled
// in (0: none, the pixels are sent from the image).
struct nodeLabel_t {
  vector3 node;
  vector3 at;
  glImage_t image;
  unsigned int pixels = 0;
  quint64 context = 0;
};

// One key (group, loadcase or style; null for none) with the entities drawn
// under it, in the order they stand in their model.
struct renderBucket_t {
  abstractEntity *key = nullptr;
  std::vector<object *> entities;
};

struct renderDetail_t {
  std::vector<groupGroup *> groups;
  std::vector<groupLoadcase *> loadcases;
  std::vector<objNode *> nodes;
  std::vector<objMember *> members;
  std::vector<objNodeLoad *> nodeLoads;
  std::vector<objDistLoad *> distLoads;
  std::vector<objSettlement *> settlements;
  std::vector<objLOF *> lofs;
  std::vector<objThermal *> thermals;
  std::vector<absStyle *> styles;
  // Drawing objects placed under a shown style: points, lines and circles
  // share one list.
  std::vector<objectParametric *> constructions;
  std::vector<objectParametric *> planes;
  std::vector<objectParametric *> inks;
  std::vector<objectParametric *> dimensions;
  std::vector<objectParametric *> texts;
  // The selection's last entity of each type, newest first.
  std::vector<abstractEntity *> masters;

  std::vector<renderBucket_t> nodesByGroup;
  std::vector<renderBucket_t> membersByGroup;
  std::vector<renderBucket_t> nodeLoadsByCase;
  std::vector<renderBucket_t> distLoadsByCase;
  std::vector<renderBucket_t> settlementsByCase;
  std::vector<renderBucket_t> thermalsByCase;
  std::vector<renderBucket_t> lofsByCase;
  std::vector<renderBucket_t> constructionsByStyle;
  std::vector<renderBucket_t> planesByStyle;
  std::vector<renderBucket_t> inksByStyle;
  std::vector<renderBucket_t> dimensionsByStyle;
  std::vector<renderBucket_t> textsByStyle;

  glState_t glState;
  // Glyphs the scene pass leaves for every paint to draw beside its list.
  glyphBatches_t glyphs;
  // The value labels at nodes, which the label pass leaves for every paint
  // to place on screen, those of one node together.
  std::vector<nodeLabel_t> nodeLabels;
  // The heads of selected node loads, which the highlight pass leaves for
  // every paint to draw just before the highlight list (whose first part,
  // the selection, draws in the same colour and state, so the order changes
  // no pixel), and where node loads put their heads while that pass draws
  // the selection (null: into the list).
  glyphBatches_t selectedHeads;
  glyphBatches_t *headsInto = nullptr;
  // Draws the selected loads' heads whole into the highlight list instead:
  // the picture every head at full detail gives, for comparison.
  bool wholeSelectedHeads = false;

  // Empties every list (the GL state stays).
  void clear();
  bool isNodeRendered(const objNode *node) const;
  bool isMemberRendered(const objMember *member) const;
  // The load's member is set, valid and rendered.
  bool isReferencedMemberRendered(const memberLoadBase *load) const;
  // The drawing object is in the list of its group.
  bool isDrawingRendered(const objectParametric *o) const;
};
