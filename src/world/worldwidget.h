#pragma once
// The OpenGL view of the 3D world. It knows no model: what it draws it asks
// for through signals, answered synchronously while its context is current.
// It keeps four display lists per GL context (scene, labels, highlights,
// pick), compiles them again only when flagged, replays them in every paint
// and issues the real-time and overlay passes anew. It also owns navigation:
// drags, the wheel, fly mode, animated moves, standard views and camera
// flights.

#include "entities/abstractentity.h"
#include "entities/glimage.h"
#include "entities/ptrarray.h"
#include "world/glstate.h"
#include "world/picking.h"
#include "world/renderdetail.h"
#include "world/viewpoint.h"

#include <QElapsedTimer>
#include <QFont>
#include <QMap>
#include <QOpenGLWidget>
#include <QPoint>
#include <QRgb>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QLabel;
class QDragMoveEvent;
class QDropEvent;
class QRubberBand;
class QOpenGLContext;
class absCamera;
class displaySettings;
class glPixelList_t;
class glTexture_t;
class objNode;
class QImage;
class QPixmap;
class absSheet;
class offscreenRenderer;

class worldWidget : public QOpenGLWidget {
  Q_OBJECT
  friend class offscreenRenderer;

public:
  enum listIndex_t { listScene = 0, listLabels, listHighlights, listPick, listModes, listTotal };
  static constexpr int moveSteps = 10;
  static constexpr int moveStepMs = 25;
  static constexpr int flyStepMs = 20;

  // The format every world view uses: compatibility profile with depth.
  static QSurfaceFormat glFormat(int samples = 0);

  worldWidget(viewpoint_t *viewpoint, displaySettings *settings, bool whiteBackground,
              QWidget *parent = nullptr);
  ~worldWidget() override;

  // The paper of the sheet shown (millimetres); 0 by 0 for none. The drawing
  // area then keeps the paper's aspect inside the widget.
  void setPaper(double widthMm, double heightMm, const QString &sheetName = QString());
  void detachDisplaySettings();
  void setDisplaySettings(displaySettings *settings);
  displaySettings *settings() const { return display; }
  viewpoint_t *viewpoint() const { return view; }
  // Called when the sheet shown is about to go (the widget itself is deleted
  // later): motions stop and pending ticks, flights and thumbnails do nothing,
  // since the viewpoint and settings they would touch are gone.
  void retire();

  // Flags the main window sets.
  bool active = false;
  bool thumbnailsEnabled = false;
  bool letterbox = false;
  bool triadShown = true;
  bool highlightsShown = true;
  bool regenerateAll = true;
  bool regenerateHighlights = true;
  // The animated mode shapes alone (their list, made by the modes pass).
  bool regenerateModes = true;

  renderDetail_t renderDetail;

  // Display lists of the current context.
  void ensureLists();
  void selectCurrentLists();
  void regenerateLists();
  void regenerateHighlightList();
  void regenerateModeList();
  unsigned int currentList(int which) const { return lists[which]; }
  // Keeps a texture alive as long as the list being compiled uses it.
  void useTexture(const std::shared_ptr<glTexture_t> &texture);
  // Draws an image at a raster position as glImage_t::draw does. In a list
  // being compiled, images that share their pixels (shared labels) call one
  // list of those pixels in this context instead of each holding a copy.
  void drawImage(const glImage_t &image, double x, double y, double z, bool centred);
  // A value label of a figure at a node, centred at `at`: drawn by every
  // paint after the label list, where the labels of one node are moved
  // apart on screen so that none covers another however the view turns.
  void addNodeLabel(const vector3 &node, const vector3 &at, const glImage_t &image);
  // The label image of a text in a font and colour, made by `render` on
  // first use and shared by every label that shows the same.
  const glImage_t &sharedLabel(const QString &text, const QFont &font, QRgb colour,
                               const std::function<QImage()> &render);
  int sharedLabelCount() const { return int(labelImages.size()); }
  int contextsWithLists() const { return int(contextLists.size()); }

  // The texture of a label image (a dimension's value, a text) in the
  // current context: uploaded on first use, kept while paints keep showing
  // that image, released with the context.
  const glTexture_t *labelTexture(const glImage_t &image);
  // The support picture of a node that has a DOF, centred on the node.
  void drawSupportPicture(const objNode *node);

