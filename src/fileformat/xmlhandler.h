#pragma once
// The frame that reads a model file's XML: one document-level handler takes
// the root and every top-level element, creates the entity the element
// describes and hands the rest of the element to the reader of that kind.
// A reader collects the text of each child and applies it when the child
// closes. Qt has no push parser any more, so the document-level handler
// drives QXmlStreamReader itself and passes each event to whichever handler
// currently holds the parse.
//
// A kind plugs in with one xmlElementKind: its tag, a factory for its
// reader and the function that makes (or finds) the entity of an element.

#include "entities/ptrarray.h"
#include "entities/readnames.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QSet>

class QIODevice;
class abstractEntity;
class QTextStream;
class QRegularExpression;
class modelBaseclass_statics;
class document;
class documentXmlHandler;

// The model-file format version of this program, written as 0.20. A file
// above it is newer: content this program does not know is skipped with a
// notice instead of ending the read.
constexpr int formatVersion = 20;
// The deepest nesting of elements a file may have (the format itself uses
// a handful of levels); a deeper file ends its read with a message.
constexpr int maxElementDepth = 64;

// While a file is read, every named entity it creates is called "___" and
// its name, so that references inside the file find the file's own
// entities first.
QString loadingName(const QString &name);
bool isLoadingName(QStringView name);
// The name an entity has in the file, without the loading mark: for the
// remarks of a read.
QString nameInFile(const abstractEntity *entity);
// The loading name in a buffer of the thread's own, valid until the next
// call: for lookups that keep no copy.
const QString &loadingNameBuffer(QStringView name);
// Appends the text unless the list already holds it; true when appended.
bool appendUnique(QStringList &list, const QString &text);

// Reals in files are read in the C locale whatever the user's locale.
double fileDouble(QStringView text, bool *ok = nullptr);
inline double fileDouble(const QString &text, bool *ok = nullptr) {
  return fileDouble(QStringView(text), ok);
}
// Exactly n finite reals separated by commas; false otherwise.
bool fileNumbers(QStringView text, int n, double *out);
// A decimal integer, or 0 and false.
bool fileInteger(const QString &text, int &out);
// A colour as its 0xAARRGGBB value; "0x" reads hexadecimal, a leading 0
// octal, a word as 0 (*ok false).
quint32 fileColour(const QString &text, bool *ok = nullptr);

// The first entity of the range, in order, whose keywords hold the text
// (ignoring case); the readers' last resort for a name not found.
template <typename Range> auto findEntityByKeyword(const Range &entities, const QString &text) {
  using ptr_t = std::decay_t<decltype(*std::begin(entities))>;
  for (ptr_t e : entities)
    if (e && e->link && e->link->keywords().contains(text, Qt::CaseInsensitive))
      return e;
  return ptr_t(nullptr);
}

// The receiving end of the parse events.
class xmlContentHandler {
public:
  virtual ~xmlContentHandler() = default;
  virtual bool startElement(const QString &name, const QXmlStreamAttributes &attributes) = 0;
  virtual bool endElement(const QString &name) = 0;
  virtual bool characters(QStringView text) = 0;
  // Why the handler stopped the parse, in the program's words; empty when
  // the reader said why in the document's messages, or not at all.
  virtual QString errorString() const;
};

class nameListReader;

// The base of every element reader.
class genericXmlSubhandler : public xmlContentHandler {
public:
  genericXmlSubhandler();
  ~genericXmlSubhandler() override;
  genericXmlSubhandler(const genericXmlSubhandler &) = delete;
  genericXmlSubhandler &operator=(const genericXmlSubhandler &) = delete;

  bool startElement(const QString &name, const QXmlStreamAttributes &attributes) override;
  bool endElement(const QString &name) override;
  bool characters(QStringView text) override;

  // Called for the closing tag of every child and for the element's own
  // closing tag, with the trimmed text and the attributes of the latest
  // start tag this reader received. The convention: the element's own tag
  // (any case) finishes the element; a known child is applied (false when
  // it cannot be); anything else goes to reportUnknownTag.
  virtual bool elementEnded(const QString &tag, const QXmlStreamAttributes &attributes) = 0;
  // What takes the names of a child whose text is a list of names (none by
  // default): they are taken one by one as the text arrives, never copied
  // whole, and the child then ends with an empty text.
  virtual std::function<void(QStringView)> nameListTaker(const QString &tag);

