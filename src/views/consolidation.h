#pragma once
// "Consolidate all" of the node and member windows: every coincident pair
// of the table's entities becomes one, the later entity's dependants taking
// the earlier one. A pair is merged only when every dependant accepts the
// move, so a pair that may not merge stays exactly as it was; a warning
// tells of such pairs, and a report window names the later entity of each
// that is still in the model (one that merged into another entity since is
// gone). Merging clears the undo list; nothing merged leaves it alone.

class QWidget;
class document;
class modelBaseclass_statics;

struct consolidation_t {
  int merged = 0;
  int failures = 0; // one per pair that could not merge
};

// `window` parents the message boxes; the texts speak of nodes or members
// by the table's type.
consolidation_t consolidateAll(QWidget *window, document *doc, modelBaseclass_statics *table);
