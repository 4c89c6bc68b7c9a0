#pragma once
// The end of a command's undo group for commands that may change nothing.

class document;

// Ends the open group as document::endUndoGroup does, but a group that
// recorded nothing (a generation that failed) is dropped: no step.
void endUndoStep(document &doc);
