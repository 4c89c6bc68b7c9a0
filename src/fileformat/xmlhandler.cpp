#include "fileformat/xmlhandler.h"

#include "models/messagepresenter.h"
#include "entities/abstractentity.h"
#include "fileformat/modelwriter.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>

namespace {
const QString unknownInformationText = QStringLiteral(
    "The file contains information unknown to this version of ORMO. This information is "
    "ignored. Please check that what is loaded is valid.");
} // namespace

QString loadingName(const QString &name) {
  // Called for every element: one allocation, no format parsing.
  QString s;
  s.reserve(3 + name.size());
  s.append(QLatin1String("___"));
  s.append(name);
  return s;
}

const QString &loadingNameBuffer(QStringView name) {
  thread_local QString buffer;
  buffer.resize(0);
  buffer.reserve(3 + name.size());
  buffer.append(QLatin1String("___"));
  buffer.append(name);
  return buffer;
}

bool isLoadingName(QStringView name) {
  return name.startsWith(QLatin1String("___"));
}

QString nameInFile(const abstractEntity *entity) {
  const QString name = entity ? entity->name() : QString();
  return isLoadingName(name) ? name.mid(3) : name;
}

bool appendUnique(QStringList &list, const QString &text) {
  if (list.contains(text))
    return false;
  list.append(text);
  return true;
}

namespace {
// The plain form the program writes: [-]digits[.digits][e[+-]digits], in
// ASCII, at least one digit before the exponent. Anything else (a plus
// sign, "inf", odd spaces, other digits) is left to Qt's full reader.
bool isPlainNumber(const char *s, std::size_t n) {
  std::size_t i = 0;
  if (i < n && s[i] == '-')
    ++i;
  std::size_t digits = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9')
    ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && s[i] >= '0' && s[i] <= '9')
      ++i, ++digits;
  }
  if (digits == 0)
    return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-'))
      ++i;
    std::size_t exponentDigits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9')
      ++i, ++exponentDigits;
    if (exponentDigits == 0)
      return false;
  }
  return i == n;
}
} // namespace

double fileDouble(QStringView text, bool *ok) {
  // Every number of a large file comes through here: the plain form is
  // read from a stack copy without allocating; the result is the same
  // correctly rounded double that QString::toDouble (C locale) gives.
  const QStringView t = text.trimmed();
  constexpr qsizetype maxPlain = 64;
  if (t.size() > 0 && t.size() <= maxPlain) {
    char buffer[maxPlain];
    bool ascii = true;
    for (qsizetype i = 0; i < t.size(); ++i) {
      const char16_t c = t[i].unicode();
      if (c >= 0x80) {
        ascii = false;
        break;
      }
      buffer[i] = char(c);
    }
    const std::size_t n = std::size_t(t.size());
    if (ascii && isPlainNumber(buffer, n)) {
      double v = 0;
      const auto r = std::from_chars(buffer, buffer + n, v);
      // Out of range, or too small to be kept whole: Qt's reader decides.
      if (r.ec == std::errc() && r.ptr == buffer + n && (v == 0 || std::isnormal(v))) {
        if (ok)
          *ok = true;
        return v;
      }
    }
  }
  return t.toDouble(ok);
}

bool fileNumbers(QStringView text, int n, double *out) {
  // As text.split(',') with exactly n parts, each a finite real; the parts
  // are read in place.
  int i = 0;
  qsizetype from = 0;
  for (;;) {
    const qsizetype comma = text.indexOf(QLatin1Char(','), from);
    const QStringView part = comma < 0 ? text.mid(from) : text.mid(from, comma - from);
    if (i >= n)
      return false;
    bool ok = false;
    out[i] = fileDouble(part, &ok);
    if (!ok || !std::isfinite(out[i]))
      return false;
    ++i;
    if (comma < 0)
      break;
    from = comma + 1;
  }
  return i == n;
}

bool fileInteger(const QString &text, int &out) {
  bool ok = false;
  out = text.trimmed().toInt(&ok, 10);
  if (!ok)
    out = 0;
  return ok;
}

quint32 fileColour(const QString &text, bool *ok) {
  bool read = false;
  const quint32 v = text.simplified().toUInt(&read, 0);
  if (ok)
    *ok = read;
  return read ? v : 0;
}

