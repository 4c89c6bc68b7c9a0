#pragma once
// The drawing of the advanced section generator: construction lines,
// construction circles and inked boundaries, each kept as the steps it was
// drawn with (clicked points, references to earlier elements, intersections,
// value formulas over named variables) and solved again from them whenever
// what it depends on changes. The whole drawing is one line of text, which is
// also the unit of its own undo list.

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPen>
#include <QPointer>
#include <QPolygonF>
#include <QStringList>

class QGraphicsItem;
class QPainterPath;
class QGraphicsPathItem;
class QGraphicsView;
class QMenu;
class vector2;

class advancedGeneratorScene : public QGraphicsScene {
  Q_OBJECT

public:
  // One definition step. Both references negative: a free point at (x, y);
  // ref1 alone: a reference to that element; both: their intersection.
  struct step_t {
    bool shift = false;
    double x = 0, y = 0;
    bool pending = false; // flip is still to be derived from (x, y)
    int ref1 = -1, ref2 = -1;
    QString text; // a value formula; once filled in it governs
    bool flip = false;

    bool isFreePoint() const { return ref1 < 0 && ref2 < 0; }
    bool isIntersection() const { return ref1 >= 0 && ref2 >= 0; }
    bool isReference() const { return ref1 >= 0 && ref2 < 0; }
    QString encode() const;
    // Texts that would break the fields when written again are left out and
    // added to refused.
    void decode(const QString &text, QStringList *refused);
  };

  // One element: type 1 line, 2 circle, 3 inked boundary. A line keeps a
  // point (x, y) and its unit direction (u, v); a circle its centre and its
  // signed radius in both u and v.
  struct element_t {
    int type = 0;
    QString signature;
    QList<step_t> steps;
    QGraphicsPathItem *item = nullptr; // owned by the scene
    double x = 0, y = 0, u = 0, v = 0;

    QString encode() const;
    void decode(const QString &text, QStringList *refused);
  };

  struct variableValue_t {
    double value = 0;
    bool evaluated = false;
  };

  // The view is used for panning (its scroll bars) and may be null.
  explicit advancedGeneratorScene(QGraphicsView *view, QObject *parent = nullptr);
  ~advancedGeneratorScene() override;

  // The formula evaluator: a NaN for anything it cannot read.
  double evaluate(const QString &text) const;

  // Solving.
  void updateElementGeometry(element_t &e);
  void solveWithDependants(int index);
  bool intersectElements(int a, int b, bool second, vector2 *out) const;
  int indexOfItem(const QGraphicsItem *item) const;
  void updateReferenceHighlight();
  void evaluateVariables();
  double distanceToElement(const element_t &e, const vector2 &p, double tolerance) const;
  bool tangentPointOnCircle(const vector2 &p, const element_t &circle, bool second,
                            vector2 *out) const;
  bool commonTangentPoints(const element_t &a, const element_t &b, bool sideA, bool sideB,
                           vector2 *onA, vector2 *onB) const;
  static void bisectorDirection(vector2 a, vector2 b, bool flipA, bool flipB, vector2 *out);
  static bool intersectLines(const element_t &a, const element_t &b, vector2 *out);
  static bool intersectLineCircle(const element_t &line, const element_t &circle, bool second,
                                  vector2 *out);
  static bool intersectCircles(const element_t &a, const element_t &b, bool second, vector2 *out);
  static void perpendicularFoot(const vector2 &p, const element_t &line, vector2 *out);

  // The first inked boundary the mesher cannot take, with the message that
  // says why: a point that is not a number or lies beyond
  // sectionTessellator::maxCoordinate, or a drawing far longer than it is
  // wide (beyond sectionTessellator::maxAspect). -1 when it takes them all.
  int unmeshableInk(QString *why) const;

  // Touching circles.
  void solveCircleTwoRefsValue(step_t &a, step_t &b, step_t &v, vector2 *centre,
                               double *radius) const;
  void solveCircleThreeRefs(step_t &a, step_t &b, step_t &c, vector2 *centre, double *radius) const;

  // The drawing text and its history.
  static const QString &defaultDrawingText();
  QString stateText() const;
  void loadStateText(const QString &text);
  void emitChangedInternal();
  void pushUndo(const QString &previous);
  void resetHistory();
  void reload(const QString &text);
  void reloadAsChange(const QString &text);
  // What the generator panel does to show a stored drawing (no history) and
  // to put one in as an undoable change; an empty text is the default
  // drawing, and an unchanged one changes nothing.
  void loadState(const QString &text);
  void replaceDrawing(const QString &text);

  // Interaction.
  void clearScene();
  void removeMeshOverlay();
  void setPenScale(double scale);
  void commitClick();
  void styleElement(element_t &e);
  // Removes the elements (the context menu's "Delete"), refused with the
  // "Generator" warning while another element refers to one of them.
  void deleteElements(QList<int> doomed);
  void syncFormulaField();
  void updateSelectionHighlight();
  static QString renameInFormula(const QString &text, const QString &oldName,
                                 const QString &newName);
  static QString elementLabel(const element_t &e, int index);
  static QString elementDescription(const element_t &e);
  // Refuses (with a message) a name or formula that would break the fields of
  // the drawing text.
  static bool acceptableText(const QString &text);
  static bool breaksFields(const QString &text);

