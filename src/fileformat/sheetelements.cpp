#include "fileformat/sheetelements.h"

#include "entities/viewpoint.h"
#include "fileformat/elementkinds.h"
#include "fileformat/modelwriter.h"
#include "models/displaysettings.h"
#include "models/modelgroup.h"
#include "models/modelmiscshells.h"
#include "models/modelnode.h"
#include "models/modelsheetshells.h"

#include <climits>
#include <cmath>

namespace {
// The numbers after the camera's name: distance, centre and orientation.
constexpr int viewpointNumbers = 13;
// The file's first orientation row points the other way from the view's
// right: it keeps the numbers files have always held for the same eye,
// centre and looking direction. Negating is exact, so a read and a write
// give back the same text.
constexpr int rightRowEnd = 3;
double storedOrientation(const matrix3x3 &orientation, int i) {
  return i < rightRowEnd ? -orientation.m[i] : orientation.m[i];
}
const QString noCamera = QStringLiteral("<none>");
const QString sheetKind = QStringLiteral("sheet");

// The text of a single-precision value in C's %g form with six significant
// digits, or as many more as it takes to read back to the same value: 10 is
// "10", 12.3 is "12.3", 1234567 is "1234567".
QString floatNumber(float value) {
  if (!std::isfinite(value))
    return fileNumber(double(value));
  for (int digits = 6; digits < 9; ++digits) {
    const QString text = QString::number(double(value), 'g', digits);
    if (float(text.toDouble()) == value)
      return text;
  }
  return QString::number(double(value), 'g', 9);
}

// Three coordinates joined by commas; false unless each one is a finite
// number.
bool readCoordinates(const QString &text, vector3 &out) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 3)
    return false;
  double v[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    v[i] = fileDouble(parts[i], &ok);
    if (!ok || !std::isfinite(v[i]))
      return false;
  }
  out = vector3(v[0], v[1], v[2]);
  return true;
}

displaySettings *settingsOf(const absSheet *sheet) {
  return qobject_cast<displaySettings *>(sheet->settings.get());
}

// A sheet's new display settings over the document's lists; names in its
// tokens find the file's own entities first.
std::shared_ptr<displaySettings>
readSettings(const sheetModels_t &lists, const QString &text,
             std::vector<displaySettings::refusedToken_t> &refused) {
  displaySettings::sources_t sources;
  for (int l = 0; l < displaySettings::listCount; ++l)
    sources.models[l] = lists.displayLists[l];
  sources.notifier = lists.notifier;
  auto settings = std::make_shared<displaySettings>(sources, true);
  settings->fromSettingsText(
      text,
      [&sources](int list, const QString &name) {
        modelBaseclass_statics *m = sources.models[list];
        if (!m)
          return static_cast<abstractEntity *>(nullptr);
        abstractEntity *e = m->findByName(loadingName(name));
        return e ? e : m->findByName(name);
      },
      &refused);
  return settings;
}
} // namespace

// ------------------------------------------------------------ viewpoint

QString viewpointText(const viewpoint_t &v, const modelCamera *written) {
  QStringList fields;
  fields.reserve(viewpointNumbers + 1);
  // A camera's name is escaped once more for the list: the parser gives
  // back its commas before the fields are split. A camera the list does not
  // hold (removed, kept only for undo) is not written, so it is not named.
  const absCamera *camera = v.camera();
  if (camera && !(written && written->container.findByName(camera->name()) == camera))
    camera = nullptr;
  fields << (camera ? escapedXml(escapeListItem(camera->name())) : escapedXml(noCamera));
  fields << floatNumber(v.distance);
  for (int i = 0; i < 3; ++i)
    fields << fileNumber(v.centre[i]);
  for (int i = 0; i < 9; ++i)
    fields << fileNumber(storedOrientation(v.orientation, i));
  return fields.join(QLatin1Char(','));
}

bool readViewpointText(viewpoint_t &v, const QString &text, const modelCamera *cameras,
                       QString *missing, QStringList *unread) {
  const QStringList parts = text.split(QLatin1Char(','));
  // The numbers are the last thirteen fields when there are more: a comma
  // left bare in the camera's name then stays in the name.
  const int first = std::max(1, int(parts.size()) - viewpointNumbers);
  const QString name = unescapeListItem(parts.mid(0, first).join(QLatin1Char(',')).trimmed());
  absCamera *camera = name == noCamera ? nullptr : findReference(cameras, name);
  v.setCamera(camera);
  // A number that is missing, unreadable or not finite (as the distance's
  // single precision holds it) reads as 0, so that no damaged file puts a
  // NaN into a view; those present are told.
  const auto number = [&](int i, bool single) {
    const QString field = parts.value(first + i);
    bool ok = false;
    const double d = fileDouble(field, &ok);
    if (ok && std::isfinite(single ? double(float(d)) : d))
      return d;
    if (unread && first + i < parts.size())
      unread->append(field.trimmed());
    return 0.0;
  };
  v.distance = float(number(0, true));
  for (int i = 0; i < 3; ++i)
    v.centre[i] = number(1 + i, false);
  for (int i = 0; i < 9; ++i)
    v.orientation.m[i] = number(4 + i, false);
  for (int i = 0; i < rightRowEnd; ++i)
    v.orientation.m[i] = storedOrientation(v.orientation, i);
  if (camera || name.isEmpty() || name == noCamera)
    return true;
  if (missing)
    *missing = name;
  return false;
}