  void pushGLState();
  void popGLState();
  void clearDrawingArea();
  void updateLabelFont();
  double mmToPixels(double mm) const { return mm * drawingPixelsPerInch / 25.4; }
  // A size given at 300 dots per inch in drawing pixels.
  QSize scaleFrom300Dpi(const QSize &size) const;
  // The corners of a w by h pixel rectangle whose first corner is the
  // anchor's window position offset by (dx, dy), at the anchor's depth;
  // counter-clockwise on screen.
  void screenRectCorners(const vector3 &anchor, int dx, int dy, int w, int h,
                         vector3 corners[4]) const;
  // The view transform of the last paint (column-major).
  const double *modelviewMatrix() const { return modelview; }
  void scheduleThumbnail();
  // Whether the lists of the widget's own context hold what it shows now
  // (compiled, nothing flagged to compile again): a thumbnail is then drawn
  // from them, compiling nothing.
  bool hasCurrentLists() const;
  // Whether those lists were also compiled at the widget's present size: a
  // sheet shown again is then only painted.
  bool showsCurrentLists() const;
  // Compiles the lists in the widget's own context while it is not on
  // screen (the sheet of another tab), so that its thumbnail draws from
  // them and showing the sheet again paints them as they are. False when it
  // has no context (it never drew) or was retired.
  bool compileOwnLists();
  // For a widget on screen whose next paint compiles its lists: the
  // thumbnail waits for that paint, which schedules it (true). False when
  // the thumbnail should be made now.
  bool thumbnailAfterPaint();
  // While a scheduled thumbnail is outstanding (also while its signal is
  // being answered).
  bool thumbnailIsPending() const { return thumbnailPending; }

  // Pictures of this view made off screen, under other display settings, a
  // viewpoint copied into the view's own (it stays) and another sheet's
  // paper. The view's settings, paper and resolution come back afterwards,
  // the lists compiled for the picture are freed (signal_contextDestroyed)
  // and the next paint compiles its own again. A size of no pixels is
  // refused: a null picture.
  // The thumbnail draws a copy of the settings without supports, releases,
  // axes, textures, labels and stresses at the lowest quality. A widget
  // with current lists of its own (hasCurrentLists) draws its thumbnail from
  // them in a context that shares them: its scene as shown, without labels,
  // highlights and triad, and the real-time pass under the copy; nothing is
  // compiled or freed, and its lists stay current.
  QPixmap renderThumbnail(const displaySettings *settings, const viewpoint_t *viewpoint, int side);
  // A picture of any size: beyond what one render may take it is rendered
  // smaller and scaled up. With a dpi, labels and line widths follow it and
  // the picture carries it as dots per metre.
  QImage renderToImage(displaySettings *settings, const viewpoint_t *viewpoint,
                       const absSheet *sheet, int width, int height, int dpi);
  // Records the flight of the viewpoint's camera: a frame of 50 ms flight
  // time each, written as PNG files into the frame folder and made into a
  // film by the converter (film.h). True when a film was made; otherwise
  // the person was told why and the frames stay.
  bool recordFilm(displaySettings *settings, const viewpoint_t *viewpoint, const QSize &size,
                  const QString &frameDirectory, const QString &outputFile);

  // Projection and view.
  void setProjection(int fittedWidth, int fittedHeight);
  void resetModelview();
  void setView(const vector3 &eye, const vector3 &target);
  void setView(const vector3 &target) { setView(view->eyePosition(), target); }
  void rotateView(vector3 axis, double angle, bool inViewAxes);
  vector3 projectToWindow(const vector3 &world) const;
  vector3 projectToWidget(const vector3 &world) const;
  vector3 unprojectFromWindow(const vector3 &window) const;
  vector3 unprojectFromWidget(double x, double row, double depth) const;

  // Drawing area and resolution, as the last resize left them.
  QSize fullSize() const { return {fullWidth, fullHeight}; }
  QSize fittedSize() const { return {fittedWidth, fittedHeight}; }
  QPoint margins() const { return {marginX, marginY}; }
  int renderDpi() const { return renderDotsPerInch; }
  int screenDpi() const { return screenDotsPerInch; }
  float pixelZoom() const { return zoomOfPixels; }
  double symbolScale() const { return symbolScaleFactor; }
  QPoint triadOrigin() const { return triadOriginPoint; }
  const QPoint *triadLabelPoints() const { return triadLabels; }
  bool isMultisampleCapable() const { return multisampleCapable; }

