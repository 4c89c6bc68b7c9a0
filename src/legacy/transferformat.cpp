/*
 * Writes and reads the pieces of a text transfer format: counted lists of quoted strings, reals,
 * single letters and numbered axis lines. Names are cleaned by transferName before writing,
 * because writeStringList escapes nothing, and the reader then takes the same items back one
 * character at a time with pushback. Reals are written in the shortest tried precision that parses
 * back to the same double. The axis table gives each distinct axis a 1-based number; its node,
 * bit-pattern and grid-cell maps all hold such numbers into the one axes vector, and write extends
 * them together.
 */
#include "legacy/transferformat.h"

#include "entities/objnode.h"

#include <QByteArray>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
constexpr double cellsPerUnit = 1099511627776.0; // 2^40: coincidence is closer than one cell
constexpr int maxItemBytes = transferItemLength;

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Maps a coordinate to its grid cell, rounding down so that cells keep the same width on both
// sides of zero: 0.5 gives 549755813888. The limits of 9.0e18 lie inside the 64-bit range, so the
// final cast cannot overflow. The first test is negated so that NaN fails it as well and ends at
// INT64_MIN.
std::int64_t cellOf(double v) {
  const double c = std::floor(v * cellsPerUnit);
  // Directions far from unit length are held at the grid's edge: they
  // still meet their equals through the exact hash.
  if (!(c > -9.0e18))
    return INT64_MIN;
  if (!(c < 9.0e18))
    return INT64_MAX;
  return std::int64_t(c);
}

// Succeeds only if the whole range is one number. from_chars rejects a leading plus, which
// formatReal can write, so it is stepped over first.
bool readBack(const char *begin, const char *end, double &out) {
  if (begin != end && *begin == '+')
    ++begin;
  const auto r = std::from_chars(begin, end, out);
  return r.ec == std::errc() && r.ptr == end;
}
} // namespace

void writeStringList(std::FILE *file, const QStringList &list) {
  std::fprintf(file, " %d", int(list.size()));
  for (const QString &item : list)
    std::fprintf(file, " \"%s\"", item.toLatin1().constData());
}

QString transferName(const QString &name, bool *changed) {
  QString out;
  out.reserve(name.size());
  bool altered = false;
  for (QChar ch : name) {
    // Tested before appending, so a name of exactly maxItemBytes characters passes unaltered and
    // only a further character reports a change.
    if (out.size() == maxItemBytes) {
      altered = true;
      break;
    }
    // Beyond Latin-1, or a NUL, which would end the item when written.
    if (ch.unicode() > 0xFF || ch.unicode() == 0) {
      out += QLatin1Char('?');
      altered = true;
    } else if (ch == QLatin1Char('"')) {
      out += QLatin1Char('\'');
      altered = true;
    } else {
      out += ch;
    }
  }
  if (changed)
    *changed = altered;
  return out;
}

const transferShapeRule_t transferShapeRules[5] = {
    {"I", "IBeam", {"RSJ", "BFB", "NFB", "UB", "UC"}},
    {"Elliptical", "Oval", {"CHS"}},
    {"Rectangular", "Rectangle", {"RHS", "SHS"}},
    {"Channel", "Channel", {"RRSC", "RSC", "PFC"}},
    {"Angle", "Angle", {"ERSA", "URSA", "RSA"}}};

QString transferShapeOf(const QString &designation) {
  for (const transferShapeRule_t &rule : transferShapeRules)
    for (const char *d : rule.designations)
      if (designation.compare(QLatin1String(d), Qt::CaseInsensitive) == 0)
        return QLatin1String(rule.shape);
  return QString();
}

