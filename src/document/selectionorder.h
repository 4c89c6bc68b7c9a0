#pragma once
// Where entities stand in the document's selection (which is kept in
// selection order): undoing a deselection puts each back where it stood,
// not at the end.

#include "entities/listplaces.h"

#include <vector>

class abstractEntity;
class document;

namespace selectionOrder {
// For each selected entity about to leave the selection, in selection
// order: the entity and the first one after it that stays (null: none).
std::vector<listPlace_t> placesOf(const document &doc,
                                  const std::vector<abstractEntity *> &leaving);
// Gives the places to the deselection just recorded (the newest record),
// when one was recorded.
void keepWithDeselection(document &doc, std::vector<listPlace_t> places);
// Moves each selected entity of the places right before the one that
// followed it (those before the same one, and those at the end, in their
// former order); the members of the selection stay the same.
void putBack(document &doc, const std::vector<listPlace_t> &places);
} // namespace selectionOrder
