#pragma once
// Whether the grouping notice must be worked out again at the next check.
// Only nodes, members and groups decide it, so a burst that changed other
// tables alone (construction geometry dragged in a large model) costs no
// walk over every node and member.

class QObject;
class QTextBrowser;
class document;

// The notice window: a top-level text window, hidden, that closing never
// ends the program, with a Close button; Escape closes it too.
QTextBrowser *newGroupingNoticeWindow();

// A change announced by `from` (null: not by a table): the notice may
// have changed unless another of the document's tables sent it.
void noteGroupingChange(document &doc, const QObject *from);
// Marks the notice for working out again whatever changed.
void markGroupingStale(document &doc);
