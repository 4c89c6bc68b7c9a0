#pragma once
// Applying a loadcase to loads, a group to nodes and members, and a drawing
// style to drawing objects: the per-item operations, the undo record of a
// membership, and the commands that run them over the whole selection in
// one undo step. An item's row is refreshed by its table model.

class abstractEntity;
class absStyle;
class document;
class groupGroup;
class groupLoadcase;
class modelBaseclass_statics;
class objectParametric;

namespace membershipOps {
enum class command_t { apply, applyExclusively, unapply };

// Over the document's selection in its order: loads join or leave the
// loadcase (the loadcase window), nodes and members the group (the group
// window); other entities are passed over. One undo group; each membership
// that changes is recorded as the check cell it was, so one Undo restores
// every membership exactly. Returns the number of items changed.
int applyLoadcase(document *doc, groupLoadcase *loadcase, command_t command);
int applyGroup(document *doc, groupGroup *group, command_t command);

// The drawing-style pair the style window calls: apply sets the object's
// style, unapply clears it only when it is the given style; the row is
// announced. With a document, a style that changes is recorded as the style
// cell it was, so that Undo gives every object its own former style.
void applyStyleToItem(modelBaseclass_statics *model, objectParametric *object, absStyle *style,
                      document *recorder = nullptr);
void unapplyStyleFromItem(modelBaseclass_statics *model, objectParametric *object, absStyle *style,
                          document *recorder = nullptr);
// Apply or unapply (applyExclusively acts as apply) over the drawing objects
// of the selection in one undo group; rows are announced once per table.
// Returns the number of objects changed.
int applyStyle(document *doc, absStyle *style, command_t command);

// The first loadcase or group of a membership set by name order (null for
// an empty set or an entity of another kind), the same in every run.
groupLoadcase *firstLoadcaseOf(const abstractEntity *load);
groupGroup *firstGroupOf(const abstractEntity *item);
} // namespace membershipOps