// Gives one part when there is neither separator, otherwise three, with an empty string for a
// missing one. "UB-203x133:25" gives "UB", "203x133" and "25"; "UB-203" gives "UB", "" and "203".
QStringList designationParts(const QString &name) {
  int dash = name.indexOf(QLatin1Char('-'));
  int colon = name.indexOf(QLatin1Char(':'));
  if (dash < 0 && colon < 0)
    return {name.simplified()};
  QStringList parts;
  QString rest = name;
  if (dash >= 0) {
    parts << rest.left(dash).simplified();
    rest = rest.mid(dash + 1);
    // The colon's position now counts from after the dash: in "UB-203x133:25" it goes from 10 to
    // 7. A missing colon, or one before the dash, ends up negative and counts as absent, so
    // "A:B-C" splits only at the dash.
    colon -= dash + 1;
  } else {
    parts << QString();
  }
  if (colon >= 0) {
    parts << rest.left(colon).simplified();
    rest = rest.mid(colon + 1);
  } else {
    parts << QString();
  }
  parts << rest.simplified();
  return parts;
}

QString designationName(const QStringList &parts) {
  const QString missing = QStringLiteral("Custom");
  // value() yields an empty string past the end of the list, so lists shorter than three parts
  // work too.
  auto at = [&](int i) { return parts.value(i) == missing ? QString() : parts.value(i); };
  // The second part stands between the "-" and the ":"; without it the
  // third followed the "-".
  if (at(1).isEmpty())
    return at(2).isEmpty() ? at(0) : at(0) + QLatin1Char('-') + at(2);
  QString name = at(0).isEmpty() ? at(1) : at(0) + QLatin1Char('-') + at(1);
  if (!at(2).isEmpty())
    name += QLatin1Char(':') + at(2);
  return name;
}

vector3 transferLoadDirection(const vector3 &axis) {
  vector3 d = axis;
  d.normalize();
  return d;
}

// The buffer must hold 32 bytes: to_chars may fill up to 31 and the terminating NUL needs the
// last. Returns the length without that NUL.
int formatReal(char *buffer, double v, bool sign) {
  v += 0.0; // a negated zero is written as zero
  char *start = buffer;
  if (sign && !std::signbit(v))
    *start++ = '+';
  char *end = start;
  // Precision 16 means 17 significant digits, enough for any double to survive the round trip. 0.1
  // stops at once as 1.000000e-01, while 1/3 runs on to precision 15. Infinities and NaN leave
  // after the first pass, since comparing NaN would never succeed.
  for (int precision = 6; precision <= 16; ++precision) {
    end = std::to_chars(start, buffer + 31, v, std::chars_format::scientific, precision).ptr;
    double back = 0;
    if (!std::isfinite(v) || (readBack(start, end, back) && back == v))
      break;
  }
  *end = 0;
  return int(end - buffer);
}

void writeReal(std::FILE *file, double v, bool sign) {
  char buffer[32];
  formatReal(buffer, v, sign);
  std::fputs(buffer, file);
}

// ---------------------------------------------------------------- axis table

std::size_t transferAxisTable::keyHash::operator()(const key_t &k) const {
  std::size_t h = std::size_t(k.flags);
  for (std::int64_t c : k.c)
    h = (h ^ std::hash<std::int64_t>()(c)) * 0x9E3779B97F4A7C15ull;
  return h;
}

transferAxisTable::key_t transferAxisTable::exactKey(const transferAxis_t &axis) {
  key_t k;
  for (int i = 0; i < 3; ++i) {
    // +0 and -0 coincide: one key for both.
    const double v = axis.direction[i] == 0 ? 0.0 : axis.direction[i];
    std::memcpy(&k.c[i], &v, sizeof v);
  }
  // The flags are part of the key, so equal directions that differ in global or orthogonal get
  // separate entries. An axis with both set has flags 3.
  k.flags = (axis.global ? 1 : 0) | (axis.orthogonal ? 2 : 0);
  return k;
}

transferAxisTable::key_t transferAxisTable::cellKey(const transferAxis_t &axis) {
  key_t k;
  for (int i = 0; i < 3; ++i)
    k.c[i] = cellOf(axis.direction[i]);
  k.flags = (axis.global ? 1 : 0) | (axis.orthogonal ? 2 : 0);
  return k;
}