  // What the panel and the tests read.
  const QList<element_t> &elementList() const { return elements; }
  const QMap<QString, QString> &formulas() const { return variableFormulas; }
  const QMap<QString, variableValue_t> &values() const { return variableValues; }
  const QList<int> &selectedElements() const { return selection; }
  const QStringList &undoList() const { return undoTexts; }
  bool historyTruncated() const { return undoTruncated; }
  const QString &announcedText() const { return lastStateText; }
  const step_t &pointerStep() const { return liveStep; }
  const element_t &drawnElement() const { return workElement; }
  int editedElement() const { return editedIndex; }
  int currentTool() const { return tool; }
  double currentPenScale() const { return penScale; }
  QGraphicsPathItem *referenceHighlightItem() const { return referenceHighlight; }
  QGraphicsPathItem *selectionHighlightItem() const { return selectionHighlight; }
  // The mesh that the last Generate shows over the drawing (null: none),
  // and its polygons.
  QGraphicsItem *meshOverlayItem() const { return meshOverlay; }
  const QList<QPolygonF> &meshShown() const;
  // How long Generate works before it shows its progress and a Stop button.
  static int progressDelayMs;
  // Waits at most `msecs` until no Generate meshes any more, also one that
  // was stopped and is ending; false when one still runs.
  static bool waitForMeshing(int msecs);
  QMenu *openMenu() const;          // the context menu while it is open
  const QPen &pen(int which) const; // 0 work, 1 construction, 2 value construction, 3 ink

signals:
  void signal_generate(QList<QPolygonF> outlines);
  void signal_tooltip(QString text);
  void signal_setUserValue(QString text);
  void signal_memoryClear();
  void signal_memorySet(QString name, QString formula);
  void signal_memoryEvaluation(QString name, QString value);
  void signal_changedInternal();
  void signal_changed(QString text);
  void signal_canUndo(bool can);

public slots:
  // Meshes the inked area (shown over the drawing) and emits signal_generate.
  void slot_prepareForGenerator();
  void slot_abandonEdit();
  void slot_setTool(int id);
  void slot_userValueEntered(QString text);
  void slot_memoryRenamed(QString oldName, QString newName);
  void slot_memoryCreate(QString name, QString formula);
  void slot_memorySet(QString name, QString formula);
  void slot_popUndo();

private slots:
  void slot_changedDelay();

protected:
  void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
  void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
  // The crossing check and, where nothing crosses, the mesh, on a thread of
  // their own while the windows wait; false when they were stopped (by the
  // person, by the scene going or by the program leaving): the mesher is
  // then told to stop, and nothing of the scene may be touched.
  bool prepareOffThread(const QPainterPath &inked, const QList<QPainterPath> &boundaries,
                        QList<QPair<int, int>> *crossing, bool *more, QList<QPolygonF> *mesh);

  struct parser_t;
  double evaluateIn(const QString &text, parser_t &outer) const;
  double parseComparison(parser_t &p) const;
  double parseSum(parser_t &p) const;
  double parseProduct(parser_t &p) const;
  double parsePower(parser_t &p) const;
  double parseUnary(parser_t &p) const;
  double parsePrimary(parser_t &p) const;
  static double scanNumber(parser_t &p);
  double variableValue(const QString &identifier, parser_t &p, bool *isVariable) const;
  void variablesChanged();

  const element_t *elementAt(int index) const;
  void solveLine(element_t &e);
  void solveCircle(element_t &e);
  void solveTouchingCircle(element_t &e);
  void solveInk(element_t &e);
  bool stepPoint(step_t &s, vector2 *out) const;
  int stepKind(const step_t &s) const;
  void solveAll();
  void checkReferences(element_t &e, int index) const;
  void connectChangeNotice(bool on);
  void replaceWith(const QString &text);
  void editElement(int index);
  void openContextMenu(const QPoint &screenPos);
  // Whether a click there repeats the edit's last click on the element it
  // referred to.
  bool repeatsReference(const QPointF &at) const;
  void pan(const QPoint &screenPos);

  QGraphicsView *view;
  int tool = 0;
  step_t liveStep;
  element_t workElement;
  int editedIndex = -1;
  QList<element_t> elements;
  QMap<QString, QString> variableFormulas;
  QMap<QString, variableValue_t> variableValues;
  QList<int> selection;
  QString lastStateText;
  QStringList undoTexts;
  bool changePending = false;
  bool undoTruncated = false;
  QPen workPen, constructionPen, valueConstructionPen, inkPen;
  double penScale = 1;
  bool doubleClicked = false;
  bool dragging = false;
  QPoint pressScreenPos, lastScreenPos;
  QPointF pressScenePos;
  QGraphicsPathItem *referenceHighlight = nullptr;
  QGraphicsPathItem *selectionHighlight = nullptr;
  QGraphicsItem *meshOverlay = nullptr; // one item that draws the whole mesh
  QPointer<QMenu> contextMenu;

  // Case-folded variable name -> the first such name in ascending order;
  // rebuilt when the names change.
  mutable QHash<QString, QString> nameIndex;
  mutable bool nameIndexValid = false;
  // Values of variables whose evaluation met no cycle, while one evaluation
  // (or one pass over the variables) runs.
  mutable QHash<QString, double> *evaluationCache = nullptr;
};
