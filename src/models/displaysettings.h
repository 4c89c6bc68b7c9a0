#pragma once
// The display options of one 3D view: what is drawn, scales, fog, quality,
// the chosen groups, loadcases, combinations, natural modes and styles, the
// highlight colours, the contour palette and the animation clock. A table
// model so that the display settings window can bind to it; stored in the
// model file as a token list (toSettingsText).
//
// The five entity lists come from table models the owner hands in; states are
// kept per entity, so removing one row never moves its neighbours' states.

#include "entities/abstractentity.h"
#include "entities/glcolour.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <functional>
#include <vector>

class modelBaseclass_statics;

class displaySettings : public QAbstractItemModel {
  Q_OBJECT
public:
  class event_settingsUpdate : public QEvent {
  public:
    enum { eventType = 1005 };
    event_settingsUpdate() : QEvent(QEvent::Type(eventType)) {}
  };

  // Columns 1 to 5 of the table, in order.
  enum list_t { listGroups = 0, listLoadcases, listCombinations, listNaturalModes, listStyles };
  static constexpr int listCount = 5;
  static constexpr int flagCount = 29;

  // The flags in storage (token) order.
  enum flag_t {
    nodes,
    supports,
    members,
    releases,
    xsections,
    memberaxes,
    textures,
    nodeloads,
    memberloads,
    settlements,
    thermals,
    lofs,
    displacements,
    reactions,
    deflections,
    axials,
    shears,
    torsions,
    moments,
    stresses,
    naturalmodes,
    labelNodes,
    labelMembers,
    labelLoads,
    constructions,
    planes,
    ink,
    dimensions,
    text
  };

  // Where the five lists come from: any model may be null (an empty list).
  // The notifier, when given, is connected by its signal_signalsUnblocked().
  struct sources_t {
    modelBaseclass_statics *models[listCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QObject *notifier = nullptr;
  };

  displaySettings(const sources_t &sources, bool connect, QObject *parent = nullptr);
  displaySettings(const displaySettings &other, bool connect, QObject *parent = nullptr);
  ~displaySettings() override;

  void assign(const displaySettings &other);
  void assignAndNotify(const displaySettings &other);
  void connectToDocument();
  const sources_t &sources() const { return source; }

  // Item model
  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

  static QString flagLabel(int row);
  // The flag shown in a table row, or -1.
  static int flagOfRow(int row);
  static QString flagWord(int flag);

  void postSettingsUpdate();
  // The same after a change of a value that the stored text holds (a flag,
  // fog, a scale, a list's state): tells signal_storedSettingsChanged first.
  void postStoredUpdate();
  // Counts the changes announced through postSettingsUpdate, so that a view
  // can tell whether it drew the latest.
  quint64 changeCount() const { return changes; }
  void setQuality(int value);
  // Whether the animation clock ticks (slot_updateTime starts it).
  bool isClockRunning() const { return clockRunning; }

  // Render queries
  const glColour_t &contourColour(double value) const;
  bool useMultisample() const { return quality > 3; }
  bool smoothShading() const { return quality > 2; }
  bool smoothLines() const { return quality == 3; }
  bool nicestHints() const { return quality > 3; }
  bool clipInsteadOfFog() const { return fogCutoff == 0 || quality <= 2; }
  int circleSegments() const;

  int groupState(const abstractEntity *group) const { return stateOf(listGroups, group); }
  int styleState(const abstractEntity *style) const { return stateOf(listStyles, style); }
  bool isLoadcaseShown(const abstractEntity *e) const { return stateOf(listLoadcases, e) == 2; }
  bool isCombinationShown(const abstractEntity *e) const {
    return stateOf(listCombinations, e) == 2;
  }
  bool isNaturalModeShown(const abstractEntity *e) const {
    return stateOf(listNaturalModes, e) == 2;
  }

  // The stored token list, and reading it back. The resolver finds an entity
  // of a list by name (the file reader tries the loading name first); without
  // one the list's model is asked.
  QString toSettingsText() const;
  // The stored form of a token list: the tokens in a data stream, base64.
  static QString settingsTextOf(const QStringList &tokens);
  static QStringList settingsTokens(const QString &text);
  using resolver_t = std::function<abstractEntity *(int list, const QString &name)>;
  // A token the reader does not take as written: a number that is not finite
  // or below the range of the window's sliders (which give no value below 0),
  // or a fog depth outside 0 to 9; with the token as it reads instead.
  struct refusedToken_t {
    QString token;
    QString taken;
  };
  void fromSettingsText(const QString &text, const resolver_t &resolver = resolver_t(),
                        std::vector<refusedToken_t> *refused = nullptr);
  // The tokens of the numbers that are not finite (which no reader takes),
  // each such number in the form `written` gives it.
  QStringList nonFiniteTokens(const std::function<QString(double)> &written) const;

  bool flag[flagCount];
  bool lighting = true;
  double fogDistance = 100.0;
  qint32 fogCutoff = 1;
  double zoomScale = 1.0;
  double sectionScale = 1.0;
  double loadScale = 0.0234375;
  double reactionScale = 0.0234375;
  double shearScale = 0.0234375;
  double bendingMomentScale = 0.0234375;
  double settlementScale = 10.0;
  double displacementScale = 10.0;
  double stressRange = 2.5e8;
  qint32 animationRate = 0;
  qint32 quality = 3;
  glColour_t pointerColour;
  glColour_t viewedColour;
  glColour_t selectionColour;
  double animationTime = 0.0;
  glColour_t contourPalette[11];

signals:
  void signal_settingsChanged();
  // At once when a person's change alters what toSettingsText writes; the
  // owner of the settings marks its model modified.
  void signal_storedSettingsChanged();
  void signal_timeChanged();

public slots:
  void slot_updateTime();
  void slot_updateModel();

protected:
  void customEvent(QEvent *event) override;

private:
  // One check state per entity (0, 1, 2), with the identity the entity had
  // when the state was stored, so that an entity at a reused address never
  // inherits a state.
  struct state_t {
    abstractEntity::identity_t identity = 0;
    int state = 0;
  };
  using stateMap_t = QHash<const abstractEntity *, state_t>;

  void setDefaults();
  int entityCount(int list) const;
  abstractEntity *entityAtRow(int list, int row) const;
  int stateOf(int list, const abstractEntity *entity) const;
  int readDefault(int list) const;
  static int newRowState(int list);
  void setState(int list, const abstractEntity *entity, int state);

  sources_t source;
  stateMap_t states[listCount];
  QElapsedTimer clock;
  double lastElapsed = 0.0;
  bool clockRunning = false;
  int updatePending = 0;
  quint64 changes = 0;
};
