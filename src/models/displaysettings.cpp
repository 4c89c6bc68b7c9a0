/*
 * Holds what the display shows: on/off flags, scales, fog, colours, and a state of 0, 1 or 2 for
 * the entities of five lists. A table model presents the flags in column 0 and the lists in
 * columns 1 to 5, and the flags, fog, scales and list states can be turned into one text and back.
 * States are keyed by entity address and checked against the entity's identity. Edits, model
 * changes and text that was read go through postSettingsUpdate(), which gathers them into one
 * queued event that emits signal_settingsChanged. signal_storedSettingsChanged is emitted at once,
 * where an edit alters what is kept.
 */
#include "models/displaysettings.h"

#include "models/modelbaseclass.h"
#include "models/modelroles.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QSize>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// Indexed by flag value, so the order must follow the flag constants. The words are also what the
// settings text holds: after renaming one, text written earlier no longer switches that flag on.
const char *const flagWords[displaySettings::flagCount] = {
    "nodes",         "supports",  "members",      "releases",    "xsections",     "memberaxes",
    "textures",      "nodeloads", "memberloads",  "settlements", "thermals",      "lofs",
    "displacements", "reactions", "deflections",  "axials",      "shears",        "torsions",
    "moments",       "stresses",  "naturalmodes", "label-nodes", "label-members", "label-loads",
    "constructions", "planes",    "ink",          "dimensions",  "text"};

// Table rows: label and flag.
struct rowFlag_t {
  const char *label;
  int flag;
};
// Indexed by table row, an order of its own: the node labels are row 12 here, while their word
// stands at position 21 of flagWords. Go through flagOfRow() to get from a row to a flag.
const rowFlag_t rowFlags[displaySettings::flagCount] = {
    {"Nodes", displaySettings::nodes},
    {"Node supports", displaySettings::supports},
    {"Members", displaySettings::members},
    {"Member releases", displaySettings::releases},
    {"Member X-sections", displaySettings::xsections},
    {"Member axes", displaySettings::memberaxes},
    {"Textures", displaySettings::textures},
    {"Node loads", displaySettings::nodeloads},
    {"Member loads", displaySettings::memberloads},
    {"Settlements", displaySettings::settlements},
    {"Thermals", displaySettings::thermals},
    {"LOFs", displaySettings::lofs},
    {"Node labels", displaySettings::labelNodes},
    {"Member labels", displaySettings::labelMembers},
    {"Load labels", displaySettings::labelLoads},
    {"Nodal displacements", displaySettings::displacements},
    {"Nodal reactions", displaySettings::reactions},
    {"Member deflections", displaySettings::deflections},
    {"Axial forces", displaySettings::axials},
    {"Shear forces", displaySettings::shears},
    {"Torsions", displaySettings::torsions},
    {"Bending moments", displaySettings::moments},
    {"Stresses", displaySettings::stresses},
    {"Oscillations", displaySettings::naturalmodes},
    {"Constructions", displaySettings::constructions},
    {"Planes", displaySettings::planes},
    {"Ink", displaySettings::ink},
    {"Dimensions", displaySettings::dimensions},
    {"Text", displaySettings::text}};

// Numbers as C's %g with a point separator: six significant digits, or as
// many more as it takes to read back to the same value (six alone would
// lose what was set).
QString number(double v) {
  // Tries the shortest text first: 0.1 is done at six digits, 1234567 needs seven because six give
  // 1.23457e+06, and a third needs sixteen.
  for (int digits = 6; digits < 17; ++digits) {
    const QString text = QString::number(v, 'g', digits);
    if (text.toDouble() == v)
      return text;
  }
  // Seventeen digits are enough for any finite double. A NaN ends up here too, since it equals
  // nothing it is compared with.
  return QString::number(v, 'g', 17);
}