  // Gives the parse back to the handler that handed this element over.
  bool returnToParent();
  // The usual end of an element: the entity is marked changed and the
  // parse goes back.
  bool finishElement();
  // Whether the tag closes the element this reader reads.
  bool isOwnTag(const QString &tag) const {
    // Folded one character at a time, texts of other lengths never match:
    // most children are told apart without comparing.
    return tag.size() == elementTag.size() &&
           QString::compare(tag, elementTag, Qt::CaseInsensitive) == 0;
  }
  // Records a remark once; true when the file is newer than this program,
  // so that a problem a newer file may cause does not end its read.
  bool addMessage(const QString &text);
  // An unknown child: skipped with a notice in a newer file, fatal otherwise.
  bool reportUnknownTag(const QString &tag);
  // A number of a child that the item cannot hold (no number, not finite or
  // beyond its range) reads as `taken`, and the remark says so, naming the
  // item by its kind and name, what the number is and its text.
  void remarkOutOfRange(const QString &kind, const QString &what, const QString &number,
                        const QString &taken);
  // A colour child's text as fileColour reads it; one that is no colour
  // number reads as 0 with that remark, naming the child (its tag).
  quint32 readColour(const QString &kind, const QString &what, const QString &colour);
  // Hands a nested element to another reader, which gives the parse back to
  // this one when the nested element closes.
  void delegateTo(genericXmlSubhandler *reader, abstractEntity *nestedEntity);

  documentXmlHandler *owner = nullptr;
  xmlContentHandler *returnHandler = nullptr;
  QXmlStreamAttributes attributes;
  QString text;
  QStringList *messages = nullptr;
  const int *fileVersion = nullptr;
  document *doc = nullptr;
  QStringList knownKeys;
  abstractEntity *entity = nullptr;
  // The tag of the elements this reader reads.
  QString elementTag;

private:
  std::unique_ptr<nameListReader> listReader; // while a name list child is read
};

// What the document-level handler knows of a top-level element before it
// is dispatched.
struct xmlElementStart_t {
  QString tag;
  QString flags;
  QStringList keywords; // split at commas, empty parts kept
  QString name;         // trimmed
  QString loadingName;  // "___" + name, empty for an empty name
  bool defaultMarked = false;
  QXmlStreamAttributes attributes;
};

// One element kind of the file.
struct xmlElementKind {
  QString tag;
  std::function<std::unique_ptr<genericXmlSubhandler>()> makeReader;
  // Makes or finds the entity of an element; null ends the read, after
  // adding a message that says why.
  std::function<abstractEntity *(documentXmlHandler &, const xmlElementStart_t &)> create;
  // False for elements that describe an entity already present (the
  // results of a case): they take no flags or keywords and are not
  // collected.
  bool newEntity = true;

  // What the rest of the file frame needs of the kind (all optional):
  // the type code of its entities, the list that holds them (written in row
  // order, refreshed after a read), how an entity read from a file takes its
  // own name once the read is over (true when it got the name; a holder that
  // absorbed it is handed back), and its element writer.
  int typeCode = -1;
  modelBaseclass_statics *model = nullptr;
  std::function<bool(abstractEntity *, const QString &, abstractEntity **)> settleName;
  std::function<void(QTextStream &, const abstractEntity *)> write;
  // The writer only reads its entity and what that names, so a long list's
  // rows may be written on several threads.
  bool writesConcurrently = false;
  // A kind whose section draws on several lists (the results of every
  // case) writes the whole section itself, with the save's flags filter.
  std::function<void(QTextStream &, const QRegularExpression &)> writeSection;
};

// A list of element kinds shared by the reads that use it: a document's
// kinds are made once and every read of its files takes them as they are.
using sharedElementKinds = std::shared_ptr<const std::vector<xmlElementKind>>;