// ------------------------------------------------------------ sheet

QTextStream &writeElement(QTextStream &stream, const absSheet *s, const modelCamera *cameras) {
  stream.reset();
  writeElementOpen(s, stream);
  if (const displaySettings *d = settingsOf(s)) {
    // A number no reader takes is written in plain with its mark instead of
    // the settings, so that the save fails and names the sheet and setting.
    const QStringList unfit = d->nonFiniteTokens(fileNumber);
    writeChild(stream, QStringLiteral("settings"),
               unfit.isEmpty() ? d->toSettingsText() : unfit.join(QLatin1Char(' ')));
  }
  if (s->viewpoint())
    writeChild(stream, QStringLiteral("viewpoint"), viewpointText(*s->viewpoint(), cameras));
  writeChild(stream, QStringLiteral("position"), QString::number(s->position));
  writeChild(stream, QStringLiteral("paper-size"),
             escapedXml(absSheet::paperFormatNames().value(s->paperFormat)));
  writeChild(stream, QStringLiteral("paper-width"), QString::number(s->paperWidth));
  writeChild(stream, QStringLiteral("paper-height"), QString::number(s->paperHeight));
  if (s->titleBlock)
    writeChild(stream, QStringLiteral("titles"), escapedXml(s->titleBlock->name()));
  writeElementClose(s, stream);
  return stream;
}