  // Navigation state.
  bool isFlying() const { return flying; }
  bool isCameraFlightOn() const { return cameraFlightOn; }
  int movesLeft() const { return takeMeThereStepsLeft; }
  int cameraSpeed() const { return speed; }
  double flightTime() const { return flightMs; }
  int frameStep = 100;
  // The last snap reported; identity 0 when nothing is snapped.
  nearestSnap_t storedSnap;
  mouseClicked_t clickRecord;
  // Identities accepted by the last hover or click pick.
  std::vector<abstractEntity::identity_t> complexPickList;
  // Types a click may snap to (sorted; empty = all) and entities every pick
  // passes over.
  const QWidget *snapFilterOwner = nullptr;
  std::vector<int> snapFilter;
  ignoredIdentities_t ignoreList;
  bool isAtRest() const { return atRest; }
  const QFont &labelFontOf() const { return labelFont; }
  const QFontMetrics &labelFontMetrics() const { return *labelMetrics; }

  // Picking in OpenGL selection mode: the hit count of a pixel region
  // (negative when the buffer overflowed), the snap under a point and the
  // identities in an area.
  int pickRegion(int x1, int y1, int x2, int y2, bool wholeBuffer = false);
  nearestSnap_t pickAt(const QPoint &point, std::vector<abstractEntity::identity_t> *list, int n,
                       bool applyFilter, bool giveUp);
  void pickArea(const QRect &area, std::vector<abstractEntity::identity_t> &list);
  bool isOverTriad(const QPoint &point) const;
  int selectionBufferSize() const { return int(selectionBuffer.size()); }
  // The pick in progress, while the pick passes run: the unpicked matrices
  // and viewport, and the picked region in window coordinates (centre and
  // size, as the pick matrix takes them). A pass may issue only what can
  // touch the region.
  struct pickFrame_t {
    double modelview[16];
    double projection[16];
    int viewport[4];
    double x, y, width, height;
    // An area pick asks only which entities are hit, not how deep: a pass
    // may settle an entity whose drawing certainly hits without drawing it.
    bool identitiesOnly;
  };
  const pickFrame_t *currentPick() const { return picking ? &pickFrame : nullptr; }
  // During an area pick a pass says, in its drawing order, which entity it
  // draws next and which it settles without GL (with the number of hit
  // records its drawing would leave), so that the identities come in the
  // order of a pass that draws them all.
  void pickIssued(abstractEntity::identity_t identity) { pickEvents.push_back({identity, 0}); }
  void pickSettled(abstractEntity::identity_t identity, int records) {
    pickEvents.push_back({identity, records});
  }
  // Counts the compiles of the lists: what was measured for one generation
  // holds until the next.
  unsigned int listsGeneration() const { return generation; }
  // A pass that may fill more of the selection buffer than it holds says how
  // many entries would do, so that an area pick grows the buffer once.
  void needSelectionEntries(std::size_t entries) {
    selectionEntriesNeeded = std::max(selectionEntriesNeeded, entries);
  }
  // Hint labels placed by the overlay pass; shown only while every paint
  // asks for them.
  void showHintLabel(const QString &text, const QPoint &centre);

signals:
  void signal_worldRenderDetermine(const worldWidget *view, renderDetail_t &detail);
  void signal_worldContextSetup(const worldWidget *view);
  void signal_worldGenerateRender(const worldWidget *view);
  void signal_worldRenderScene(worldWidget *view);
  // What moves with the animation time (mode shapes), in a list of its own
  // drawn after the scene, so that a time step compiles only that.
  void signal_worldRenderModes(worldWidget *view);
  void signal_worldRenderLabels(worldWidget *view);
  void signal_worldRenderRealtime(worldWidget *view);
  void signal_worldRenderHighlights(worldWidget *view);
  void signal_worldRenderOverlay(worldWidget *view);
  void signal_worldPick(worldWidget *view);
  void signal_worldPickRealtime(worldWidget *view);
  void signal_newThumbnail(const worldWidget *view);
  void signal_restoreFocus();
  void signal_contextDestroyed(const QOpenGLContext *context);
  void signal_getGeometricalCentroid(const worldWidget *view, vector3 *centre, double *radius);
  void signal_mobileLinkActivated(QString link);
  void signal_worldPicked(nearestSnap_t snap);
  void signal_worldPickedTracking(nearestSnap_t snap);
  void signal_worldComplexPicked(nearestSnap_t &snap,
                                 std::vector<abstractEntity::identity_t> &identities);
  void signal_worldSelected(std::vector<abstractEntity::identity_t> identities, bool doubleClick);
  void signal_worldDeselected(std::vector<abstractEntity::identity_t> identities, bool doubleClick);
  void signal_worldClicked(const mouseClicked_t *click);
  void signal_worldApproximateMousePos(vector3 point, vector3 direction);
  void signal_worldDragAcceptReject(QDragMoveEvent *event);
  void signal_worldDragAndDrop(QDropEvent *event);
  void signal_importDrop(QDropEvent *event);

private slots:
  void slot_releaseLists(const QOpenGLContext *context);
  void slot_settingsChanged();
  void slot_updateCamera();
  void slot_updateFlight();
  // One step of a move; the move's timer takes several at once when the
  // last paint took longer than a step.
  void slot_focusMoveByStep();
  void slot_timedMoveStep();
  void slot_reduceWheelVelocity();
  void slot_createThumbnail();
  void slot_restoreBadClick();
  void slot_mobileLinkActivated(QString link);

public slots:
  void slot_badClick();
  void slot_ensureRegenerate();
  void slot_forceRegenerate();
  void slot_regenerateHighlights();
  void slot_regenerateModes();
  void slot_updateGL();
  void slot_worldTooltip(QString text);
  void slot_viewReset(bool forced);
  void slot_viewReset() { slot_viewReset(false); }
  void slot_viewSetPlane(int type);
  void slot_setCamera(absCamera *camera);
  void slot_runCamera();
  void slot_takeMeThere(vector3 target);
  void slot_takeMeThere(vector3 eye, vector3 target);
  void slot_worldSetSnapFilter(const QWidget *owner, std::vector<int> types);
  void slot_worldClearSnapFilter(const QWidget *owner);
  void slot_ignoreEntity(const abstractEntity *entity, bool ignore);
  void slot_ignoreEntity(ptrarray<abstractEntity> entities, bool ignore);

protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void resizeEvent(QResizeEvent *e) override;
  bool event(QEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dropEvent(QDropEvent *e) override;

private:
  struct contextLists_t {
    unsigned int base = 0;
    std::vector<std::shared_ptr<glTexture_t>> textures[listTotal];
    // The pixel lists each list calls, and those still called by pixels key.
    std::vector<std::shared_ptr<glPixelList_t>> pixels[listTotal];
    QHash<qint64, std::weak_ptr<glPixelList_t>> pixelLists;
    // Label textures by image pixels, with the paint that last showed each.
    QHash<qint64, std::pair<std::shared_ptr<glTexture_t>, unsigned int>> labelTextures;
  };

  void repaintNow();
  void beginCompile(int which);
  void endCompile(int which);
  // The list of a shared image's pixels in this context, taken by the list
  // being compiled; null outside a compile or where none can be made.
  std::shared_ptr<glPixelList_t> compiledPixels(const glImage_t &image);
  void drawNodeLabels();
  void drawTriad();
  void drawFlightIndicator();
  void startFlying(double velocity);
  void endFlying();
  void stopMotions();
  QSize fitSize(int w, int h) const;
  void onContextGoing(QOpenGLContext *context, quint64 key);
  void resolveHits(int hits, const QPoint &point, nearestSnap_t &snap,
                   std::vector<abstractEntity::identity_t> *list, bool applyFilter);
  bool mouseMovedAway(bool enabled, const QPoint &point);
  // The point under the cursor at the depth of the view centre and the ray
  // direction; reported with signal_worldApproximateMousePos.
  void approximateMousePosition(const QPoint &point, vector3 &at, vector3 &direction);
  void reportSnap(nearestSnap_t &snap);
  // What lies under the pointer at mousePosition while no button is held:
  // picked and reported, or the triad's hint.
  void pickUnderPointer(Qt::KeyboardModifiers modifiers);
  void pickAreaPart(int x1, int y1, int x2, int y2, std::vector<abstractEntity::identity_t> &list);

  viewpoint_t *view;
  viewpoint_t ownViewpoint;
  displaySettings *display;
  bool whiteBackground;
  bool multisampleCapable = false;
  bool thumbnailPending = false;
  bool thumbnailWaits = false;
  bool resizing = false;
  // How long the last paint in the widget's own context took.
  qint64 lastPaintMs = 0;
  // The settings and their change count that the last compile on screen
  // drew.
  const displaySettings *compiledSettings = nullptr;
  quint64 compiledSettingsChanges = 0;
  // The widget's size when its own lists were last compiled (sizes and
  // resolution of labels and line styles follow it).
  QSize compiledSize;
  // While a context sharing the widget's own draws from its lists: the key
  // of the widget's own context.
  quint64 borrowedLists = 0;
  double paperWidth = 0.0, paperHeight = 0.0;
  QString sheetName;

  const QOpenGLContext *initialisingContext = nullptr;
  QHash<quint64, contextLists_t> contextLists;
  quint64 listsContext = 0;
  unsigned int lists[listTotal] = {};
  int compilingList = -1;
  std::vector<std::shared_ptr<glTexture_t>> compileTextures;
  std::vector<std::shared_ptr<glPixelList_t>> compilePixels;
  // Pixel lists named while another list compiles, compiled after it.
  std::vector<std::pair<std::shared_ptr<glPixelList_t>, glImage_t>> pendingPixels;
  unsigned int compiles = 0;
  unsigned int paints = 0;
  std::unordered_map<QString, glImage_t> labelImages;
  std::vector<unsigned int> selectionBuffer;
  std::size_t selectionEntriesNeeded = 0;
  pickFrame_t pickFrame{};
  bool picking = false;
  bool areaPicking = false;
  struct pickEvent_t {
    abstractEntity::identity_t identity;
    int settledRecords; // 0: drawn, its records are in the buffer
  };
  std::vector<pickEvent_t> pickEvents;
  unsigned int generation = 0;
  QRubberBand *rubberBand = nullptr;
  QPoint bandOrigin;
  bool atRest = false;

  double modelview[16];
  double projection[16];
  int viewport[4] = {0, 0, 0, 0};

  int fullWidth = -1, fullHeight = -1, fittedWidth = -1, fittedHeight = -1;
  int marginX = 0, marginY = 0;
  int renderDotsPerInch = 96, screenDotsPerInch = 96;
  double drawingPixelsPerInch = 96.0;
  float zoomOfPixels = 1.0f;
  double symbolScaleFactor = 1.0;

  QPoint triadOriginPoint;
  QPoint triadLabels[3];
  glImage_t triadImages[4];
  QCursor *crossCursor = nullptr;
  QCursor *errorCursor = nullptr;
  QCursor *currentCursor = nullptr;
  QCursor *savedCursor = nullptr;
  QFont labelFont;
  std::unique_ptr<QFontMetrics> labelMetrics;
  QMap<QLabel *, bool> hintLabels;

  // Navigation
  QPoint mousePosition, lastPosition;
  Qt::MouseButtons pressButtons;
  bool dragging = false;
  QElapsedTimer moveClock;
  // Picks where the pointer stopped when its last move came too soon after
  // the previous pick to be picked itself.
  QTimer restingPick;
  double panDepth = 0.0;
  bool flying = false;
  double flyVelocity = 0.0;
  QPoint flyReference;
  int steerX = 0, steerY = 0;
  double bankAngle = 0.0;
  int takeMeThereStepsLeft = 0;
  bool retired = false;
  vector3 targetStep, eyeStep;
  bool cameraFlightOn = false;
  QElapsedTimer flightClock;
  double flightMs = 0.0;
  qint64 lastElapsed = 0;
  int speed = 100;
  QString filmPrefix;
  QString filmOutput;
  int frameCounter = 0, filmCounterA = -1, filmCounterB = -1;
  int frameWidth = 0, frameHeight = 0;
  // The context, surface and frame buffer of every off-screen picture.
  std::unique_ptr<offscreenRenderer> offscreenTarget;
  offscreenRenderer &offscreen();
};