class documentXmlHandler : public xmlContentHandler {
public:
  // The element kinds of the document's model files.
  documentXmlHandler(document *doc, ptrarray<abstractEntity> *collected);
  // Only the given kinds.
  documentXmlHandler(document *doc, ptrarray<abstractEntity> *collected,
                     std::vector<xmlElementKind> kinds);
  documentXmlHandler(document *doc, ptrarray<abstractEntity> *collected, sharedElementKinds kinds);
  ~documentXmlHandler() override;
  documentXmlHandler(const documentXmlHandler &) = delete;
  documentXmlHandler &operator=(const documentXmlHandler &) = delete;

  // Reads a whole XML text. False when a handler refused the file or the
  // text is not well formed; the parse error box has then been shown.
  bool parse(const QByteArray &xml);
  bool parse(QIODevice *device);

  bool startElement(const QString &name, const QXmlStreamAttributes &attributes) override;
  bool endElement(const QString &name) override;
  bool characters(QStringView text) override;
  // The messages joined by "<br>".
  QString errorString() const override;
  // Shows the parse error box; always false.
  bool fatalError(qint64 line, qint64 column, const QString &message);

  // Where a reader takes the raw text of its element past the XML parser,
  // so that a text as large as a block of results is never held as one
  // string: the sink gets the bytes of the text up to the next "<" or "&"
  // (what follows still comes through characters()). Only right after the
  // start tag "<binary>" (as the program writes it) of a parse of a
  // device; false otherwise, and the text then comes through characters().
  using rawTextSink = std::function<void(const char *, qint64)>;
  bool takeRawText(rawTextSink sink);

  // The handler that receives the next event.
  void setContentHandler(xmlContentHandler *handler) { current = handler; }
  xmlContentHandler *contentHandler() const { return current; }
  // The reader of a tag, null when the tag is not known.
  genericXmlSubhandler *reader(const QString &tag) const;
  bool newerFile() const { return fileVersion > formatVersion; }
  // Whether a default-marked element makes its entity the current one of its
  // list: the first marked one of the file does when the list has none yet,
  // or, when the file's own defaults win, over the current one the document
  // had before the read.
  bool takesDefault(const void *list, bool listHasCurrent);

  QStringList messages;
  // Names made acceptable while reading; the first few are named in the
  // messages.
  readNames names;
  bool rootSeen = false;
  int fileVersion = 0;
  document *doc = nullptr;
  ptrarray<abstractEntity> *collected = nullptr;
  // Set for a model opened whole: its marks win over the new model's.
  bool fileDefaultsWin = false;
  // Set for a library read: a top-level element of a kind not given is
  // left out whole, its children with it, instead of ending the read; its
  // tag is kept here, once.
  bool leavesOutOtherKinds = false;
  QStringList leftOutTags;
  // The library items the file names but the document lacks, each once
  // ("Section \"UK: UB1\""), for the one remark that ends the read.
  QStringList missingLibraryItems;

private:
  bool run(class QXmlStreamReader &xml);
  void indexKinds();
  // The reader of kind k, made when its tag is first met: a file uses few
  // of the kinds, and a read is not to pay for the others.
  genericXmlSubhandler *readerOf(int k) const;

  xmlContentHandler *current = nullptr;
  int leftOutDepth = 0; // the open elements of the one being left out
  class rawTextTap *tap = nullptr; // during a parse of a device
  sharedElementKinds kindList;
  mutable std::vector<std::unique_ptr<genericXmlSubhandler>> readers;
  QHash<QString, int> kindByTag;
  QSet<const void *> defaultsTaken; // the lists a marked element of the file set
};

// The element kinds of the document's model files, in the order of the
// file's sections (defined with the document's file operations).
std::vector<xmlElementKind> modelElementKinds(document *doc);
// The same kinds, made once for the document and kept while it lives.
sharedElementKinds documentElementKinds(document *doc);
// The tag of the elements that hold the list's entities in the document's
// model files ("Group"); empty when none does. A foreign import remarks on
// a name it changed under it, as a model file's read does.
QString elementTagOf(document *doc, const modelBaseclass_statics *model);