QString xmlContentHandler::errorString() const {
  return QString();
}

// ------------------------------------------------------------ element readers

genericXmlSubhandler::genericXmlSubhandler() = default;
genericXmlSubhandler::~genericXmlSubhandler() = default;

std::function<void(QStringView)> genericXmlSubhandler::nameListTaker(const QString &) {
  return {};
}

bool genericXmlSubhandler::startElement(const QString &name, const QXmlStreamAttributes &a) {
  // Emptied, not released: the next child's text reuses the buffer.
  text.resize(0);
  attributes = a;
  listReader.reset();
  if (auto take = nameListTaker(name))
    listReader = std::make_unique<nameListReader>(std::move(take));
  return true;
}

bool genericXmlSubhandler::characters(QStringView t) {
  if (listReader)
    listReader->add(t);
  else
    text += t;
  return true;
}

bool genericXmlSubhandler::endElement(const QString &name) {
  if (listReader) {
    listReader->finish();
    listReader.reset();
  }
  text = std::move(text).trimmed(); // in place, keeping the buffer
  return elementEnded(name, attributes);
}

bool genericXmlSubhandler::returnToParent() {
  if (owner)
    owner->setContentHandler(returnHandler);
  return true;
}

bool genericXmlSubhandler::finishElement() {
  if (entity)
    entity->update();
  return returnToParent();
}

bool genericXmlSubhandler::addMessage(const QString &message) {
  if (messages)
    appendUnique(*messages, message);
  return fileVersion && *fileVersion > formatVersion;
}

bool genericXmlSubhandler::reportUnknownTag(const QString &tag) {
  if (fileVersion && *fileVersion > formatVersion)
    return addMessage(unknownInformationText);
  return addMessage(QStringLiteral("Unknown tag '%1'").arg(tag.toHtmlEscaped()));
}

void genericXmlSubhandler::remarkOutOfRange(const QString &kind, const QString &what,
                                            const QString &number, const QString &taken) {
  addMessage(QStringLiteral("The %1 '%2' has a %3 out of range: %4; it reads as %5.")
                 .arg(kind, nameInFile(entity), what, number.trimmed(), taken)
                 .toHtmlEscaped());
}

quint32 genericXmlSubhandler::readColour(const QString &kind, const QString &what,
                                         const QString &colour) {
  bool ok = false;
  const quint32 rgba = fileColour(colour, &ok);
  if (!ok)
    remarkOutOfRange(
        kind, what == QLatin1String("colour") ? what : QStringLiteral("colour (%1)").arg(what),
        colour, QStringLiteral("0"));
  return rgba;
}

void genericXmlSubhandler::delegateTo(genericXmlSubhandler *reader, abstractEntity *nestedEntity) {
  if (!reader || !owner)
    return;
  if (!reader->owner) {
    // A nested reader that is not one of the handler's own kinds.
    reader->owner = owner;
    reader->messages = messages;
    reader->fileVersion = fileVersion;
    reader->doc = doc;
  }
  reader->entity = nestedEntity;
  reader->returnHandler = this;
  owner->setContentHandler(reader);
}

// ------------------------------------------------------------ document level

documentXmlHandler::documentXmlHandler(document *d, ptrarray<abstractEntity> *c)
    : documentXmlHandler(d, c, documentElementKinds(d)) {}

documentXmlHandler::documentXmlHandler(document *d, ptrarray<abstractEntity> *c,
                                       std::vector<xmlElementKind> kinds)
    : documentXmlHandler(d, c,
                         std::make_shared<const std::vector<xmlElementKind>>(std::move(kinds))) {}

documentXmlHandler::documentXmlHandler(document *d, ptrarray<abstractEntity> *c,
                                       sharedElementKinds kinds)
    : doc(d), collected(c), current(this), kindList(std::move(kinds)) {
  indexKinds();
}

documentXmlHandler::~documentXmlHandler() = default;

bool documentXmlHandler::takesDefault(const void *list, bool listHasCurrent) {
  if (defaultsTaken.contains(list) || (listHasCurrent && !fileDefaultsWin))
    return false;
  defaultsTaken.insert(list);
  return true;
}