bool absSheet::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *s = static_cast<absSheet *>(entity);
  if (isOwnTag(tag)) {
    // A custom size of 0 x 0 (the sheet window makes one) leaves the setters
    // nothing to change: it stays custom, as it was saved, rather than
    // turning into "Window".
    if (namedCustom && s->paperFormat != absSheet::customFormat && s->paperWidth == 0 &&
        s->paperHeight == 0)
      s->paperFormat = absSheet::customFormat;
    namedCustom = false;
    return finishElement();
  }
  if (tag == QLatin1String("settings")) {
    std::vector<displaySettings::refusedToken_t> refused;
    s->settings = readSettings(lists, text, refused);
    for (const displaySettings::refusedToken_t &r : refused)
      remarkOutOfRange(sheetKind, QStringLiteral("display setting"), r.token, r.taken);
    return true;
  }
  if (tag == QLatin1String("viewpoint")) {
    // Held by the sheet first, so that its camera is the sheet's reference.
    auto v = std::make_shared<viewpoint_t>();
    s->setViewpoint(v);
    QString missing;
    QStringList unread;
    const bool found = readViewpointText(*v, text, lists.cameras, &missing, &unread);
    for (const QString &number : unread)
      remarkOutOfRange(sheetKind, QStringLiteral("viewpoint"), number, QStringLiteral("0"));
    if (!found)
      addMessage(QStringLiteral("The sheet '%1' views through the camera '%2', which the file "
                                "does not hold; the view has no camera.")
                     .arg(nameInFile(s), missing)
                     .toHtmlEscaped());
    return true;
  }
  if (tag == QLatin1String("position")) {
    bool ok = false;
    s->position = text.trimmed().toInt(&ok);
    if (!ok) {
      s->position = 0;
      remarkOutOfRange(sheetKind, QStringLiteral("position"), text, QStringLiteral("0"));
    }
    return true;
  }
  // The size follows the format, so a listed format reads back as itself
  // and any other size as "Custom".
  if (tag == QLatin1String("paper-size")) {
    namedCustom = text == absSheet::paperFormatNames().value(absSheet::customFormat);
    s->setPaperFormat(text);
    return true;
  }
  if (tag == QLatin1String("paper-width") || tag == QLatin1String("paper-height")) {
    const bool width = tag == QLatin1String("paper-width");
    // The sheet window takes whole millimetres only; any other size reads
    // as 0 (no paper), and the remark says so.
    bool ok = false;
    const int mm = text.trimmed().toInt(&ok);
    if (!ok)
      addMessage(QStringLiteral("The sheet '%1' has a paper %2 of '%3', which is not a whole "
                                "number of millimetres; it reads as 0.")
                     .arg(nameInFile(s), width ? QStringLiteral("width") : QStringLiteral("height"),
                          text.trimmed())
                     .toHtmlEscaped());
    if (width)
      s->setPaperWidth(mm);
    else
      s->setPaperHeight(mm);
    return true;
  }
  if (tag == QLatin1String("titles")) {
    s->setTitleBlock(findReference(lists.titles, text));
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ camera

QTextStream &writeElement(QTextStream &stream, const absCamera *c) {
  stream.reset();
  writeElementOpen(c, stream);
  if (c->mode == absCamera::modeCoordinates) {
    writeChild(stream, QStringLiteral("pos"), fileVector(c->position));
    writeChild(stream, QStringLiteral("focus"), fileVector(c->focus));
  } else if (c->mode == absCamera::modeNodes) {
    if (c->positionNode)
      writeChild(stream, QStringLiteral("node-position"), escapedXml(c->positionNode->name()));
    if (c->focusNode)
      writeChild(stream, QStringLiteral("node-focus"), escapedXml(c->focusNode->name()));
    // Without either node an empty child keeps the mode: no child at all
    // would read back as a camera at the origin.
    if (!c->positionNode && !c->focusNode)
      writeChild(stream, QStringLiteral("node-position"), QString());
  } else {
    if (c->positionGroup)
      writeChild(stream, QStringLiteral("group-position"), escapedXml(c->positionGroup->name()));
    if (c->focusGroup)
      writeChild(stream, QStringLiteral("group-focus"), escapedXml(c->focusGroup->name()));
    writeChild(stream, QStringLiteral("period"), fileNumber(c->period / 1000.0));
  }
  writeElementClose(c, stream);
  return stream;
}

// Each child sets the mode it belongs to: the last one read decides.
bool absCamera::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *c = static_cast<absCamera *>(entity);
  if (isOwnTag(tag))
    return finishElement();
  const bool position = tag == QLatin1String("pos");
  if (position || tag == QLatin1String("focus")) {
    c->setMode(modeCoordinates);
    vector3 p;
    if (!readCoordinates(text, p))
      return false;
    // A coordinate the camera table would refuse is not taken either: the
    // camera keeps its point, and the remark says why.
    if (!(position ? c->setPosition(p) : c->setFocus(p)))
      addMessage(QStringLiteral("The camera '%1' has a %2 out of range: %3; it keeps %4.")
                     .arg(nameInFile(c),
                          position ? QStringLiteral("position") : QStringLiteral("focus"),
                          text.trimmed(), fileVector(position ? c->position : c->focus))
                     .toHtmlEscaped());
    return true;
  }
  if (tag == QLatin1String("node-position") || tag == QLatin1String("node-focus")) {
    c->setMode(modeNodes);
    objNode *node = text.isEmpty() ? nullptr : findReference(lists.nodes, text);
    if (!node && !text.isEmpty())
      addMessage(QStringLiteral("The camera '%1' names the node '%2', which the file does not "
                                "hold; the camera has no node there.")
                     .arg(nameInFile(c), text)
                     .toHtmlEscaped());
    if (tag == QLatin1String("node-position"))
      c->setPositionNode(node);
    else
      c->setFocusNode(node);
    return true;
  }
  if (tag == QLatin1String("group-position") || tag == QLatin1String("group-focus")) {
    c->setMode(modeGroups);
    groupGroup *group = findReference(lists.groups, text);
    if (tag == QLatin1String("group-position"))
      c->setPositionGroup(group);
    else
      c->setFocusGroup(group);
    return true;
  }
  if (tag == QLatin1String("period")) {
    c->setMode(modeGroups);
    bool ok = false;
    const double seconds = fileDouble(text, &ok);
    if (!ok)
      return false;
    // A period that is not positive would stop the flight dividing by
    // zero: it is refused and the camera keeps the one it has.
    if (!c->setPeriod(seconds))
      addMessage(QStringLiteral("The camera '%1' has a period out of range: %2; it keeps %3.")
                     .arg(nameInFile(c), text.trimmed(), fileNumber(c->period / 1000.0))
                     .toHtmlEscaped());
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ kinds

std::vector<xmlElementKind> sheetElementKinds(const sheetModels_t &m) {
  std::vector<xmlElementKind> kinds;
  using settle = nameSettling_t;
  if (m.cameras)
    kinds.push_back(entityElementKind<absCamera, modelCamera, absCamera::xmlSubhandler>(
        QStringLiteral("Camera"), m.cameras, false, settle::consolidate, &writeElement, m));
  if (m.sheets) {
    xmlElementKind sheets = entityElementKind<absSheet, modelSheet, absSheet::xmlSubhandler>(
        QStringLiteral("Sheet"), m.sheets, false, settle::consolidate,
        static_cast<QTextStream &(*)(QTextStream &, const absSheet *)>(nullptr), m);
    // A viewpoint names its camera only when the file holds it.
    sheets.write = [cameras = m.cameras](QTextStream &stream, const abstractEntity *e) {
      writeElement(stream, static_cast<const absSheet *>(e), cameras);
    };
    kinds.push_back(std::move(sheets));
  }
  return kinds;
}