// A number that does not parse counts as 0; so does one the window's
// sliders cannot give (not finite, or below 0), which is refused.
double toNumber(const QString &text, bool &refused) {
  // "-1" parses but is refused, "abc" does not parse and gives 0 without being refused, and
  // "1e999" is refused as an infinity.
  bool ok = false;
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  // (A number beyond the doubles reads as an infinity that is not ok.)
  refused = ok ? !(std::isfinite(v) && v >= 0.0) : std::isinf(v);
  return ok && !refused ? v : 0.0;
}

// The scales after the fog token, in token order, by the writer's keys.
struct scaleKey_t {
  const char *key;
  // A pointer to the member, so that writing, reading and the search for values that are not
  // finite all loop over one table; a scale added to the table takes part in all three.
  double displaySettings::*value;
};
const scaleKey_t scaleKeys[] = {{"zoom", &displaySettings::zoomScale},
                                {"sectionScale", &displaySettings::sectionScale},
                                {"loadScale", &displaySettings::loadScale},
                                {"reactionScale", &displaySettings::reactionScale},
                                {"shearScale", &displaySettings::shearScale},
                                {"bmScale", &displaySettings::bendingMomentScale},
                                {"settlementScale", &displaySettings::settlementScale},
                                {"displacementScale", &displaySettings::displacementScale},
                                {"stressScale", &displaySettings::stressRange}};

QString scaleToken(const scaleKey_t &s, const QString &value) {
  return QLatin1String(s.key) + QLatin1Char(':') + value;
}
// Gives for example "fog:250,8". The distance comes as text so that nonFiniteTokens() can put in
// its caller's wording.
QString fogToken(const QString &distance, int cutoff) {
  return QStringLiteral("fog:") + distance + QLatin1Char(',') + QString::number(cutoff);
}

// The fog depth in tenths of the visibility distance.
constexpr int maximumFogCutoff = 9;

// Indexed by list constant; the table column of a list is its constant plus one.
const char *const listKeys[displaySettings::listCount] = {"group", "loadcase", "combination",
                                                          "naturalmode", "style"};
} // namespace

// Without connect the object follows no model and its states stay empty, so stateOf() answers with
// readDefault() until a state is stored.
displaySettings::displaySettings(const sources_t &sources, bool connect, QObject *parent)
    : QAbstractItemModel(parent), source(sources) {
  setDefaults();
  clock.start();
  if (connect) {
    connectToDocument();
    // Files a state for the entities already in the models. The update it posts is delivered later
    // from the event loop, so a receiver connected right after construction still gets it.
    slot_updateModel();
  }
}

// Uses the same sources as the other object, so the entity addresses that assign() copies as keys
// mean the same here. The animation rate is copied, the animation time reached is not.
displaySettings::displaySettings(const displaySettings &other, bool connect, QObject *parent)
    : QAbstractItemModel(parent), source(other.source) {
  setDefaults();
  assign(other);
  clock.start();
  if (connect) {
    connectToDocument();
    slot_updateModel();
  }
}

displaySettings::~displaySettings() = default;

void displaySettings::setDefaults() {
  for (int i = 0; i < flagCount; ++i)
    flag[i] = true;
  // The exceptions to the loop above; a new flag starts on unless it is added here.
  for (int f : {axials, shears, torsions, moments, stresses, naturalmodes, labelNodes, labelMembers,
                labelLoads, constructions, planes})
    flag[f] = false;
  QColor gold(QStringLiteral("gold"));
  gold.setAlpha(128);
  pointerColour.setColor(gold);
  QColor sandy(QStringLiteral("sandybrown"));
  sandy.setAlpha(128);
  viewedColour.setColor(sandy);
  QColor crimson(QStringLiteral("crimson"));
  crimson.setAlpha(192);
  selectionColour.setColor(crimson);
  for (int i = 0; i <= 10; ++i) {
    // Runs from green to red: entry 0 has hue 120, entry 5 hue 60 (yellow) and entry 10 hue 0.
    const int hue = int(std::lround((1.0 - i / 10.0) * 120.0));
    contourPalette[i].setColor(QColor::fromHsv(hue, 255, 255, 255));
  }
}