void documentXmlHandler::indexKinds() {
  if (!kindList)
    kindList = std::make_shared<const std::vector<xmlElementKind>>();
  const std::vector<xmlElementKind> &kinds = *kindList;
  readers.resize(kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const xmlElementKind &k = kinds[i];
    if (k.tag.isEmpty() || !k.makeReader || !k.create || kindByTag.contains(k.tag))
      continue;
    kindByTag.insert(k.tag, int(i));
  }
}

genericXmlSubhandler *documentXmlHandler::readerOf(int k) const {
  std::unique_ptr<genericXmlSubhandler> &r = readers[std::size_t(k)];
  if (!r) {
    const xmlElementKind &kind = (*kindList)[std::size_t(k)];
    r = kind.makeReader();
    if (!r)
      return nullptr;
    auto *self = const_cast<documentXmlHandler *>(this);
    r->owner = self;
    r->returnHandler = self;
    r->messages = &self->messages;
    r->fileVersion = &self->fileVersion;
    r->doc = doc;
    if (r->elementTag.isEmpty())
      r->elementTag = kind.tag;
  }
  return r.get();
}

genericXmlSubhandler *documentXmlHandler::reader(const QString &tag) const {
  const int i = kindByTag.value(tag, -1);
  return i < 0 ? nullptr : readerOf(i);
}

bool documentXmlHandler::startElement(const QString &name, const QXmlStreamAttributes &attributes) {
  if (!rootSeen && name != QLatin1String("ormo")) {
    messages.append(QStringLiteral("The file is not a ORMO file."));
    return false;
  }
  if (name == QLatin1String("ormo")) {
    const QString version = attributes.value(QLatin1String("version")).toString();
    bool ok = false;
    const double v = fileDouble(version, &ok);
    fileVersion = ok && std::isfinite(v) && std::fabs(v) < 1e6 ? int(std::lround(v * 100.0)) : 0;
    if (!version.isEmpty() && fileVersion > formatVersion)
      messagePresenter::inform(
          QStringLiteral("This file is in a format newer than this version of ORMO."));
    rootSeen = true;
    return true;
  }
  if (leavesOutOtherKinds && !kindByTag.contains(name)) {
    appendUnique(leftOutTags, name);
    leftOutDepth = 1;
    return true;
  }

  xmlElementStart_t start;
  start.tag = name;
  start.attributes = attributes;
  start.flags = attributes.value(QLatin1String("flags")).toString();
  // A keyword holding a comma was escaped once more for the list. Without
  // the attribute there are none (as the writer left them), and the entity
  // carries no list at all.
  if (attributes.hasAttribute(QLatin1String("keywords"))) {
    start.keywords = attributes.value(QLatin1String("keywords")).toString().split(QLatin1Char(','));
    for (QString &k : start.keywords)
      k = unescapeListItem(k);
  }
  // A name from a file is made acceptable the way a typed one must be, and
  // the remarks say so: the user may look for it under its stored name.
  QString storedName = attributes.value(QLatin1String("name")).toString().trimmed();
  // A library's section carries its library's label: "UK: UB1", as the
  // section types name it. Without the attribute the stored name is whole
  // already (a label is never put in front twice).
  if (name == QLatin1String("Section")) {
    const QString lib = attributes.value(QLatin1String("lib")).toString().trimmed();
    if (!lib.isEmpty() && !storedName.isEmpty())
      storedName = QStringLiteral("%1: %2").arg(lib, storedName);
  }
  start.name = names.take(name, storedName, messages);
  start.loadingName = start.name.isEmpty() ? QString() : loadingName(start.name);
  start.defaultMarked = start.flags.contains(QLatin1Char('D'));

  const int k = kindByTag.value(name, -1);
  genericXmlSubhandler *r = k < 0 ? nullptr : readerOf(k);
  if (!r) {
    if (fileVersion <= formatVersion) {
      messages.append(QStringLiteral("Unknown tag '%1'").arg(name.toHtmlEscaped()));
      return false;
    }
    appendUnique(messages,
                 QStringLiteral("Unrecognised tag '%1' is ignored").arg(name.toHtmlEscaped()));
    return true;
  }

  const xmlElementKind &kind = (*kindList)[std::size_t(k)];
  const int before = messages.size();
  abstractEntity *e = kind.create(*this, start);
  if (!e) {
    if (messages.size() == before)
      messages.append(QStringLiteral("Cannot create %1 '%2'")
                          .arg(name.toHtmlEscaped(), start.name.toHtmlEscaped()));
    return false;
  }
  if (kind.newEntity) {
    if (!start.flags.isEmpty() && e->link)
      e->link->flags = start.flags;
    if (!start.keywords.isEmpty() && e->link)
      e->link->setKeywords(start.keywords);
    if (collected)
      collected->append(e);
  }
  r->entity = e;
  r->returnHandler = this;
  current = r;
  return true;
}

