#pragma once
// Driving the program as a person does, for the journey tests. Keys go in
// the way the window system hands them over (the shortcut map first, then the
// open popup or the focused field of the window that has the keyboard); menus
// open by Alt and their mnemonics; fields are filled by typing and Tab;
// combos are chosen by keys; a 3D view is clicked where an entity is drawn;
// what a window shows is read from its pixels.
//
// There is no window manager under the test display: `activate` stands in
// for it, making a newly shown window the active one.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QListView;
class QModelIndex;
class QTableView;
class QMainWindow;
class QMenu;
class worldWidget;
class vector3;

namespace journey {
// The longest a step waits for what it brings about (a window shown or
// made active, a menu opened or closed, the window a menu entry opens).
// Each wait ends as soon as its condition holds; the bound only decides
// when to give up, and a loaded machine with two cores can take seconds
// where an idle one takes milliseconds.
constexpr int patience = 30000;

// Shows the window (when hidden) and makes it the active one.
bool activate(QWidget *window);
// Lets queued work and the document's coalesced updates run.
void settle(int ms = 0);

// One key, pressed and released, into whatever has the keyboard now.
void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Each character of the text as a key of its own.
void type(const QString &text);
// Tab, and the time a field takes to select its text on arrival.
void tab(int times = 1);
// Types the text into the field that has the focus, replacing its text,
// then Tab.
void fill(const QString &text);

// The menu bar's menu whose mnemonic is pressed with Alt (then the arrow keys
// when menus share the letter), and in it the entry
// of that text (without its '&'): by the entry's own mnemonic when it has
// one, else by the arrow keys and Return. False when either is not found or
// does not open.
bool chooseMenu(QMainWindow *window, const QString &menuTitle, const QString &entry);
// In an open menu (a context menu), the entry at the path ("Selection/Apply
// to nodes"), submenus entered by the arrow keys; a submenu at the end of
// the path is left open.
bool chooseInOpenMenu(const QString &path);
// Opens the widget's context menu by a right click near its bottom left
// corner and chooses the entry at the path.
bool chooseInContextMenu(QWidget *window, const QString &path);
// Does what opens a menu (a right click) and runs the work inside the menu
// once it is open; the menu is closed after. The work's answer, false when
// no menu opened.
bool inMenu(const std::function<void()> &open, const std::function<bool()> &inside);
// The same with the widget's context menu, opened as above.
bool inContextMenu(QWidget *window, const std::function<bool()> &inside);
// The entry of that text in a non-editable combo: by the arrow keys when
// the combo has the focus, else in its list opened by a click.
bool chooseInCombo(QComboBox *combo, const QString &text);

// The shown top-level windows (no popups or tool tips).
QList<QWidget *> topLevelWindows();
// The shown window of the class, or null (the journeys open one of each).
template <class T> T *shownWindow() {
  for (QWidget *w : topLevelWindows())
    if (T *found = qobject_cast<T *>(w))
      return found;
  return nullptr;
}
// A main window on a new model, shown and active, whose file dialogs
// answer the path (null when it could not be made active).
std::unique_ptr<QMainWindow> startMainWindow(const QString &fileName);
// Waits until the window of the class is shown, and returns it (null when
// none is within the bound).
template <class T> T *awaitWindow() {
  T *w = nullptr;
  if (!QTest::qWaitFor([&w] { return (w = shownWindow<T>()) != nullptr; }, patience))
    qWarning("awaitWindow: no %s shown", T::staticMetaObject.className());
  return w;
}
// Opens the window by the menu and returns it, active.
template <class T> T *openByMenu(QMainWindow *window, const QString &menu, const QString &entry) {
  if (!chooseMenu(window, menu, entry))
    return nullptr;
  T *w = awaitWindow<T>();
  if (w && !activate(w))
    return nullptr;
  return w;
}

// Where a world point is drawn in the view, in the view's coordinates.
QPoint pointOf(worldWidget *view, const vector3 &at);
// A click at a point of the widget, as the mouse gives it; a widget of
// another window makes that window active first (click to focus).
void click(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Gives the field the focus by a click unless it has it already (fields
// that Tab passes over, such as a property window's name).
void focusField(QWidget *field);
// Items typed into a property window as a person does: for each row, its
// first text in the Name field, Tab, then each further text with a Tab.
void typeItems(QWidget *nameField, const QList<QStringList> &rows);

// Clicks the tick of the shown list row of that name (a membership of a
// property window); false when there is no such row.
bool clickListTick(QListView *list, const QString &name);
// Whether that row is ticked.
bool listTicked(QListView *list, const QString &name);
// The cell of the table under the header of that text, in the row whose
// first column shows the name (invalid when there is none).
QModelIndex cellOf(QTableView *table, const QString &header, const QString &name);

// What the view shows now, after it has painted.
QImage grabView(worldWidget *view);
// Waits until the view has come to rest (a flight to a new viewpoint, as
// after New and Open, has ended), as a person waits before clicking in it.
bool waitForRest(worldWidget *view);
// The pixels of the area (the whole image when empty) that pass the test.
int countPixels(const QImage &image, const std::function<bool(QRgb)> &test,
                const QRect &area = QRect());
// The pixels of the area that differ between two pictures of one size.
int differingPixels(const QImage &a, const QImage &b, const QRect &area = QRect());
// Whether the colour is near the reference (each channel within tolerance).
bool near(QRgb colour, QRgb reference, int tolerance = 24);
} // namespace journey

class document;
namespace journey {
// Every row of every table of the document as its cells show it (display
// text and tick of each top-level cell and of the child rows under it), one
// line per row, prefixed by the table's entity type: two documents that
// give the same lines hold the same model as a person sees it.
QStringList tableRows(const document *doc);
} // namespace journey

class viewBaseclass;
class viewCAD;
namespace journey {
// The drawing window, opened by Edit > CAD... and active (null when it does
// not open).
viewCAD *openCAD(QMainWindow *window);
// From now on, adds to the list each message the window gives the status
// bar while it lives (the list must outlive what the window says): the
// construction's own, or with `everything` also the emptied bar and the
// pointer's place in brackets.
void collectMessages(viewBaseclass *window, QStringList &said, bool everything = false);
} // namespace journey
