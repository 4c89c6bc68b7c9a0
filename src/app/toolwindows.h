#pragma once
// The tool windows that the main window opens, by kind. Their classes live
// in the layers above the shell, so the shell never names them: each layer
// installs into the main window one factory per window kind it brings
// (`mainWindow::setOpener`), and the layer that knows the property-window
// base installs the few services the shell asks of any tool window. A
// window joins the program as one entry; until its entry is installed, the
// command that opens it is shown disabled.

#include <QString>
#include <functional>

class QWidget;
class abstractEntity;
class mainWindow;
class modelBaseclass_statics;
struct mouseClicked_t;
struct nearestObject_t;

enum class windowKind {
  title,
  expression,
  cad,
  resource,
  group,
  style,
  sheet,
  dof,
  node,
  material,
  sectionLibrary,
  asg,
  sectionType,
  member,
  loadcase,
  nodeLoad,
  distLoad,
  settlement,
  lof,
  thermal,
  swaycase,
  masscase,
  naturalMode,
  forcing,
  footfall,
  combination,
  resultStatics,
  resultNaturalMode,
  resultForcedDynamic,
  resultFootfall,
  report,
  camera,
  // Made once per attached document, shown on demand.
  selection,
  displaySettings,
  count
};

// Builds a new window of its kind for the main window (parent: the main
// window; flags: a dialog), unshown and unregistered.
using windowFactory_t = std::function<QWidget *(mainWindow &shell)>;
using calculatorFactory_t =
    std::function<QWidget *(mainWindow &shell, const QString &link, modelBaseclass_statics *model,
                            abstractEntity *entity, int column, double value)>;

// What the shell asks of a tool window beyond QWidget; installed by the
// layer of the property-window base. A window that is not such a window is
// left alone by each service.
struct toolWindowServices_t {
  // Connects the window's signals to the document, to the status bar and
  // to the snap filters of every sheet's 3D view.
  std::function<void(mainWindow &shell, QWidget *window)> wire;
  // Lets the window derive and announce its current entity.
  std::function<void(QWidget *window)> refreshCurrent;
  // The entity type the window edits in place (0: none).
  std::function<int(const QWidget *window)> editedType;
  // Shows the entity as the window's current item.
  std::function<void(QWidget *window, const abstractEntity *entity)> showEntity;
  // The construction window starts editing the drawing object; without one
  // it only ends the construction under way.
  std::function<void(QWidget *window, abstractEntity *entity)> startEdit;
  // Offers a click in a 3D view to the window's focused field.
  std::function<void(QWidget *window, const mouseClicked_t *click, const nearestObject_t *nearest,
                     bool *handled)>
      offerClick;
  // Whether the window uses plain right clicks itself (else they open the
  // 3D view's context menu).
  std::function<bool(const QWidget *window)> takesRightClicks;
  // Gives the window's last focused field its focus back.
  std::function<void(QWidget *window)> restoreFocus;
  // The settings group under which the window keeps its geometry.
  std::function<QString(const QWidget *window)> settingsGroup;
};

// Installs every layer's tool windows into the main window. Defined above
// the layers (src/windowtable.cpp, which calls each layer's install
// function); the main window's constructor calls it, so that every main
// window offers the windows the program has.
void installToolWindows(mainWindow &shell);

// True when the widget is the container or lies inside it by parentage.
bool isWidgetWithin(const QWidget *widget, const QWidget *container);
