/*
 * Reads and writes the natural mode, forcing and footfall elements of the model file. The writers
 * put out settings as child elements and refer to other entities by name; the elementEnded methods
 * turn those names back into pointers, through the document for case terms and through the shared
 * set of lists for mass cases and groups. Case terms are comma-separated lines, parsed and checked
 * in readTerm before the entity is changed. When an entity's own tag closes, results it may hold
 * are cleared or set aside before the element is finished.
 */
#include "fileformat/dynamicelements.h"

#include "document/document.h"
#include "entities/groupgroup.h"
#include "entities/groupswaycase.h"
#include "fileformat/elementkinds.h"
#include "fileformat/modelwriter.h"
#include "models/modelfootfall.h"
#include "models/modelforcing.h"
#include "models/modelgroup.h"
#include "models/modelmasscase.h"
#include "models/modelnaturalmode.h"

#include <algorithm>
#include <cmath>

namespace {
// A finite number, or 0 and false: a number child keeps what it read and
// fails when the text was not one.
bool readNumber(const QString &text, double &out) {
  bool ok = false;
  out = fileDouble(text, &ok);
  // Callers pass entity fields directly as out, so a parsed infinity or NaN has to be replaced
  // here. A failed read therefore also overwrites the field's earlier value with 0.
  if (!ok || !std::isfinite(out)) {
    out = 0;
    return false;
  }
  return true;
}

const QString modeKind = QStringLiteral("natural mode");

// A case name as the first field of a comma-separated term: a comma in the
// name is escaped once more, so that the split finds the right one.
QString termName(const groupResult *target) {
  // The comma is escaped first and the XML characters second. Reading goes the other way: the XML
  // parser undoes its escapes, readTerm splits at the commas, and findCaseOf then undoes the list
  // escape.
  return escapedXml(escapeListItem(target->name()));
}

// Finds the case named in a term's first field. The result is null without a document, for an
// unknown name and for an entity that is no groupResult, so callers have to check it.
groupResult *findCaseOf(const genericXmlSubhandler &reader, const QString &field) {
  if (!reader.doc)
    return nullptr;
  // The field must already have been split off: unescaping the whole line first would bring back
  // commas that belong to names.
  const QString name = unescapeListItem(field.trimmed());
  return dynamic_cast<groupResult *>(reader.doc->findCase(loadingName(name), name));
}

void writeNumberChild(QTextStream &stream, const char *tag, double value) {
  writeChild(stream, QLatin1String(tag), fileNumber(value));
}

// A null target writes no child, so the reader makes no call of the setter for that reference.
void writeReference(QTextStream &stream, const char *tag, const abstractEntity *target) {
  if (target)
    writeChild(stream, QLatin1String(tag), escapedXml(target->name()));
}
} // namespace

// ------------------------------------------------------------ natural mode

QTextStream &writeElement(QTextStream &stream, const groupNaturalMode *mode) {
  stream.reset();
  writeElementOpen(mode, stream);
  writeChild(stream, QStringLiteral("mode"), QString::number(mode->modeNumber));
  // The mass case is written by name and found again through findReference.
  writeReference(stream, "masscase", mode->masscase);
  // The oscillation colour shares the self-weight factor's line.
  stream << "\t<self-weight-factor>" << fileNumber(mode->selfWeightFactor)
         << "</self-weight-factor>";
  writeChild(stream, QStringLiteral("oscillation-colour"),
             QString::number(mode->oscillationColour.rgba()));
  writeChild(stream, QStringLiteral("flexure-colour"), QString::number(mode->flexureColour.rgba()));
  writeElementClose(mode, stream);
  return stream;
}