// Copies without telling anybody; assignAndNotify() is the variant that does. A setting added to
// the class has to be added here as well, or copies lose it.
void displaySettings::assign(const displaySettings &other) {
  for (int i = 0; i < flagCount; ++i)
    flag[i] = other.flag[i];
  lighting = other.lighting;
  fogDistance = other.fogDistance;
  fogCutoff = other.fogCutoff;
  zoomScale = other.zoomScale;
  sectionScale = other.sectionScale;
  loadScale = other.loadScale;
  reactionScale = other.reactionScale;
  shearScale = other.shearScale;
  bendingMomentScale = other.bendingMomentScale;
  settlementScale = other.settlementScale;
  displacementScale = other.displacementScale;
  stressRange = other.stressRange;
  animationRate = other.animationRate;
  quality = other.quality;
  for (int l = 0; l < listCount; ++l)
    states[l] = other.states[l];
  pointerColour = other.pointerColour;
  viewedColour = other.viewedColour;
  selectionColour = other.selectionColour;
  for (int i = 0; i <= 10; ++i)
    contourPalette[i] = other.contourPalette[i];
}

void displaySettings::assignAndNotify(const displaySettings &other) {
  assign(other);
  // The whole table is reported, since assign() does not track which cells differ.
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  postSettingsUpdate();
}

void displaySettings::connectToDocument() {
  // The signal is looked up by name first because connecting by string to a signal the notifier
  // lacks would fail only at run time, with a warning.
  if (source.notifier &&
      source.notifier->metaObject()->indexOfSignal("signal_signalsUnblocked()") >= 0)
    connect(source.notifier, SIGNAL(signal_signalsUnblocked()), this, SLOT(slot_updateModel()));
  for (modelBaseclass_statics *m : source.models) {
    if (!m)
      continue;
    connect(m, &QAbstractItemModel::rowsInserted, this, &displaySettings::slot_updateModel);
    connect(m, &QAbstractItemModel::rowsRemoved, this, &displaySettings::slot_updateModel);
    connect(m, &QAbstractItemModel::modelReset, this, &displaySettings::slot_updateModel);
    connect(m, &QAbstractItemModel::layoutChanged, this, &displaySettings::slot_updateModel);
  }
}

// ---------------------------------------------------------------- lists

int displaySettings::entityCount(int list) const {
  const modelBaseclass_statics *m = source.models[list];
  // A missing model counts as empty. The loops bounded by this count rely on that when they use
  // source.models[l] without a null check.
  return m ? m->count() : 0;
}

abstractEntity *displaySettings::entityAtRow(int list, int row) const {
  // The table is as long as its longest list, so rows past the end of a shorter one are ordinary
  // here and give null.
  if (row < 0 || row >= entityCount(list))
    return nullptr;
  return source.models[list]->entityAt(row);
}

// The state filed for an entity first seen: groups, styles and loadcases start fully on,
// combinations and natural modes off.
int displaySettings::newRowState(int list) {
  switch (list) {
  case listGroups:
  case listStyles:
  case listLoadcases:
    return 2;
  default:
    return 0;
  }
}

// A list entry not stored yet (the lists lag the models while the document's
// signals are blocked) reads as on for loadcases and natural modes.
int displaySettings::readDefault(int list) const {
  switch (list) {
  case listLoadcases:
  case listNaturalModes:
    return 2;
  default:
    return 0;
  }
}

int displaySettings::stateOf(int list, const abstractEntity *entity) const {
  if (!entity)
    return 0;
  auto it = states[list].constFind(entity);
  // An entry whose identity differs was left by an earlier entity at the same address and is
  // passed over.
  if (it != states[list].constEnd() && it->identity == entity->identity)
    return it->state;
  const modelBaseclass_statics *m = source.models[list];
  // An entity that has no stored state and is not in the model reads as off.
  if (!m || m->rowOf(entity) < 0)
    return 0;
  return readDefault(list);
}