// Returns the 1-based number of a matching axis, or 0 for none. An axis with a node is matched by
// that node alone, whatever its direction, and never matches one without a node.
int transferAxisTable::find(const transferAxis_t &axis) const {
  if (axis.node) {
    const auto it = byNode.find(axis.node);
    return it == byNode.end() ? 0 : it->second;
  }
  const auto exact = byBits.find(exactKey(axis));
  if (exact != byBits.end())
    return exact->second;
  // Coincident directions lie in the same or a neighbouring cell; the first
  // of them in the table is the one that counts.
  const key_t centre = cellKey(axis);
  // Neighbours are needed because rounding down can part close values: 1.0 opens cell 2^40, while
  // a value just below it lies in cell 2^40 - 1. That makes 27 cells to try, and a cell only
  // nominates candidates; coincides decides.
  int best = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        key_t k = centre;
        const int d[3] = {dx, dy, dz};
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
          // Cells held at the grid's edge have no neighbour beyond it, and stepping there would
          // overflow the integer.
          if ((d[i] < 0 && k.c[i] == INT64_MIN) || (d[i] > 0 && k.c[i] == INT64_MAX))
            inside = false;
          else
            k.c[i] += d[i];
        }
        if (!inside)
          continue;
        const auto it = byCell.find(k);
        if (it == byCell.end())
          continue;
        for (int index : it->second)
          if ((best == 0 || index < best) &&
              vector3::coincides(axes[std::size_t(index - 1)].direction, axis.direction))
            best = index;
      }
  return best;
}

// Gives the direction as the table holds it, so an axis that merely coincides with an earlier
// entry yields that entry's exact numbers. Without a match, or with a node, the axis keeps its
// own.
vector3 transferAxisTable::writtenDirection(const transferAxis_t &axis) const {
  const int found = axis.node ? 0 : find(axis);
  return found ? axes[std::size_t(found - 1)].direction : axis.direction;
}

int transferAxisTable::write(std::FILE *file, char letter, const transferAxis_t &axis,
                             const transferIndex_t &indexTable) {
  // An axis already in the table puts nothing in the file; the caller just gets its number.
  if (const int found = find(axis))
    return found;
  axes.push_back(axis);
  // Taken after the push, so the first axis is number 1 and 0 stays free to mean "not found".
  const int index = int(axes.size());
  if (axis.node) {
    byNode.emplace(axis.node, index);
  } else {
    byBits.emplace(exactKey(axis), index);
    // A cell holds a list because directions can share it without coinciding.
    byCell[cellKey(axis)].push_back(index);
  }
  std::fprintf(file, "%c:%2d", letter, index);
  writeStringList(file, {QStringLiteral("Axis %1").arg(index)});
  std::fputs(" (", file);
  writeReal(file, axis.direction.x());
  std::fputc(' ', file);
  writeReal(file, axis.direction.y());
  std::fputc(' ', file);
  writeReal(file, axis.direction.z());
  const auto node = axis.node ? indexTable.find(static_cast<const abstractEntity *>(axis.node))
                              : indexTable.end();
  // The node column is 0 for an axis without a node and for a node that indexTable does not know.
  std::fprintf(file, ") %3d %c %c\n", node == indexTable.end() ? 0 : node->second,
               axis.global ? 'G' : 'L', axis.orthogonal ? 'O' : 'P');
  return index;
}

// ---------------------------------------------------------------- reader

void transferReader::skipSpace() {
  // Line ends count as blanks here, so a read that skips space first can move on to the next line.
  int c;
  do
    c = get();
  while (isBlank(c));
  unget(c);
}

void transferReader::skipLine() {
  int c;
  do
    c = get();
  while (c != '\n' && c != EOF);
}

// Leaves value untouched on failure. A sign with no digit after it stays consumed; only the
// character following it is put back.
bool transferReader::readInt(long &value) {
  skipSpace();
  int c = get();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = get();
  }
  if (c < '0' || c > '9') {
    unget(c);
    return false;
  }
  long v = 0;
  for (; c >= '0' && c <= '9'; c = get())
    if (v <= INT_MAX)
      v = v * 10 + (c - '0');
  unget(c);
  if (v > INT_MAX)
    v = INT_MAX;
  value = negative ? -v : v;
  return true;
}