bool groupNaturalMode::xmlSubhandler::elementEnded(const QString &tag,
                                                   const QXmlStreamAttributes &) {
  auto *mode = static_cast<groupNaturalMode *>(entity);
  if (isOwnTag(tag)) {
    // The masscase's setter set aside a blank mode's results: none to keep.
    mode->takeAsideResults();
    return finishElement();
  }
  if (tag == QLatin1String("mode")) {
    bool ok = false;
    // Base 0 follows the C prefixes: "12" reads as 12, "0x10" as 16 and "010" as 8. A sign such as
    // in "-1" makes the conversion fail.
    mode->modeNumber = text.simplified().toUInt(&ok, 0);
    // A bad mode number is replaced by 0 with a remark and the read goes on, whereas a bad
    // self-weight factor returns false.
    if (!ok) {
      mode->modeNumber = 0;
      remarkOutOfRange(modeKind, QStringLiteral("mode"), text, QStringLiteral("0"));
    }
    return true;
  }
  if (tag == QLatin1String("masscase")) {
    // Clears the mode's results; the file's "Results" elements come later.
    mode->setMasscase(findReference(lists.masscases, text));
    return true;
  }
  if (tag == QLatin1String("self-weight-factor"))
    return readNumber(text, mode->selfWeightFactor);
  if (tag == QLatin1String("oscillation-colour")) {
    mode->oscillationColour.setRgba(readColour(modeKind, tag, text));
    return true;
  }
  if (tag == QLatin1String("flexure-colour")) {
    mode->flexureColour.setRgba(readColour(modeKind, tag, text));
    return true;
  }
  // A single colour for both uses, accepted on reading although the writer above puts out the two
  // colours separately.
  if (tag == QLatin1String("colour")) {
    const quint32 rgba = readColour(modeKind, tag, text);
    mode->oscillationColour.setRgba(rgba);
    mode->flexureColour.setRgba(rgba);
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ forcing

QTextStream &writeElement(QTextStream &stream, const groupForcing *forcing) {
  stream.reset();
  writeElementOpen(forcing, stream);
  for (const forcingRecord_t &r : forcing->records) {
    // A record without a target has no name to be found by again, so it is left out.
    if (!r.target)
      continue;
    // name, factor, n, n begin times, attack, sustain, release, pause,
    // applications, alternate invert, half-sine: always n + 10 fields.
    QStringList fields;
    // Three leading fields, the begin times and seven trailing fields. With two begin times that
    // makes 3 + 2 + 7 = 12, the count readTerm checks against the stored n.
    fields.reserve(int(r.beginTimes.size()) + 10);
    fields << termName(r.target) << fileNumber(r.factor) << QString::number(r.beginTimes.size());
    // The begin times stand in the middle, so the position of every later field depends on n.
    for (double t : r.beginTimes)
      fields << fileNumber(t);
    fields << fileNumber(r.attack) << fileNumber(r.sustain) << fileNumber(r.release)
           << fileNumber(r.pause) << QString::number(r.applications)
           << QString::number(r.altInvert ? 1 : 0) << QString::number(r.halfSine ? 1 : 0);
    writeChild(stream, QStringLiteral("case"), fields.join(QLatin1Char(',')));
  }
  writeNumberChild(stream, "basefreq", forcing->baseFrequency);
  writeNumberChild(stream, "damping", forcing->damping);
  writeReference(stream, "masscase", forcing->masscase);
  writeNumberChild(stream, "self-weight-factor", forcing->selfWeightFactor);
  writeNumberChild(stream, "rms-window", forcing->rmsWindow);
  // Start and end share one child, and the reader expects exactly two parts.
  writeChild(stream, QStringLiteral("recording-window"),
             fileNumber(forcing->recordFrom) + QLatin1Char(',') + fileNumber(forcing->recordUntil));
  writeReference(stream, "nodes-group", forcing->nodesGroup);
  writeElementClose(forcing, stream);
  return stream;
}

// Parses one case line into a local record and hands it to the forcing only when every field is
// valid. With n = 2 the begin times are parts 3 and 4, the durations 5 to 8, the applications 9,
// and the two switches 10 and 11.
bool groupForcing::xmlSubhandler::readTerm(groupForcing *forcing) {
  const QStringList parts = text.split(QLatin1Char(','));
  // Ten is the length of a line without begin times. The check comes first because parts 0 to 2
  // are read before n is known.
  if (parts.size() < 10)
    return addMessage(QStringLiteral("Invalid combination format"));
  forcingRecord_t r;
  r.target = findCaseOf(*this, parts[0]);
  r.factor = 1;
  r.sustain = 1;
  r.applications = 1;
  int n = 0;
  // The conditions run from left to right, so a missing target stops the parsing at once. A
  // forcing may not name itself. The last test ties n to the actual number of parts, which keeps
  // the indices below within the list: 12 parts are accepted only with n = 2.
  bool ok = r.target && r.target != forcing && readNumber(parts[1], r.factor) &&
            fileInteger(parts[2], n) && n >= 0 && parts.size() - 10 == n;
  // The loop ends at the first bad begin time. The 0 stored for it does not matter, since the
  // record is then dropped.
  for (int i = 0; ok && i < n; ++i) {
    double t = 0;
    ok = readNumber(parts[3 + i], t);
    r.beginTimes.push_back(t);
  }
  if (ok) {
    // Durations and repetitions run forwards only.
    double *const durations[4] = {&r.attack, &r.sustain, &r.release, &r.pause};
    // Negative durations are refused, while the factor and the begin times may have either sign.
    for (int i = 0; ok && i < 4; ++i)
      ok = readNumber(parts[3 + n + i], *durations[i]) && *durations[i] >= 0;
    int invert = 0, halfSine = 0;
    // Applications may be 0 but not negative. For the two switches any integer other than 0 counts
    // as on.
    ok = ok && fileInteger(parts[7 + n], r.applications) && r.applications >= 0 &&
         fileInteger(parts[8 + n], invert) && fileInteger(parts[9 + n], halfSine);
    r.altInvert = invert != 0;
    r.halfSine = halfSine != 0;
  }
  if (!ok)
    return addMessage(QStringLiteral("Invalid loadcase or parameters within forcing combination"));
  // The only change to the forcing in this method, so a bad line leaves it as it was.
  forcing->setForcing(r);
  return true;
}

bool groupForcing::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *forcing = static_cast<groupForcing *>(entity);
  if (isOwnTag(tag)) {
    // Done when the children have been read and before finishElement, so the forcing leaves its
    // element without results.
    forcing->clearResults();
    return finishElement();
  }
  if (tag == QLatin1String("case"))
    return readTerm(forcing);
  if (tag == QLatin1String("basefreq"))
    return readNumber(text, forcing->baseFrequency);
  if (tag == QLatin1String("damping"))
    return readNumber(text, forcing->damping);
  if (tag == QLatin1String("self-weight-factor"))
    return readNumber(text, forcing->selfWeightFactor);
  if (tag == QLatin1String("rms-window"))
    return readNumber(text, forcing->rmsWindow);
  if (tag == QLatin1String("recording-window")) {
    const QStringList parts = text.split(QLatin1Char(','));
    // A window without exactly two parts is passed over without a message, and both limits keep
    // their values.
    if (parts.size() != 2)
      return true;
    // The end only when the start reads.
    return readNumber(parts[0], forcing->recordFrom) && readNumber(parts[1], forcing->recordUntil);
  }
  if (tag == QLatin1String("masscase")) {
    // Mass cases and groups are looked up in their lists, unlike the case terms, which go through
    // the document.
    forcing->setMasscase(findReference(lists.masscases, text));
    return true;
  }
  if (tag == QLatin1String("nodes-group")) {
    forcing->setNodesGroup(findReference(lists.groups, text));
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ footfall

QTextStream &writeElement(QTextStream &stream, const groupFootfall *footfall) {
  stream.reset();
  writeElementOpen(footfall, stream);
  writeChild(stream, QStringLiteral("footfall-type"), QString::number(footfall->footfallType));
  // Terms whose target is null are skipped, since a line needs a name. The others give one line of
  // name and factor.
  for (const caseFactor_t &t : footfall->terms.items())
    if (t.target)
      writeChild(stream, QStringLiteral("case"),
                 termName(t.target) + QLatin1Char(',') + fileNumber(t.factor));
  writeNumberChild(stream, "lowfreq", footfall->lowFrequency);
  writeNumberChild(stream, "highfreq", footfall->highFrequency);
  writeChild(stream, QStringLiteral("pacecount"), QString::number(footfall->paceCount));
  writeNumberChild(stream, "cutoff", footfall->cutoff);
  writeNumberChild(stream, "damping", footfall->damping);
  writeReference(stream, "masscase", footfall->masscase);
  writeNumberChild(stream, "self-weight-factor", footfall->selfWeightFactor);
  writeReference(stream, "nodes-group", footfall->nodesGroup);
  writeElementClose(footfall, stream);
  return stream;
}

// Reads one line of name and factor. The footfall is changed only by setFactor at the end, after
// both parts have been checked.
bool groupFootfall::xmlSubhandler::readTerm(groupFootfall *footfall) {
  // Parts after the factor are ignored.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() < 2)
    return addMessage(QStringLiteral("Invalid combination format"));
  groupResult *target = findCaseOf(*this, parts[0]);
  double factor = 0;
  // The factor is parsed only once the target is found and is not the footfall itself, so a case
  // cannot be entered as its own term.
  if (!target || target == footfall || !readNumber(parts[1], factor))
    return addMessage(QStringLiteral("Invalid loadcase or parameters within footfall combination"));
  footfall->setFactor(target, factor);
  return true;
}

bool groupFootfall::xmlSubhandler::elementEnded(const QString &tag, const QXmlStreamAttributes &) {
  auto *footfall = static_cast<groupFootfall *>(entity);
  if (isOwnTag(tag)) {
    footfall->clearResults();
    return finishElement();
  }
  if (tag == QLatin1String("footfall-type")) {
    int type = 0;
    const bool ok = fileInteger(text, type);
    // The field is unsigned, so a negative number is raised to 0 first; converted directly, -1
    // would become the largest unsigned value. A negative type still counts as read.
    footfall->footfallType = unsigned(std::max(0, type));
    return ok;
  }
  if (tag == QLatin1String("case"))
    return readTerm(footfall);
  if (tag == QLatin1String("lowfreq"))
    return readNumber(text, footfall->lowFrequency);
  if (tag == QLatin1String("highfreq"))
    return readNumber(text, footfall->highFrequency);
  if (tag == QLatin1String("pacecount"))
    return fileInteger(text, footfall->paceCount);
  if (tag == QLatin1String("cutoff"))
    return readNumber(text, footfall->cutoff);
  if (tag == QLatin1String("damping"))
    return readNumber(text, footfall->damping);
  if (tag == QLatin1String("self-weight-factor"))
    return readNumber(text, footfall->selfWeightFactor);
  if (tag == QLatin1String("masscase")) {
    footfall->setMasscase(findReference(lists.masscases, text));
    return true;
  }
  if (tag == QLatin1String("nodes-group")) {
    footfall->setNodesGroup(findReference(lists.groups, text));
    return true;
  }
  return reportUnknownTag(tag);
}

// ------------------------------------------------------------ kinds

std::vector<xmlElementKind> dynamicElementKinds(const dynamicModels_t &l) {
  // The whole set goes to each reader, because the mass case and group lists serve for looking up
  // names even though they get no kind here. A null case list leaves out its kind.
  std::vector<xmlElementKind> kinds;
  using settle = nameSettling_t;
  if (l.naturalModes)
    kinds.push_back(
        entityElementKind<groupNaturalMode, modelNaturalMode, groupNaturalMode::xmlSubhandler>(
            QStringLiteral("Natural-mode"), l.naturalModes, false, settle::consolidate,
            &writeElement, l));
  if (l.forcings)
    kinds.push_back(entityElementKind<groupForcing, modelForcing, groupForcing::xmlSubhandler>(
        QStringLiteral("Forcing"), l.forcings, false, settle::consolidate, &writeElement, l));
  if (l.footfalls)
    kinds.push_back(entityElementKind<groupFootfall, modelFootfall, groupFootfall::xmlSubhandler>(
        QStringLiteral("Footfall"), l.footfalls, false, settle::consolidate, &writeElement, l));
  return kinds;
}
