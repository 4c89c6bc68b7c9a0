#pragma once
// The CAD window: the small tool window from which drawing objects (points,
// lines, circles, planes, dimensions, inks and texts) are built by picking
// geometry in the sheets' 3D views. It holds one construction at a time: the
// tool, the working plane, the style, the object under construction and the
// picks made so far. `construct` turns each pick into the next parameter of
// that object by the rules of its tool; the pick handlers that feed it and
// the small evaluation routines it reads geometry with live here too.

#include "entities/objparametric.h"
#include "entities/ptrarray.h"
#include "entities/vectors.h"
#include "views/viewbaseclass.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class absStyle;
class modelBaseclass_statics;
class objCircle;
class objDimension;
class objInk;
class objLine;
class objMember;
class objNode;
class objPlane;
class objPoint;
class objText;
struct nearestSnap_t;

// One pick of the construction engine.
struct cadPick_t {
  bool valid = false;
  bool shift = false;
  vector3 mousePoint;
  vector3 rayDirection;
  vector3 snapPosition;
  objNode *node = nullptr;
  objMember *member = nullptr;
  objPoint *point = nullptr;
  objLine *line = nullptr;
  objCircle *circle = nullptr;
  objPlane *plane = nullptr;
  objDimension *dimension = nullptr;
  objInk *ink = nullptr;
  objText *text = nullptr;
  objLine *secondLine = nullptr;
  objCircle *secondCircle = nullptr;
  QString userText;
};

// A plane value: normal, origin, in-plane x axis and y axis (normal x x).
struct planeFrame_t {
  vector3 normal;
  vector3 origin;
  vector3 xAxis;
  vector3 yAxis;
};

// Evaluation of a formula text in a temporary expression; each is true when
// the text yields the values it asks for, and leaves its outputs alone
// otherwise (evaluateTempValues hands back whatever numbers it got).
bool evaluateTempValues(const QString &text, std::size_t count, std::vector<double> &values);
bool evaluateTempPoint(const QString &text, vector3 &point);
bool evaluateTempLine(const QString &text, vector3 &point, vector3 &direction);
bool evaluateTempPlane(const QString &text, planeFrame_t &plane);
// One entry of a list (negative indexes count from the end).
bool evaluateStepPoint(const QStringList &list, int index, vector3 &point);
bool evaluateStepCircle(const QStringList &list, int index, vector3 &centre, vector3 &normal,
                        double &radius);
// Every number of the object's definition as it stands, without touching
// the object.
void evaluateDefinition(const objectParametric *object, const QString &prefix,
                        std::vector<double> *values);

class viewCAD : public viewBaseclass {
  Q_OBJECT
public:
  viewCAD(document *doc, QWidget *parent, Qt::WindowFlags flags = Qt::WindowFlags());
  ~viewCAD() override;

  QString settingsGroup() const override;
  int editedType() const override;
  bool objectClickedReference(QWidget *field, const mouseClicked_t *click,
                              const nearestObject_t *nearest, bool *advance) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool event(QEvent *event) override;

  // The construction engine: one pick, committed or previewed, or the
  // move-last gesture of an edit.
  void construct(const cadPick_t &pick, bool commit, bool moveLast);

  // The solution choosers: the index of the combination of choices whose
  // result passes nearest the picks, -1 when none could be scored.
  int chooseDimensionSolution(const cadPick_t &pick1, const cadPick_t &pick2,
                              const cadPick_t &pick3);
  int chooseLineSolution(const cadPick_t &pick1, const cadPick_t &pick2, bool firstCounts);
  int chooseCircleSolution(const cadPick_t &pick1, const cadPick_t &pick2, const cadPick_t &pick3);

  // The values one step of the engine works with; the tool rules read them
  // and set the three result flags.
  struct step_t {
    cadPick_t pick;
    bool commit = false;
    QString S, Sf;
    QStringList R;
    cadPick_t last, first, secondLast;
    // The first and last parameter's picks; their formulas are not copied.
    objectParametric::parameter_t firstParameter, lastParameter;
    QString W;
    bool oriented = false;
    planeFrame_t plane;
    vector3 Q;
    QString P;
    QString nodeText, memberText, intersectionText, mouseText, rayText;
    objectParametric::parameter_t C;
    bool hasC = false;
    bool finished = false, moreClicks = false, planeOnCommit = false;
    // The pick is refused and the construction stays as it was before it:
    // set by the engine when the finishing click left the object without a
    // value, or by a rule with its `refusal`, told as a notice.
    bool refused = false;
    // Set by a rule that does not take the pick: why, and what it takes.
    QString refusal;

