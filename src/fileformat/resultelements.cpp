#include "fileformat/resultelements.h"
#include "entities/everycore.h"

#include "document/document.h"
#include "entities/entitytype.h"
#include "entities/groupcombination.h"
#include "entities/groupdynamic.h"
#include "entities/groupresult.h"
#include "entities/objmember.h"
#include "entities/objnode.h"
#include "entities/resultrows.h"
#include "fileformat/modelfile.h"
#include "fileformat/modelwriter.h"
#include "models/modelbaseclass.h"

#include <QBuffer>
#include <QDataStream>
#include <QTextStream>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {
const QString resultsTag = QStringLiteral("Results");

// Whole groups of three bytes as base64, four characters a group.
void encodeBase64Groups(const char *in, qsizetype size, char *out) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto *b = reinterpret_cast<const unsigned char *>(in);
  for (const unsigned char *end = b + size; b != end; b += 3, out += 4) {
    const unsigned group = unsigned(b[0]) << 16 | unsigned(b[1]) << 8 | b[2];
    out[0] = alphabet[group >> 18];
    out[1] = alphabet[(group >> 12) & 63];
    out[2] = alphabet[(group >> 6) & 63];
    out[3] = alphabet[group & 63];
  }
}

// A case's block as base64 (the text of its toBase64), written on every
// core: runs of records are written into bytes of their own, a batch of
// runs at a time, and the batch is encoded in pieces; a group of three cut
// at the batch's end goes on with the next. Neither the block nor its text
// is held whole.
void writeBlockBase64(QTextStream &stream, const groupResult *c) {
  constexpr qsizetype recordsPerRun = 1024;
  constexpr qsizetype runsPerBatch = 16;
  constexpr qsizetype bytesPerPiece = 3 * 64 * 1024;
  stream.flush();
  QIODevice *device = stream.device();
  auto put = [&](const QByteArray &text) {
    if (device)
      device->write(text);
    else
      stream << QLatin1String(text.constData(), text.size());
  };
  const qsizetype records = c->resultRecordCount();
  QByteArray bytes; // the batch's, after what the last one left over
  std::vector<QByteArray> runs;
  for (qsizetype first = 0; first < records; first += recordsPerRun * runsPerBatch) {
    runs.assign(
        std::size_t(std::min(runsPerBatch, (records - first + recordsPerRun - 1) / recordsPerRun)),
        QByteArray());
    runOnEveryCore(qsizetype(runs.size()), [&](qsizetype r) {
      QBuffer buffer(&runs[std::size_t(r)]);
      buffer.open(QIODevice::WriteOnly);
      QDataStream out(&buffer);
      out.setVersion(10);
      out.setByteOrder(QDataStream::BigEndian);
      const qsizetype from = first + r * recordsPerRun;
      c->writeResultRecords(out, from, std::min(records, from + recordsPerRun));
    });
    for (QByteArray &run : runs) {
      bytes += run;
      run = QByteArray();
    }
    const qsizetype whole = bytes.size() - bytes.size() % 3;
    QByteArray text(whole / 3 * 4, Qt::Uninitialized);
    runOnEveryCore((whole + bytesPerPiece - 1) / bytesPerPiece, [&](qsizetype p) {
      const qsizetype at = p * bytesPerPiece;
      encodeBase64Groups(bytes.constData() + at, std::min(bytesPerPiece, whole - at),
                         text.data() + at / 3 * 4);
    });
    put(text);
    bytes.remove(0, whole);
  }
  put(bytes.toBase64());
}

// ------------------------------------------------------------ "Results"

// Decodes base64 text as it arrives, chunk by chunk, as
// QByteArray::fromBase64 decodes it whole: characters outside the alphabet
// (padding included) are skipped.
class base64Stream {
public:
  void reset() {
    bits = 0;
    bitCount = 0;
  }
  void decode(QStringView text, QByteArray &out) {
    decode(text.utf16(), text.utf16() + text.size(), out);
  }
  void decode(const char *begin, const char *end, QByteArray &out) {
    decode(reinterpret_cast<const unsigned char *>(begin),
           reinterpret_cast<const unsigned char *>(end), out);
  }

private:
  template <typename C> void decode(const C *begin, const C *end, QByteArray &out) {
    const qsizetype at = out.size();
    out.resize(at + (end - begin) * 3 / 4 + 1);
    char *o = out.data() + at;
    for (const C *c = begin; c != end; ++c) {
      const unsigned u = *c;
      const int d = u < 128 ? sextet[u] : -1;
      if (d < 0)
        continue;
      bits = (bits << 6) | unsigned(d);
      bitCount += 6;
      if (bitCount >= 8) {
        bitCount -= 8;
        *o++ = char(bits >> bitCount);
        bits &= (1u << bitCount) - 1;
      }
    }
    out.resize(o - out.constData());
  }