// Replaces an existing entry and emits nothing; notifying is left to the callers. The entity need
// not be in the model.
void displaySettings::setState(int list, const abstractEntity *entity, int state) {
  states[list].insert(entity, state_t{entity->identity, state});
}

void displaySettings::slot_updateModel() {
  // Keep the states of the entities still present and give new ones the
  // new-row state. The states of entities that left are kept too: a deletion
  // undone brings its entity back as the settings named it. The identity
  // keeps a later entity at the same address from taking such a state.
  for (int l = 0; l < listCount; ++l) {
    const int n = entityCount(l);
    for (int row = 0; row < n; ++row) {
      const abstractEntity *e = source.models[l]->entityAt(row);
      if (!e)
        continue;
      auto it = states[l].find(e);
      if (it == states[l].end())
        states[l].insert(e, state_t{e->identity, newRowState(l)});
      else if (it->identity != e->identity)
        *it = state_t{e->identity, newRowState(l)};
    }
  }
  // The number of rows may have changed with the lists, so views must start afresh. The states are
  // filed before this, so a view that reads during the reset already finds them.
  beginResetModel();
  endResetModel();
  for (int l = 0; l < listCount; ++l) {
    const int n = entityCount(l);
    if (n > 0)
      emit dataChanged(index(0, l + 1), index(n - 1, l + 1));
  }
  // signal_storedSettingsChanged is not emitted: entities coming and going are no edit of the
  // settings.
  postSettingsUpdate();
}

// ---------------------------------------------------------------- item model

QModelIndex displaySettings::index(int row, int column, const QModelIndex &) const {
  // Accepts any row and column, which is why data() and setData() check the ranges themselves.
  return createIndex(row, column);
}

QModelIndex displaySettings::parent(const QModelIndex &) const {
  return QModelIndex();
}

// At least one row for each flag, more when a list is longer.
int displaySettings::rowCount(const QModelIndex &) const {
  int n = flagCount;
  for (int l = 0; l < listCount; ++l)
    n = std::max(n, entityCount(l));
  return n;
}

int displaySettings::columnCount(const QModelIndex &) const {
  return 6;
}

bool displaySettings::hasChildren(const QModelIndex &) const {
  return false;
}

Qt::ItemFlags displaySettings::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
  // Columns 1 and 5 are the groups and the styles, whose entries have a middle state; the other
  // boxes are just on or off.
  if (index.column() == 1 || index.column() == 5)
    f |= Qt::ItemIsUserTristate;
  return f;
}

QVariant displaySettings::headerData(int, Qt::Orientation, int role) const {
  if (role == Qt::SizeHintRole)
    return QSize(1, 1);
  return QVariant();
}

QString displaySettings::flagLabel(int row) {
  if (row < 0 || row >= flagCount)
    return QString();
  return QString::fromLatin1(rowFlags[row].label);
}

int displaySettings::flagOfRow(int row) {
  return row >= 0 && row < flagCount ? rowFlags[row].flag : -1;
}

QString displaySettings::flagWord(int f) {
  return f >= 0 && f < flagCount ? QString::fromLatin1(flagWords[f]) : QString();
}

QVariant displaySettings::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.column() > 5)
    return QVariant();
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole &&
      role != roleSortKey && role != roleFlags)
    return QVariant();
  // The flag is given for every accepted role, not just the check state. Rows below the last flag
  // read as false.
  if (index.column() == 0) {
    const int f = flagOfRow(index.row());
    return f < 0 ? false : flag[f];
  }
  const int list = index.column() - 1;
  const abstractEntity *e = entityAtRow(list, index.row());
  // Past the end of a list the cell has empty text and no check state, so a view draws no box
  // there.
  if (!e)
    return role == Qt::CheckStateRole ? QVariant() : QVariant(QString());
  // The states 0, 1 and 2 have the values of Qt's unchecked, partially checked and checked.
  if (role == Qt::CheckStateRole)
    return stateOf(list, e);
  return e->name();
}