    bool typed() const;
    bool empty() const;
    bool intersection() const;
  };
  // The rule of one tool; issue-independent tools install theirs in the
  // table of `toolRules`.
  using toolRule_t = void (*)(viewCAD &cad, step_t &step);

  // ---------------------------------------------------------------- state
  QSortFilterProxyModel *planeProxy = nullptr;
  QSortFilterProxyModel *styleProxy = nullptr;
  int tool = 0;
  QComboBox *planeCombo = nullptr;
  QLabel *planeLabel = nullptr;
  QComboBox *styleCombo = nullptr;
  std::array<QAction *, 7> toolActions{};
  QLineEdit *exprEdit = nullptr;
  bool isNewObject = false;
  // Of a new object: whether the document was marked before its creation,
  // and the document's count of marks right after it. Left, the object
  // takes the mark back when nothing else marked the document meanwhile.
  bool markedBeforeNew = false;
  quint64 marksAfterNew = 0;
  const objPlane *workingPlane = nullptr;
  const objLine *workingLine = nullptr;
  const objCircle *workingCircle = nullptr;
  const absStyle *style = nullptr;
  const absStyle *chosenStyle = nullptr;
  objectParametric *constructed = nullptr;
  ptrarray<abstractEntity> ignoredEntities;
  // The string of a text when its edit began (the edit may change it).
  QString savedString;
  // The definition's text and the style of the object when its edit began:
  // Escape puts them back, and so does the Undo of the finished edit.
  QString savedDefinition;
  absStyle *savedStyle = nullptr;
  std::vector<cadPick_t> picks;

  document *ownerDocument() const { return doc; }
  // The rules of the seven tools, in tool order; an empty entry accepts no
  // pick.
  static std::array<toolRule_t, 7> toolRules;
  // The drawing-object table of a tool (1 to 7), or null.
  modelBaseclass_statics *toolModel(int toolNumber) const;
  // The construction prefix of a tool ("point:" ...).
  static QString toolPrefix(int toolNumber);
  // The entity's pick record field filled from an identity (both entities of
  // an intersection); the object under construction never enters one.
  void sortIntoPick(abstractEntity *first, abstractEntity *second, cadPick_t &pick) const;
  // Why the object is not made while it reads the item, which is not valid:
  // the item and what it lacks.
  static QString notMadeReading(const objectParametric *object, const abstractEntity *item);
  // The document's default style, or null.
  absStyle *defaultStyle() const;
  // The style the object under construction takes: a new one the window's
  // style (the default when none is chosen), an edited one its own unless
  // a style was chosen while editing.
  absStyle *styleGiven() const;

signals:
  void signal_ignoreEntity(const abstractEntity *entity, bool ignore);
  void signal_ignoreEntity(ptrarray<abstractEntity> entities, bool ignore);

public slots:
  void slot_clearTool();
  void slot_abandonEdit();
  void slot_startEdit(abstractEntity *entity);
  void slot_worldComplexPicked(nearestSnap_t &snap,
                               std::vector<abstractEntity::identity_t> identities);
  void slot_worldPicked(nearestSnap_t snap);
  void slot_styleChosen(const absStyle *style);
  void slot_planeChosen(const objPlane *plane);
  void slot_planeChosen(const objLine *line);
  void slot_planeChosen(const objCircle *circle);

private slots:
  void slot_toolChosen(QAction *action);
  void slot_userValueEntered();
  void slot_planeChosen(int row);
  void slot_styleChosen(int row);

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  // The values of one step before the tool's rule runs; false when the
  // working plane does not evaluate (the step is refused).
  bool prepareStep(step_t &s);
  void endStep(step_t &s);
  void moveLast(step_t &s);
  void finishConstruction();
  // Why the object has no value (the item it reads that is not valid, and
  // what that item lacks, or what the construction could not solve); empty
  // when it has one.
  QString whyNotMade(const objectParametric *object) const;
  void restoreChosenStyle();
  // Selects the combo entry whose text is the name (-1 when none).
  static void selectByName(QComboBox *combo, const QString &name);
  // Lets go of whatever the window holds that is leaving its table.
  void entitiesLeaving(const std::vector<const abstractEntity *> &gone);
  void watchTable(modelBaseclass_statics *table);
  // Removes a new object from its table without an undo record, and takes
  // its creation record out of the undo list.
  void deleteDrawingObject(objectParametric *object);
  QActionGroup *toolGroup = nullptr;
};