  static const std::array<signed char, 128> sextet;
  unsigned bits = 0;
  int bitCount = 0;
};

const std::array<signed char, 128> base64Stream::sextet = [] {
  std::array<signed char, 128> t;
  t.fill(-1);
  for (int i = 0; i < 26; ++i) {
    t[std::size_t('A' + i)] = static_cast<signed char>(i);
    t[std::size_t('a' + i)] = static_cast<signed char>(26 + i);
  }
  for (int i = 0; i < 10; ++i)
    t[std::size_t('0' + i)] = static_cast<signed char>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  return t;
}();

// The block is decoded as its text arrives and its whole records are read
// a piece at a time: neither the text nor the block is ever held whole.
class resultsReader : public genericXmlSubhandler {
public:
  bool startElement(const QString &name, const QXmlStreamAttributes &a) override {
    inBinary = name == QLatin1String("binary");
    if (inBinary) {
      pending.clear();
      decoder.reset();
      reading = groupResult::blockReading_t();
      reading.countUnnamed = true;
      nextPiece = pieceSize;
    }
    const bool ok = genericXmlSubhandler::startElement(name, a);
    // The text comes past the XML parser where it can: never one string.
    if (inBinary && owner)
      owner->takeRawText([this](const char *text, qint64 n) {
        if (!reading.stopped) {
          decoder.decode(text, text + n, pending);
          pieceDecoded();
        }
      });
    return ok;
  }

  bool characters(QStringView t) override {
    if (!inBinary)
      return genericXmlSubhandler::characters(t);
    if (reading.stopped)
      return true;
    decoder.decode(t, pending);
    pieceDecoded();
    return true;
  }

  bool elementEnded(const QString &tag, const QXmlStreamAttributes &a) override {
    auto *c = static_cast<groupResult *>(entity);
    if (isOwnTag(tag)) {
      // The indexes first, so that the extremes find the end displacements.
      c->finishReadingResults();
      return returnToParent();
    }
    if (inBinary && tag == QLatin1String("binary")) {
      inBinary = false;
      readPending(false);
      pending = QByteArray();
      if (reading.unnamed > 0)
        addMessage(QStringLiteral("Results of %1: %2 result row(s) name no node or member; they "
                                  "are not read.")
                       .arg(nameInFile(c), QString::number(reading.unnamed))
                       .toHtmlEscaped());
      if (!reading.stopped)
        return true;
      return addMessage(reading.remark.toHtmlEscaped());
    }
    QXmlStreamAttributes kept = a;
    if (c->readExtraXml(tag, &kept, text))
      return true;
    return reportUnknownTag(tag);
  }

private:
  void pieceDecoded() {
    if (pending.size() < nextPiece)
      return;
    readPending(true);
    // A record longer than a piece waits for twice the bytes, so that it is
    // not read again for every chunk of text.
    nextPiece = std::max(pieceSize, 2 * pending.size());
  }
  // Reads the whole records decoded so far; with more, a record cut at the
  // end stays for the next piece.
  void readPending(bool more) {
    QBuffer buffer(&pending);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(10);
    in.setByteOrder(QDataStream::BigEndian);
    static_cast<groupResult *>(entity)->readResultRecords(in, doc, reading, more);
    const qint64 used = buffer.pos();
    buffer.close();
    pending.remove(0, qsizetype(used));
  }

  static constexpr qsizetype pieceSize = 1024 * 1024;
  bool inBinary = false;
  base64Stream decoder;
  QByteArray pending; // decoded bytes not yet read as records
  qsizetype nextPiece = pieceSize;
  groupResult::blockReading_t reading;
};

groupResult *findResultCase(const resultModels_t &l, const xmlElementStart_t &start) {
  if (start.name.isEmpty())
    return nullptr;
  const QString &own = start.loadingName;
  for (const modelBaseclass_statics *m : {l.loadcases, l.swaycases, l.naturalModes, l.combinations})
    if (m)
      if (auto *c = dynamic_cast<groupResult *>(m->findByName(own)))
        return c;
  // The special loadcases are never in a file: only their plain names are.
  if (l.specialLoadcases)
    if (auto *c = dynamic_cast<groupResult *>(l.specialLoadcases->findByName(start.name)))
      return c;
  for (const modelBaseclass_statics *m : {l.forcings, l.footfalls})
    if (m)
      if (auto *c = dynamic_cast<groupResult *>(m->findByName(own)))
        return c;
  return nullptr;
}