bool displaySettings::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole) ||
      index.column() < 0 || index.column() > 5)
    return false;
  if (index.column() == 0) {
    const int f = flagOfRow(index.row());
    if (f < 0)
      return false;
    // The window's mapper writes every box back: only a box that turned
    // changes what the file keeps.
    if (flag[f] != value.toBool()) {
      flag[f] = value.toBool();
      emit signal_storedSettingsChanged();
    }
  } else {
    const int list = index.column() - 1;
    const abstractEntity *e = entityAtRow(list, index.row());
    if (!e)
      return false;
    // Makes sure a state of this very entity is stored, because the step below starts from the
    // stored one. This happens even if the role or value is then turned down.
    if (!states[list].contains(e) || states[list].value(e).identity != e->identity)
      setState(list, e, newRowState(list));
    if (role != Qt::CheckStateRole)
      return false;
    bool ok = false;
    const int given = value.toInt(&ok);
    if (!ok)
      return false;
    const int stored = states[list].value(e).state;
    int next = given;
    if (list == listGroups) {
      // A group ignores the value given and steps through 2, 1, 0 and back to 2, so each write
      // moves it on by one.
      next = stored == 1 ? 0 : stored == 2 ? 1 : stored == 0 ? 2 : given;
    } else if (list == listStyles) {
      // A style steps down from 2 to 1 to 0 in the same way, but from 0 it takes the value given.
      next = stored == 1 ? 0 : stored == 2 ? 1 : given;
    } else {
      // The remaining lists have two states: a given 1 is stored as 0.
      next = given == 2 ? 2 : 0;
    }
    setState(list, e, next);
    if (next != stored)
      emit signal_storedSettingsChanged();
  }
  emit dataChanged(index, index);
  postSettingsUpdate();
  return true;
}

// ---------------------------------------------------------------- options

void displaySettings::postSettingsUpdate() {
  // Counts every request, including those that share an event already on its way.
  ++changes;
  // One event serves all changes made before it is delivered: a hundred setData() calls in a row
  // lead to a single signal_settingsChanged.
  if (updatePending)
    return;
  updatePending = 1;
  QCoreApplication::postEvent(this, new event_settingsUpdate, Qt::LowEventPriority);
}

// For changes that belong to the kept settings: the stored signal goes out immediately,
// signal_settingsChanged later with the queued event.
void displaySettings::postStoredUpdate() {
  emit signal_storedSettingsChanged();
  postSettingsUpdate();
}

void displaySettings::customEvent(QEvent *event) {
  if (event->type() != QEvent::Type(event_settingsUpdate::eventType))
    return;
  // Cleared before the signal, so that a receiver that changes a setting posts a new event instead
  // of having its change dropped.
  updatePending = 0;
  emit signal_settingsChanged();
  event->accept();
}

void displaySettings::setQuality(int value) {
  quality = std::clamp(value, 0, 4);
  postSettingsUpdate();
}

const glColour_t &displaySettings::contourColour(double value) const {
  // The sign of the value does not matter. With a range of 200, -50 gives band 2.5 and entry 2,
  // and 70 gives 3.5 and entry 4. A range of zero or less takes the last entry.
  const double band = stressRange > 0.0 ? std::fabs(value) * 10.0 / stressRange : 10.0;
  // Ties to even; a NaN band or one beyond the palette takes the last entry.
  const double rounded = std::nearbyint(band);
  const int i = rounded >= 0.0 && rounded <= 10.0 ? int(rounded) : 10;
  return contourPalette[i];
}

int displaySettings::circleSegments() const {
  static const int segments[5] = {9, 18, 24, 24, 30};
  // Clamped once more, so the table is not read outside its five entries whatever quality holds.
  return segments[std::clamp(int(quality), 0, 4)];
}

