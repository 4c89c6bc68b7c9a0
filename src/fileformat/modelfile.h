#pragma once
// The envelope of a model file: the stored forms, told apart by the first
// byte, and the verified save.
//
//   "<"   plain XML text
//   "C"   old text form: base64 of a compressed block
//   0xFE  scrambled form: a compressed block under the scrambling layer
//   other compressed block (the only form written)
//
// A compressed block is the 4-byte big-endian length of the text followed
// by a zlib stream of it (the layout of qCompress).

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;

enum class storedForm_t { plainXml, oldText, scrambled, compressed };

// The form of a file that begins with these bytes; no byte reads as the
// compressed form.
storedForm_t storedFormOf(const QByteArray &head);

// The longest text a compressed block can state: its length is 4 bytes.
constexpr quint64 maxStoredTextLength = 0xFFFFFFFFu;

// Packs a text into a compressed block at the zlib level (-1 the default),
// on every core: one zlib stream, read by any zlib reader. Empty when the
// text is longer than maxStoredTextLength.
QByteArray compressBlock(const QByteArray &data, int level = 9);
// Unpacks a compressed block. The stored length is checked against what the
// compressed bytes can hold before anything is allocated, and the unpacked
// length against the stored one; false (and an empty result) on damage.
bool uncompressBlock(const QByteArray &block, QByteArray &out);

// A file whose stored length is above this many times its compressed size
// (and above refusedTextFloor) is refused as damaged: real model files pack
// far less tightly, only a crafted stream gets there.
constexpr qint64 maxModelRatio = 200;
constexpr qint64 refusedTextFloor = 16 * 1024 * 1024;
// Whether a text of that length packed into that many bytes (after the
// stored length) is refused by those limits. The writer asks the same: a
// text that packs so tightly is stored unpacked in its zlib stream, so that
// every file written opens again.
bool packedBeyondBound(qint64 textSize, qint64 packedSize);

// Why a compressed block is refused before it is unpacked, by the limits
// above: the file's own block, and every block packed inside a file (an
// image, a font) alike. Empty when its stored length is credible.
QString packedBlockProblem(const QByteArray &block);

// What reading a file's bytes gave: the XML text, or why there is none.
struct modelText_t {
  bool ok = false;
  storedForm_t form = storedForm_t::compressed;
  QByteArray xml;
  QString problem; // a sentence for the user, safe to show as rich text
};

// Turns the bytes of a file in any stored form into its XML text.
modelText_t decodeModelBytes(const QByteArray &bytes);

// A file's XML text for the parse, unpacked chunk by chunk as it is read:
// the whole text is never held. The compressed content has been unpacked
// once (and thrown away) to prove it whole before the device is handed out.
struct modelSource_t {
  bool ok = false;
  storedForm_t form = storedForm_t::compressed;
  std::unique_ptr<QIODevice> text; // open, reads the XML text
  qint64 textSize = 0;
  QString problem; // a sentence for the user, safe to show as rich text
};
modelSource_t openModelSource(const QByteArray &bytes);
// Reads the whole device and opens its text, with the notices of
// readModelText.
modelSource_t openModelSource(QIODevice *device);
// Reads the whole device and decodes it. An old text form shows its notice
// first, whatever its content.
modelText_t readModelText(QIODevice *device);

// Encodes an XML text in each stored form (the scrambled and old text forms
// are never written by the program; they exist for the files that carry
// them).
QByteArray encodeModelBytes(const QByteArray &xml, storedForm_t form);

// Saves a model text: compressed at level 9 into a QSaveFile, the written
// bytes read back a batch of pieces at a time, each piece unpacked and
// compared with its text on every core, before the file replaces the
// previous one; one retry at the default level when that
// fails. A text longer than maxStoredTextLength is refused before anything
// is written. Shows the messages of the failures (and of a save that needed
// the retry). On any failure the previous file is untouched and the result
// is false.
bool saveModelText(const QString &fileName, const QByteArray &xml);

// Saves the text compose writes to the device it is given, as saveModelText
// saves a text; the first pieces of the text are packed on every core while
// compose writes the rest, and the text is held in pieces, never as one
// array. A text longer than maxStoredTextLength is refused once composed,
// and so is one holding a character that XML 1.0 cannot hold (a control
// character other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// a lone surrogate's reference: a reader would refuse the whole file), with
// a message that shows every place (the first few, then a count); the
// previous file untouched.
bool saveComposedText(const QString &fileName, const std::function<void(QIODevice &)> &compose);

// Replaces a file with all the bytes of a device (a part another writer
// wrote beside it, or a buffer): they go through a QSaveFile, are read back
// and compared, and replace the file only then. False, the file as it was,
// when the device holds nothing or a byte does not read back.
bool writeWhole(QIODevice &source, const QString &fileName);
bool writeWhole(const QString &part, const QString &fileName);

// Tests may damage the written bytes before they are verified (attempt 0
// for writeWhole).
void setSaveFaultForTesting(std::function<void(QSaveFile &, int attempt)> fault);