// ------------------------------------------------------------ text form

// The reader of one row element. It owns the row until the row joins its
// case's list at the element's end, so a refused row never outlives the
// read.
class resultRowReader : public genericXmlSubhandler {
public:
  explicit resultRowReader(int typeCode) : typeCode(typeCode) {}

  abstractResultRow *begin() {
    // Only the row elements' own codes reach here.
    row.reset(newResultRow(typeCode));
    return row.get();
  }

  bool elementEnded(const QString &tag, const QXmlStreamAttributes &) override {
    if (!row)
      return returnToParent();
    if (isOwnTag(tag))
      return finish();
    if (tag == QLatin1String("case")) {
      row->resultCase =
          doc ? dynamic_cast<groupResult *>(doc->findCase(loadingName(text), text)) : nullptr;
      return row->resultCase != nullptr;
    }
    if (tag == QLatin1String("node") || tag == QLatin1String("critical-node")) {
      const bool critical = tag == QLatin1String("critical-node");
      if (!isNodeRow() || (critical && typeCode != entityType::typeFootfallResponse))
        return reportUnknownTag(tag);
      auto *node =
          static_cast<objNode *>(abstractResultRow::lookUp(doc, entityType::typeNode, text));
      if (!node)
        return false;
      if (critical)
        static_cast<abstractFootfallResponse *>(row.get())->criticalNode = node;
      else
        static_cast<abstractNodeResult *>(row.get())->node = node;
      return true;
    }
    if (tag == QLatin1String("member")) {
      if (isNodeRow())
        return reportUnknownTag(tag);
      auto *member =
          static_cast<objMember *>(abstractResultRow::lookUp(doc, entityType::typeMember, text));
      static_cast<abstractMemberResult *>(row.get())->member = member;
      return member != nullptr;
    }
    if (double *single = singleField(tag)) {
      // Times, frequencies and the footfall values are never negative.
      bool ok = false;
      const double v = fileDouble(text, &ok);
      if (!ok || !std::isfinite(v) || v < 0.0)
        return false;
      *single = v;
      return true;
    }
    if (double *group = groupField(tag)) {
      const int n = groupSize(tag);
      double values[6];
      if (!readGroup(n, values))
        return false;
      std::copy(values, values + n, group);
      return true;
    }
    if (std::vector<vector6> *stations = stationField(tag)) {
      vector6 v;
      if (!readGroup(6, v.v))
        return false;
      stations->push_back(v);
      return true;
    }
    return reportUnknownTag(tag);
  }

private:
  bool isNodeRow() const {
    return typeCode != entityType::typeMemberForce && typeCode != entityType::typeFlexure;
  }

  // One remark per element kind, its count kept current as rows are dropped.
  void countUnnamed() {
    ++unnamedRows;
    const QString remark = QStringLiteral("%1 %2 element(s) name no %3; they are not read.")
                               .arg(QString::number(unnamedRows), elementTag.toHtmlEscaped(),
                                    QLatin1String(isNodeRow() ? "node" : "member"));
    if (messages && unnamedRemark >= 0 && unnamedRemark < messages->size())
      (*messages)[unnamedRemark] = remark;
    else if (messages) {
      unnamedRemark = int(messages->size());
      messages->append(remark);
    }
  }

  int unnamedRows = 0;
  int unnamedRemark = -1;