void displaySettings::slot_updateTime() {
  // A rate of 0 ends the ticking, as no further shot is armed; the slot has to be called again to
  // resume.
  if (animationRate == 0) {
    animationTime = 0.0;
    clockRunning = false;
    return;
  }
  const double e = double(clock.elapsed());
  // The first tick after a start only notes the time, so the pause before it does not count as
  // animation.
  if (clockRunning) {
    const double k = animationRate / 100.0;
    // The rate enters twice: 50 ms at rate 100 add 0.05, at rate 50 they add 0.5 * 0.5 * 50 / 1000
    // = 0.0125.
    animationTime += k * (k * (e - lastElapsed)) / 1000.0;
  }
  lastElapsed = e;
  clockRunning = true;
  emit signal_timeChanged();
  // Each tick arms the next one. With this object as context, a shot still waiting is dropped when
  // the object is destroyed.
  QTimer::singleShot(50, this, &displaySettings::slot_updateTime);
}

// ---------------------------------------------------------------- text

QString displaySettings::toSettingsText() const {
  QStringList tokens;
  // A flag that is off leaves an empty token, which is taken out before the text is built.
  for (int f = 0; f < flagCount; ++f)
    tokens << (flag[f] ? flagWord(f) : QString());
  tokens << fogToken(number(fogDistance), fogCutoff);
  for (const scaleKey_t &s : scaleKeys)
    tokens << scaleToken(s, number(this->*s.value));
  for (int l : {int(listGroups), int(listLoadcases), int(listCombinations), int(listNaturalModes),
                int(listStyles)}) {
    const int n = entityCount(l);
    for (int row = 0; row < n; ++row) {
      const abstractEntity *e = entityAtRow(l, row);
      const int s = stateOf(l, e);
      // Entries that are off are not written; fromSettingsText() switches everything off before it
      // reads, so leaving them out restores them.
      if (!e || s == 0)
        continue;
      // A group or style in state 2 becomes "group,1:Name", in state 1 "group,0:Name"; the other
      // lists write "loadcase:Name" for any state but 0.
      const QString key = QString::fromLatin1(listKeys[l]);
      // Name appended last: a name holding "%1" or ':' stays as it is.
      if (l == listGroups || l == listStyles)
        tokens << key + QLatin1Char(',') + QLatin1Char(s == 2 ? '1' : '0') + QLatin1Char(':') +
                      e->name();
      else
        tokens << key + QLatin1Char(':') + e->name();
    }
  }
  tokens.removeAll(QString());
  return settingsTextOf(tokens);
}

// The fog and scale tokens that toNumber() would refuse on reading because the value is infinite
// or NaN, with the number worded by the caller's function.
QStringList displaySettings::nonFiniteTokens(const std::function<QString(double)> &written) const {
  QStringList tokens;
  if (!std::isfinite(fogDistance))
    tokens << fogToken(written(fogDistance), fogCutoff);
  for (const scaleKey_t &s : scaleKeys)
    if (!std::isfinite(this->*s.value))
      tokens << scaleToken(s, written(this->*s.value));
  return tokens;
}

QString displaySettings::settingsTextOf(const QStringList &tokens) {
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Fixed so that the bytes do not depend on the Qt in use; settingsTokens() must set the same
    // version. A token costs four bytes of length and two per UTF-16 unit: "ink" takes ten.
    out.setVersion(QDataStream::Qt_4_0);
    out << qint32(tokens.size());
    for (const QString &t : tokens)
      out << t;
  }
  return QString::fromLatin1(bytes.toBase64());
}

QStringList displaySettings::settingsTokens(const QString &text) {
  const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_4_0);
  qint32 n = 0;
  in >> n;
  QStringList tokens;
  // Each token costs at least four bytes: a count beyond that is damage.
  if (n < 0 || qint64(n) * 4 > bytes.size())
    return tokens;
  // Damaged or cut-off text yields the tokens read up to the break; the one that failed is left
  // out. Empty text yields none.
  for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
    QString t;
    in >> t;
    if (in.status() != QDataStream::Ok)
      break;
    tokens << t;
  }
  return tokens;
}