bool transferReader::readReal(double &value) {
  skipSpace();
  char token[64];
  int n = 0;
  auto take = [&](int c) {
    // Characters beyond the token's room are dropped but still consumed and counted; the length
    // test further down then refuses the number.
    if (n < int(sizeof token) - 1)
      token[n++] = char(c);
  };
  auto digits = [&]() {
    int count = 0;
    int c;
    while ((c = get()) >= '0' && c <= '9') {
      take(c);
      ++count;
    }
    unget(c);
    return count;
  };
  int c = get();
  if (c == '+' || c == '-')
    take(c);
  else
    unget(c);
  int mantissa = digits();
  c = get();
  if (c == '.') {
    take(c);
    mantissa += digits();
  } else {
    unget(c);
  }
  // Digits on either side of the point will do, so "5.", ".5" and "5" pass while a lone sign or
  // point fails. What was consumed up to here is not put back.
  if (mantissa == 0)
    return false;
  c = get();
  if (c == 'e' || c == 'E') {
    take(c);
    c = get();
    if (c == '+' || c == '-')
      take(c);
    else
      unget(c);
    if (digits() == 0)
      return false;
  } else {
    unget(c);
  }
  if (n >= int(sizeof token) - 1)
    return false; // longer than any real this format holds
  double v = 0;
  // An exponent out of range, as in 1e400, fails here, so value only ever receives a finite
  // number.
  if (!readBack(token, token + n, v) || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

bool transferReader::readLetter(char &c) {
  skipSpace();
  return readChar(c);
}

bool transferReader::readChar(char &c) {
  const int ch = get();
  if (ch == EOF)
    return false;
  c = char(ch);
  return true;
}

bool transferReader::expect(char c, bool skip) {
  if (skip)
    skipSpace();
  const int ch = get();
  // The cast lets characters above 0x7F match where char is signed. On a mismatch the character
  // goes back, so the caller can try something else, but skipped blanks stay skipped.
  if (ch == (unsigned char)c)
    return true;
  unget(ch);
  return false;
}

// Returns an empty list on any failure: a count outside 1 to 7, or an item that is neither quoted
// text nor an empty pair of quotes.
QStringList transferReader::readStringList() {
  long count = 0;
  if (!readInt(count) || count < 1 || count > 7)
    return {};
  QStringList list;
  for (long i = 0; i < count; ++i) {
    QByteArray item;
    // A blank, a quote, 1 to 254 characters other than a quote, a quote.
    bool assigned = false, cutShort = false;
    if (expect('"', true)) {
      int c = EOF;
      // The size is tested before get, so a full item consumes nothing further. That is why the
      // character is put back only when the item is not full.
      while (item.size() < maxItemBytes && (c = get()) != EOF && c != '"')
        item += char(c);
      if (item.size() < maxItemBytes)
        unget(c); // what ended the characters is left for the quote
      if (!item.isEmpty()) {
        assigned = true;
        if (!expect('"', false) && item.size() == maxItemBytes) {
          // Longer than an item holds: the rest of it goes, up to its quote
          // but not past the line, and the reader tells.
          while ((c = get()) != EOF && c != '"' && c != '\n') {
          }
          // The line end stays unread, so a later skipLine finishes this line and does not swallow
          // the next.
          if (c == '\n')
            unget(c);
          cutShort = true;
        }
      }
    }
    if (assigned) {
      // The item is a C string: a NUL byte ends it.
      const int nul = item.indexOf('\0');
      list << QString::fromLatin1(nul < 0 ? item : item.left(nul));
      if (cutShort)
        cut << list.last();
      continue;
    }
    // Otherwise one word: a lone quote is the second quote of an empty item.
    skipSpace();
    QByteArray word;
    int c = EOF;
    while (word.size() < maxItemBytes && (c = get()) != EOF && !isBlank(c))
      word += char(c);
    if (word.size() < maxItemBytes)
      unget(c);
    if (word != "\"")
      return {};
    list << QString();
  }
  return list;
}