  // Exactly n numbers between commas (empty parts count), each finite.
  bool readGroup(int n, double *values) const {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != n)
      return false;
    for (int i = 0; i < n; ++i) {
      bool ok = false;
      values[i] = fileDouble(parts[i], &ok);
      if (!ok || !std::isfinite(values[i]))
        return false;
    }
    return true;
  }

  static int groupSize(const QString &tag) {
    return tag == QLatin1String("displacement") || tag == QLatin1String("velocity") ||
                   tag == QLatin1String("acceleration") || tag == QLatin1String("perception")
               ? 6
               : 3;
  }

  double *singleField(const QString &tag) {
    if (typeCode == entityType::typeResponse && tag == QLatin1String("time"))
      return &static_cast<abstractResponse *>(row.get())->time;
    if (typeCode != entityType::typeFootfallResponse)
      return nullptr;
    auto *r = static_cast<abstractFootfallResponse *>(row.get());
    if (tag == QLatin1String("critical-frequency"))
      return &r->criticalFrequency;
    if (tag == QLatin1String("peak"))
      return &r->peak;
    if (tag == QLatin1String("rms"))
      return &r->rms;
    if (tag == QLatin1String("perception"))
      return &r->perception;
    return nullptr;
  }

  double *groupField(const QString &tag) {
    switch (typeCode) {
    case entityType::typeDisplacement:
    case entityType::typeOscillation: {
      auto *r = static_cast<abstractDisplacement *>(row.get());
      return tag == QLatin1String("offset")     ? r->offset.v
             : tag == QLatin1String("rotation") ? r->rotation.v
                                                : nullptr;
    }
    case entityType::typeAcceleration:
    case entityType::typeVelocity: {
      auto *r = static_cast<abstractAcceleration *>(row.get());
      return tag == QLatin1String("linear")     ? r->linear.v
             : tag == QLatin1String("rotation") ? r->rotation.v
                                                : nullptr;
    }
    case entityType::typeReaction: {
      auto *r = static_cast<abstractReaction *>(row.get());
      return tag == QLatin1String("forces")    ? r->force.v
             : tag == QLatin1String("moments") ? r->moment.v
                                               : nullptr;
    }
    case entityType::typeResponse: {
      auto *r = static_cast<abstractResponse *>(row.get());
      return tag == QLatin1String("displacement")   ? r->displacement.v
             : tag == QLatin1String("velocity")     ? r->velocity.v
             : tag == QLatin1String("acceleration") ? r->acceleration.v
             : tag == QLatin1String("perception")   ? r->perception.v
                                                    : nullptr;
    }
    default:
      return nullptr;
    }
  }

  std::vector<vector6> *stationField(const QString &tag) {
    if (typeCode == entityType::typeMemberForce) {
      auto *r = static_cast<abstractFEM *>(row.get());
      return tag == QLatin1String("force")        ? &r->actions
             : tag == QLatin1String("deflection") ? &r->deflections
                                                  : nullptr;
    }
    if (typeCode == entityType::typeFlexure && tag == QLatin1String("deflection"))
      return &static_cast<abstractFlexure *>(row.get())->stations;
    return nullptr;
  }

  // The row joins its case's list, or the element is refused: a row that
  // belongs to no list would be lost with the read.
  bool finish() {
    groupResult *c = row->resultCase;
    if (!c) {
      row.reset();
      if (!addMessage(QStringLiteral("A %1 element names no case; its results are not read.")
                          .arg(elementTag.toHtmlEscaped())))
        return false;
      return returnToParent();
    }
    // A row that names no node or member shows nothing and would only take
    // memory (a small file can hold millions): it is dropped and counted.
    if (!row->subject()) {
      row.reset();
      countUnnamed();
      return returnToParent();
    }
    abstractResultRow *taken = row.get();
    switch (typeCode) {
    case entityType::typeDisplacement:
      c->addDisplacement(static_cast<abstractDisplacement *>(row.release()), true);
      break;
    case entityType::typeReaction:
      c->addReaction(static_cast<abstractReaction *>(row.release()), true);
      break;
    case entityType::typeMemberForce:
      c->addMemberForce(static_cast<abstractFEM *>(row.release()), true);
      static_cast<abstractFEM *>(taken)->computeExtremes();
      // The element holds the local forces only.
      static_cast<abstractFEM *>(taken)->deriveGlobalEndForces();
      break;
    case entityType::typeOscillation:
      c->addOscillation(static_cast<abstractOscillation *>(row.release()));
      c->oscillations->entityIndex.insert(taken);
      break;
    case entityType::typeFlexure:
      c->addFlexure(static_cast<abstractFlexure *>(row.release()));
      c->flexures->entityIndex.insert(taken);
      static_cast<abstractFlexure *>(taken)->resolveEndDisplacements();
      break;
    case entityType::typeResponse:
      // A response with its time is the maximum at that time.
      c->addMaximumResponse(static_cast<abstractResponse *>(row.release()));
      c->maximumResponses->entityIndex.insert(taken);
      break;
    default:
      // Accelerations and velocities belong to a time step and footfall
      // responses to one of two lists; the element names neither.
      row.reset();
      if (!addMessage(QStringLiteral("A %1 element cannot be placed in the results of '%2'; "
                                     "it is not read.")
                          .arg(elementTag.toHtmlEscaped(), c->name().toHtmlEscaped())))
        return false;
      return returnToParent();
    }
    taken->update();
    return returnToParent();
  }

  int typeCode;
  std::unique_ptr<abstractResultRow> row;
};