void displaySettings::fromSettingsText(const QString &text, const resolver_t &resolver,
                                       std::vector<refusedToken_t> *refused) {
  // The text names only what is on, so flags and list entries are cleared first. Fog and scales
  // are not: one the text does not mention keeps its present value.
  for (int f = 0; f < flagCount; ++f)
    flag[f] = false;
  for (int l = 0; l < listCount; ++l) {
    stateMap_t cleared;
    const int n = entityCount(l);
    // Off is stored explicitly, because a loadcase without an entry would read as on and the next
    // slot_updateModel() would file it as new. States kept for entities that have left the models
    // are dropped by the swap.
    for (int row = 0; row < n; ++row)
      if (const abstractEntity *e = source.models[l]->entityAt(row))
        cleared.insert(e, state_t{e->identity, 0});
    states[l].swap(cleared);
  }
  auto find = [&](int list, const QString &name) -> abstractEntity * {
    // A resolver replaces the lookup in the models altogether: when it finds nothing, the entry is
    // skipped.
    if (resolver)
      return resolver(list, name);
    return source.models[list] ? source.models[list]->findByName(name) : nullptr;
  };
  for (QString token : settingsTokens(text)) {
    token = token.trimmed();
    const int colon = token.indexOf(QLatin1Char(':'));
    // A token without a colon is a flag word; a word that matches no flag is ignored.
    if (colon < 0) {
      for (int f = 0; f < flagCount; ++f)
        if (token.compare(flagWord(f), Qt::CaseInsensitive) == 0)
          flag[f] = true;
      continue;
    }
    // Split at the first colon only, so "group,1:A:B" gives the key "group,1" and the name "A:B".
    const QString key = token.left(colon).trimmed().toLower();
    const QString value = token.mid(colon + 1).trimmed();
    const scaleKey_t *scale = nullptr;
    // The key is in lower case by now while the table has capitals, hence the comparison ignoring
    // case.
    for (const scaleKey_t &s : scaleKeys)
      if (key.compare(QLatin1String(s.key), Qt::CaseInsensitive) == 0)
        scale = &s;
    bool refusedValue = false;
    if (key == QLatin1String("fog")) {
      const QStringList parts = value.split(QLatin1Char(','));
      fogDistance = toNumber(parts.value(0), refusedValue);
      // The cutoff is the second field that is not empty ("250,,8" is 8).
      QStringList filled;
      for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
          filled << p.trimmed();
      bool ok = false;
      const int cutoff = filled.value(1).toInt(&ok);
      // "fog:250,12" keeps cutoff 9 and counts as refused; a cutoff that is missing or not a whole
      // number becomes 0 without being refused.
      fogCutoff = ok ? std::clamp(cutoff, 0, maximumFogCutoff) : 0;
      refusedValue = refusedValue || (ok && cutoff != fogCutoff);
      // The caller gets the token as it was read together with the form that was kept in its
      // place.
      if (refusedValue && refused)
        refused->push_back({token, fogToken(number(fogDistance), fogCutoff)});
    } else if (scale) {
      this->*scale->value = toNumber(value, refusedValue);
      if (refusedValue && refused)
        refused->push_back({token, scaleToken(*scale, number(this->*scale->value))});
    } else if (key.startsWith(QLatin1String("group,")) || key.startsWith(QLatin1String("style,"))) {
      const int list = key.startsWith(QLatin1String("group,")) ? listGroups : listStyles;
      // Both prefixes are six characters long, so position 6 holds the digit: 1 means state 2,
      // anything else or nothing means state 1.
      if (abstractEntity *e = find(list, value))
        setState(list, e, key.size() > 6 && key.at(6) == QLatin1Char('1') ? 2 : 1);
    } else {
      // Being named is enough for these lists to be on. A key that matches none of them is passed
      // over.
      for (int list : {int(listLoadcases), int(listCombinations), int(listNaturalModes)})
        if (key == QLatin1String(listKeys[list]))
          if (abstractEntity *e = find(list, value))
            setState(list, e, 2);
    }
  }
  postSettingsUpdate();
}

#include "moc_displaysettings.cpp"
