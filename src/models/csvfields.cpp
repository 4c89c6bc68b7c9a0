#include "models/csvfields.h"

#include "models/modelvalues.h"

#include <QString>
#include <algorithm>
#include <cstring>

QByteArray csvBuffer::take() {
  storage.truncate(size());
  QByteArray bytes = std::move(storage);
  storage = QByteArray();
  start = at = end = nullptr;
  return bytes;
}

void csvBuffer::grow(qsizetype n) {
  const qsizetype used = size();
  const qsizetype capacity = std::max<qsizetype>({used + n, 2 * (end - start), 4096});
  storage.resize(capacity);
  start = storage.data();
  at = start + used;
  end = start + capacity;
}

namespace {
// Whether the text is a number in decimal notation with a point: a sign,
// digits with at most one point, an exponent. Group separators make no
// number: "1,000" written bare would be two fields.
template <typename C> bool isDecimalNumber(const C *s, qsizetype n) {
  qsizetype i = 0;
  auto digitsFrom = [&](qsizetype &k) {
    const qsizetype from = k;
    while (k < n && s[k] >= C('0') && s[k] <= C('9'))
      ++k;
    return k - from;
  };
  if (i < n && (s[i] == C('-') || s[i] == C('+')))
    ++i;
  qsizetype mantissa = digitsFrom(i);
  if (i < n && s[i] == C('.')) {
    ++i;
    mantissa += digitsFrom(i);
  }
  if (mantissa == 0)
    return false;
  if (i < n && (s[i] == C('e') || s[i] == C('E'))) {
    ++i;
    if (i < n && (s[i] == C('-') || s[i] == C('+')))
      ++i;
    if (digitsFrom(i) == 0)
      return false;
  }
  return i == n;
}

// The field of any text: simplified through QString, then in UTF-8.
void appendTextField(csvBuffer &out, QStringView piece) {
  const QString simplified = piece.toString().simplified();
  if (simplified.isEmpty())
    return;
  if (isDecimalNumber(simplified.utf16(), simplified.size())) {
    const QByteArray digits = simplified.toLatin1();
    out.put(digits.constData(), digits.size());
    return;
  }
  QString field;
  field.reserve(simplified.size() + 2);
  field += QLatin1Char('"');
  for (const QChar c : simplified) {
    if (c == QLatin1Char('"'))
      field += QLatin1Char('"');
    field += c;
  }
  field += QLatin1Char('"');
  const QByteArray bytes = field.toUtf8();
  out.put(bytes.constData(), bytes.size());
}
} // namespace

void appendCsvField(csvBuffer &out, QStringView piece) {
  const qsizetype n = piece.size();
  if (n == 0)
    return;
  // Names and words are printable ASCII with single inner blanks: copied
  // quoted (inner quotes doubled) in the same pass that looks at each
  // character; a number is then moved back over the opening quote.
  const char16_t *s = piece.utf16();
  char *const from = out.room(2 * n + 2);
  char *to = from + 1;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = s[i];
    if (c > 0x20 && c < 0x7f) {
      if (c == u'"')
        *to++ = '"';
      *to++ = char(c);
      continue;
    }
    if (c == u' ' && i > 0 && i + 1 < n && s[i - 1] != u' ') {
      *to++ = ' ';
      continue;
    }
    appendTextField(out, piece);
    return;
  }
  if (to - from - 1 == n && isDecimalNumber(s, n)) {
    std::memmove(from, from + 1, std::size_t(n));
    out.advance(n);
    return;
  }
  *from = '"';
  *to++ = '"';
  out.advance(to - from);
}

bool appendCsvCell(csvBuffer &first, csvBuffer &second, QStringView text) {
  const qsizetype end = text.indexOf(QLatin1Char('\n'));
  if (end < 0) {
    appendCsvField(first, text);
    return false;
  }
  appendCsvField(first, text.left(end));
  QStringView b = text.mid(end + 1);
  const qsizetype bEnd = b.indexOf(QLatin1Char('\n'));
  if (bEnd >= 0)
    b = b.left(bEnd);
  appendCsvField(second, b);
  return !b.isEmpty();
}

void appendCsvNumber(csvBuffer &out, double x, int decimals) {
  const int written = writeFixedDecimal(out.room(fixedDecimalBytes), x, decimals);
  if (written >= 0)
    out.advance(written);
  else
    appendCsvField(out, fixedDecimalText(x, decimals));
}