xmlElementKind rowKind(const char *tag, int typeCode) {
  xmlElementKind k;
  k.tag = QString::fromLatin1(tag);
  k.newEntity = false;
  k.makeReader = [typeCode] { return std::make_unique<resultRowReader>(typeCode); };
  k.create = [](documentXmlHandler &h, const xmlElementStart_t &start) -> abstractEntity * {
    if (h.doc)
      h.doc->resultsExist = true;
    auto *r = static_cast<resultRowReader *>(h.reader(start.tag));
    return r ? r->begin() : nullptr;
  };
  return k;
}
} // namespace

QTextStream &writeResultsElement(QTextStream &stream, const groupResult *c) {
  stream.reset();
  writeElementOpen(c, stream, resultsTag);
  c->writeExtraXml(stream);
  // No reader takes a NaN or an infinity: a mode's value or a row that holds
  // one is written with the number's mark (the row instead of the block), so
  // that the save fails and names it.
  if (const auto *mode = dynamic_cast<const groupNaturalMode *>(c))
    for (const auto &[word, v] : {std::pair<const char *, double>{"Frequency", mode->frequency},
                                  std::pair<const char *, double>{"Amplitude", mode->amplitude}})
      if (!std::isfinite(v))
        stream << '\t' << word << ": " << fileNumber(v) << '\n';
  double value = 0.0;
  if (const abstractResultRow *row = c->nonFiniteRecord(value)) {
    stream << "\t" << row->typeName() << " of " << row->subject()->name() << ": "
           << fileNumber(value) << '\n';
  } else {
    stream << "\t<binary>";
    writeBlockBase64(stream, c);
    stream << "</binary>\n";
  }
  writeElementClose(c, stream, resultsTag);
  return stream;
}

std::vector<const groupResult *> casesWithStoredResults(const resultModels_t &l) {
  std::vector<const groupResult *> cases;
  for (const modelBaseclass_statics *m :
       {l.loadcases, l.swaycases, l.specialLoadcases, l.naturalModes})
    if (m)
      for (int i = 0, n = m->count(); i < n; ++i)
        if (auto *c = dynamic_cast<const groupResult *>(m->entityAt(i)))
          cases.push_back(c);
  if (l.combinations)
    for (int i = 0, n = l.combinations->count(); i < n; ++i)
      if (auto *c = dynamic_cast<const groupCombination *>(l.combinations->entityAt(i)))
        if (c->secondOrder)
          cases.push_back(c);
  return cases;
}

ptrarray<abstractEntity> casesWithResultsNotKept(const document &doc) {
  ptrarray<abstractEntity> cases;
  for (abstractEntity *c : doc.casesHoldingResults().items)
    if (c->typeCode() == entityType::typeForcing || c->typeCode() == entityType::typeFootfall)
      cases.items.push_back(c);
  return cases;
}

std::vector<xmlElementKind> resultElementKinds(const resultModels_t &lists) {
  std::vector<xmlElementKind> kinds;
  xmlElementKind results;
  results.tag = resultsTag;
  results.newEntity = false;
  results.makeReader = [] { return std::make_unique<resultsReader>(); };
  results.create = [lists](documentXmlHandler &h,
                           const xmlElementStart_t &start) -> abstractEntity * {
    if (h.doc)
      h.doc->resultsExist = true;
    groupResult *c = findResultCase(lists, start);
    if (!c)
      h.messages.append(QStringLiteral("Cannot find case for results"));
    return c;
  };
  results.writeSection = [lists](QTextStream &stream, const QRegularExpression &flagsFilter) {
    for (const groupResult *c : casesWithStoredResults(lists))
      if (selectedForWriting(c, flagsFilter))
        writeResultsElement(stream, c);
  };
  kinds.push_back(std::move(results));
  kinds.push_back(rowKind("Displacement", entityType::typeDisplacement));
  kinds.push_back(rowKind("Reaction", entityType::typeReaction));
  kinds.push_back(rowKind("Member-force", entityType::typeMemberForce));
  kinds.push_back(rowKind("Oscillation", entityType::typeOscillation));
  kinds.push_back(rowKind("Flexure", entityType::typeFlexure));
  kinds.push_back(rowKind("Acceleration", entityType::typeAcceleration));
  kinds.push_back(rowKind("Velocity", entityType::typeVelocity));
  kinds.push_back(rowKind("Response", entityType::typeResponse));
  kinds.push_back(rowKind("FootfallResponse", entityType::typeFootfallResponse));
  return kinds;
}
