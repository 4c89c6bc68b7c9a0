#pragma once
// The operations the load windows share, and the member and node windows in
// part: copying the shown load onto every selected node or member, "Sort
// all" (names handed out again in the order of what the entities act on)
// and "Renumber all" (gaps closed in singly numbered names). Each window
// calls them with its own table; they keep no state.

class QAction;
class QMenu;
class QObject;
class QString;
class abstractEntity;
class document;
class modelBaseclass_statics;
class sortFilterProxy;

namespace loadWindowOps {
// Copies the load onto every selected entity of the kind it acts on, in
// natural name order, except the one it already acts on. Each copy is its
// own undo record. Returns the number of copies.
int copyOntoSelection(document *doc, modelBaseclass_statics *loads, abstractEntity *load);
// "Sort all" under the wait cursor; the window's list is ordered by name
// afresh. Not recorded for undo.
void sortAll(modelBaseclass_statics *table, sortFilterProxy *windowProxy);
// "Renumber all" under the wait cursor. Not recorded for undo.
void renumberAll(modelBaseclass_statics *table);
// The menu entries "Sort all" and "Renumber all" with their tool tips,
// appended to the menu; the caller connects them.
QAction *addSortAction(QMenu *menu, QObject *owner, const QString &toolTip);
QAction *addRenumberAction(QMenu *menu, QObject *owner, const QString &toolTip);
} // namespace loadWindowOps