bool documentXmlHandler::endElement(const QString &) {
  return true;
}

bool documentXmlHandler::characters(QStringView) {
  // Text between the elements means nothing; it is not kept, so that a file
  // of little else costs no memory.
  return true;
}

QString documentXmlHandler::errorString() const {
  return messages.join(QStringLiteral("<br>"));
}

bool documentXmlHandler::fatalError(qint64 line, qint64 column, const QString &message) {
  // The refusal is often one of the collected remarks (or all of them, when
  // this handler refused): it is shown once, followed by the others.
  QStringList shown;
  if (!message.isEmpty())
    shown.append(message);
  if (message != errorString())
    for (const QString &m : messages)
      if (m != message)
        shown.append(m);
  if (shown.isEmpty())
    shown.append(QStringLiteral("The file could not be read."));
  messagePresenter::warn(
      QStringLiteral("Parse error at line %1, column %2:<br>%3")
          .arg(QString::number(line), QString::number(column), shown.join(QStringLiteral("<br>"))),
      QStringLiteral("ORMO file loading"));
  return false;
}

bool documentXmlHandler::parse(const QByteArray &xml) {
  QXmlStreamReader reader(xml);
  return run(reader);
}

// The device between a file's text and the XML parser. Each read ends right
// after the watched start tag, so the parser hands that element's start to
// its reader before it asks for more; a reader that takes the raw text then
// gets it here, and the parser goes on at the next "<" or "&".
class rawTextTap : public QIODevice {
public:
  rawTextTap(QIODevice *source, QByteArray tag) : source(source), tag(std::move(tag)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override {
    return QIODevice::bytesAvailable() + (pending.size() - at) + source->bytesAvailable();
  }
  // Only while the parser has just been given the watched tag.
  bool take(documentXmlHandler::rawTextSink s) {
    if (!atTag)
      return false;
    sink = std::move(s);
    return true;
  }

protected:
  qint64 readData(char *data, qint64 max) override {
    atTag = false;
    if (sink)
      divert();
    fill(tag.size());
    const qint64 available = pending.size() - at;
    if (available <= 0)
      return ended ? -1 : 0;
    qint64 n = std::min(max, available);
    const qsizetype found = pending.indexOf(tag, at);
    if (found >= 0 && found - at < n) {
      if (found + tag.size() - at <= n) {
        n = found + tag.size() - at;
        atTag = true;
      } else {
        n = std::max<qint64>(1, found - at); // the tag comes whole next time
      }
    } else if (!ended && found < 0) {
      // The tag may begin in the last bytes, cut off.
      n = std::min(n, std::max<qint64>(1, available - (tag.size() - 1)));
    }
    std::memcpy(data, pending.constData() + at, std::size_t(n));
    at += n;
    return n;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  // Keeps at least `need` unread bytes while the source has them.
  void fill(qsizetype need) {
    if (pending.size() - at >= need || ended)
      return;
    pending.remove(0, at);
    at = 0;
    while (pending.size() < need && !ended) {
      const qsizetype was = pending.size();
      pending.resize(was + chunk);
      const qint64 n = source->read(pending.data() + was, chunk);
      pending.resize(was + std::max<qint64>(0, n));
      if (n <= 0)
        ended = true;
    }
  }
  // Hands the text to the sink up to the next "<" or "&".
  void divert() {
    for (;;) {
      fill(1);
      if (pending.size() == at)
        break;
      const char *begin = pending.constData() + at;
      const char *end = pending.constData() + pending.size();
      const char *stop = begin;
      while (stop != end && *stop != '<' && *stop != '&')
        ++stop;
      if (stop != begin)
        sink(begin, qint64(stop - begin));
      at += stop - begin;
      if (stop != end)
        break;
    }
    sink = nullptr;
  }

  static constexpr qsizetype chunk = 64 * 1024;
  QIODevice *source;
  QByteArray tag;
  QByteArray pending; // read from the source, not yet given on from `at`
  qsizetype at = 0;
  bool ended = false;
  bool atTag = false; // the last read ended with the tag
  documentXmlHandler::rawTextSink sink;
};

bool documentXmlHandler::parse(QIODevice *device) {
  rawTextTap tapped(device, QByteArrayLiteral("<binary>"));
  QXmlStreamReader reader(&tapped);
  tap = &tapped;
  const bool ok = run(reader);
  tap = nullptr;
  return ok;
}

bool documentXmlHandler::takeRawText(rawTextSink sink) {
  return tap && tap->take(std::move(sink));
}

namespace {
// The few tag names of a file repeat for every element: each is made a text
// once and handed out again, not allocated at every opening and closing tag.
class tagTexts {
public:
  const QString &of(QStringView tag) {
    for (const QString &t : known)
      if (t.size() == tag.size() && t == tag)
        return t;
    if (known.size() >= maxKnown) {
      spare = tag.toString();
      return spare;
    }
    known.push_back(tag.toString());
    return known.back();
  }

private:
  static constexpr std::size_t maxKnown = 96;
  std::deque<QString> known; // references stay valid as it grows
  QString spare;
};
} // namespace

bool documentXmlHandler::run(QXmlStreamReader &xml) {
  tagTexts tags;
  current = this;
  names.restart();
  // A file with many such names gets a few remarks and a count, not one
  // remark each.
  struct countOfTheRest {
    documentXmlHandler *h;
    ~countOfTheRest() { h->names.finish(h->messages); }
  } rest{this};
  missingLibraryItems.clear();
  // The parser keeps every open element: a file nested past any depth the
  // format uses is damaged, and would otherwise cost memory per level.
  int depth = 0;
  leftOutDepth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    bool ok = true;
    xmlContentHandler *h = current ? current : this;
    switch (token) {
    case QXmlStreamReader::StartElement:
      if (++depth > maxElementDepth)
        return fatalError(
            xml.lineNumber(), xml.columnNumber(),
            QStringLiteral("The file nests its elements more than %1 deep.").arg(maxElementDepth));
      if (leftOutDepth > 0)
        ++leftOutDepth;
      else
        ok = h->startElement(tags.of(xml.qualifiedName()), xml.attributes());
      break;
    case QXmlStreamReader::EndElement:
      --depth;
      if (leftOutDepth > 0)
        --leftOutDepth;
      else
        ok = h->endElement(tags.of(xml.qualifiedName()));
      break;
    case QXmlStreamReader::Characters:
      if (leftOutDepth == 0)
        ok = h->characters(xml.text());
      break;
    default:
      break;
    }
    if (!ok) {
      // The refusing handler's reason; a reader's own reasons are in the
      // message list that the box shows after it. A reader that gave none
      // refused the element it stands in.
      QString reason = h->errorString();
      if (reason.isEmpty() && messages.isEmpty())
        reason = QStringLiteral("The element \"%1\" could not be read.")
                     .arg(xml.qualifiedName().toString().toHtmlEscaped());
      return fatalError(xml.lineNumber(), xml.columnNumber(), reason);
    }
  }
  if (xml.hasError())
    return fatalError(xml.lineNumber(), xml.columnNumber(), xml.errorString().toHtmlEscaped());
  if (!rootSeen) {
    messages.append(QStringLiteral("The file is not a ORMO file."));
    return fatalError(xml.lineNumber(), xml.columnNumber(), errorString());
  }
  // Named once, together: a model may use many items of one library.
  if (!missingLibraryItems.isEmpty())
    messages.append(
        QStringLiteral("Some library items that this file uses are not present: %1. The section "
                       "types that use them keep the values they were saved with, and take the "
                       "library's again when it is present.")
            .arg(missingLibraryItems.join(QStringLiteral(", "))));
  return true;
}
