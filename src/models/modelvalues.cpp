#include "models/modelvalues.h"

#include "entities/abstractentity.h"
#include "models/messagepresenter.h"
#include "models/storablevalues.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

QVariant variantFromEntityName(const abstractEntity *entity) {
  if (!entity)
    return QString(QLatin1String(""));
  return QString(entity->name());
}

bool storableOrTold(bool storable, double typed, double largest) {
  if (storable)
    return true;
  // Six figures, rounded down so that the value named is one the cell takes.
  QString text = QString::number(largest, 'g', 6);
  for (double below = largest; text.toDouble() > largest;) {
    below *= 1 - 1e-6;
    text = QString::number(below, 'g', 6);
  }
  messagePresenter::warn(QStringLiteral("The value %1 is out of range: its size can be at most %2.")
                             .arg(QString::number(typed, 'g', 6), text));
  return false;
}

bool withinOrTold(bool within, double typed, double smallest, double largest) {
  if (within)
    return true;
  auto text = [](double x) { return QString::number(x, 'g', QLocale::FloatingPointShortest); };
  messagePresenter::warn(QStringLiteral("The value %1 is out of range: it can be from %2 to %3.")
                             .arg(QString::number(typed, 'g', 6), text(smallest), text(largest)));
  return false;
}

double largestTyped(double storedPerTyped) {
  return std::numeric_limits<double>::max() / storedPerTyped;
}

QVariant variantFromInt(int n) {
  return QStringLiteral("%1").arg(n);
}

QString fixedDecimalText(double x, int decimals) {
  QString text;
  appendFixedDecimalText(text, x, decimals);
  return text;
}

namespace {
// The digits of every whole number below 1000 as bytes: without leading
// zeros, their count in the last byte ("7", 1); and after a point, three of
// them (".007"). Numbers are written a group of three digits at a time,
// whole blocks of bytes stored and the cursor moved by what counts: no
// branch on the number of digits (values of a column vary in it at random).
struct digitGroups_t {
  char bare[1000][4] = {};
  char pointed[1000][4] = {};
  constexpr digitGroups_t() {
    for (int g = 0; g < 1000; ++g) {
      const char d[3] = {char('0' + g / 100), char('0' + g / 10 % 10), char('0' + g % 10)};
      const int count = g >= 100 ? 3 : g >= 10 ? 2 : 1;
      for (int k = 0; k < count; ++k)
        bare[g][k] = d[3 - count + k];
      bare[g][3] = char(count);
      pointed[g][0] = '.';
      for (int k = 0; k < 3; ++k)
        pointed[g][k + 1] = d[k];
    }
  }
};
constexpr digitGroups_t digitGroups;

constexpr std::uint64_t powerOfTen(int k) {
  std::uint64_t u = 1;
  for (int i = 0; i < k; ++i)
    u *= 10;
  return u;
}

// Writes the text of n last decimals (n below 2^53), `decimals` of them
// after the point, with a sign before when negative, at `to`, which has
// room for 8 bytes beyond the text: its length. The decimals are a
// constant: the divisions become multiplications.
template <int decimals> int writeDecimals(char *to, std::uint64_t n, bool negative) {
  constexpr std::uint64_t unit = powerOfTen(decimals);
  std::uint64_t whole = n / unit;
  char *p = to;
  *p = '-';
  p += int(negative);
  if (whole < 1000) {
    std::memcpy(p, digitGroups.bare[whole], 4);
    p += digitGroups.bare[whole][3];
  } else {
    int groups[6];
    int count = 0;
    for (; whole >= 1000; whole /= 1000)
      groups[count++] = int(whole % 1000);
    std::memcpy(p, digitGroups.bare[whole], 4);
    p += digitGroups.bare[whole][3];
    while (count > 0) {
      std::memcpy(p, digitGroups.pointed[groups[--count]] + 1, 3);
      p += 3;
    }
  }
  if (decimals > 0) {
    // The decimals padded to whole groups of three, the first after the
    // point.
    constexpr int groups = (decimals + 2) / 3;
    const std::uint64_t part = n % unit * powerOfTen(3 * groups - decimals);
    std::memcpy(p, digitGroups.pointed[part / powerOfTen(3 * groups - 3)], 4);
    if (groups > 1)
      std::memcpy(p + 4, digitGroups.pointed[part % 1000] + 1, 3);
    p += 1 + decimals;
  }
  return int(p - to);
}

// Writes the fixed text of x at `to`, which has room for 8 bytes beyond
// it, when x scaled by 10^decimals lies far from a half of its last
// decimal (nearly every value): then its shortest digits and the double
// itself (a few units in the last place apart) round alike, and the
// rounded whole number of last decimals is written without the digits, in
// place. Its length; 0 when x needs its digits (too close to a half, too
// large, not finite, more than 6 decimals).
int writeFarFromHalf(char *to, double x, int decimals) {
  static const double scale[7] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  if (unsigned(decimals) > 6u)
    return 0;
  const double y = std::fabs(x) * scale[decimals];
  if (!(y < 4503599627370496.0)) // 2^52: whole numbers and their parts exact
    return 0;
  // Truncation is the floor here (y is not negative and below 2^52), as a
  // signed conversion: one instruction, where floor and an unsigned one
  // branch.
  const std::int64_t whole = std::int64_t(y);
  const double part = y - double(whole);
  if (!(std::fabs(part - 0.5) > 1e-9 * (1.0 + y)))
    return 0;
  const std::uint64_t n = std::uint64_t(whole) + (part > 0.5 ? 1u : 0u);
  // A value that rounds to zero shows no sign: "0.000", never "-0.000".
  const bool negative = x < 0.0 && n != 0;
  switch (decimals) {
  case 0:
    return writeDecimals<0>(to, n, negative);
  case 1:
    return writeDecimals<1>(to, n, negative);
  case 2:
    return writeDecimals<2>(to, n, negative);
  case 3:
    return writeDecimals<3>(to, n, negative);
  case 4:
    return writeDecimals<4>(to, n, negative);
  case 5:
    return writeDecimals<5>(to, n, negative);
  default:
    return writeDecimals<6>(to, n, negative);
  }
}

// The fixed text of a finite x with decimals >= 0: `size` characters from
// `begin`, then `pad` zeros. Composed in a byte buffer: tables and exports
// ask this for every cell.
struct fixedText_t {
  char buffer[720];
  const char *begin = nullptr;
  int size = 0;
  int pad = 0;
};

void composeFixedText(double x, int decimals, fixedText_t &t) {
  if (const int size = writeFarFromHalf(t.buffer, x, decimals)) {
    t.begin = t.buffer;
    t.size = size;
    t.pad = 0;
    return;
  }
  // The digits a person reads for x (the shortest that read back), rounded
  // as written: 1.2345 is stored just below the half, yet shows 1.235.
  // The shortest digits come in scientific form ("d.ddde-n"), laid out
  // here in fixed form with zeros where the digits end.
  char shortest[32];
  const auto written = std::to_chars(shortest, shortest + sizeof shortest, std::fabs(x),
                                     std::chars_format::scientific);
  const char *exponentMark = std::find(shortest, written.ptr, 'e');
  int exponent = 0;
  std::from_chars(exponentMark + (exponentMark[1] == '+' ? 2 : 1), written.ptr, exponent);
  char mantissa[20];
  int count = 0;
  for (const char *c = shortest; c < exponentMark; ++c)
    if (*c != '.')
      mantissa[count++] = *c;
  char *digits = t.buffer + 2; // room for a sign and a carried digit
  int size = 0;
  int point;
  if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i)
      digits[size++] = i < count ? mantissa[i] : '0';
    point = size;
    digits[size++] = '.';
    for (int i = exponent + 1; i < count; ++i)
      digits[size++] = mantissa[i];
  } else {
    digits[size++] = '0';
    point = size;
    digits[size++] = '.';
    for (int i = 1; i < -exponent; ++i)
      digits[size++] = '0';
    for (int i = 0; i < count; ++i)
      digits[size++] = mantissa[i];
  }
  const int kept = point + 1 + decimals;
  if (size > kept) {
    const bool up = digits[kept] >= '5';
    size = kept;
    for (int i = kept - 1; up && i >= 0; --i) {
      if (i == point)
        continue;
      if (digits[i] == '9') {
        digits[i] = '0';
        if (i == 0) {
          *--digits = '1';
          ++size;
        }
        continue;
      }
      ++digits[i];
      break;
    }
  }
  t.pad = std::max(kept - size, 0);
  if (decimals == 0)
    --size; // the point
  if (x < 0.0 && std::any_of(digits, digits + size, [](char c) { return c > '0'; })) {
    *--digits = '-';
    ++size;
  }
  t.begin = digits;
  t.size = size;
}
} // namespace

void appendFixedDecimalText(QString &out, double x, int decimals) {
  if (!std::isfinite(x) || decimals < 0) {
    out += QStringLiteral("%1").arg(x, 0, 'f', std::max(decimals, 0));
    return;
  }
  fixedText_t t;
  composeFixedText(x, decimals, t);
  const qsizetype at = out.size();
  out.resize(at + t.size + t.pad);
  QChar *to = out.data() + at;
  for (int i = 0; i < t.size; ++i)
    to[i] = QLatin1Char(t.begin[i]);
  std::fill(to + t.size, to + t.size + t.pad, QLatin1Char('0'));
}

int writeFixedDecimal(char *to, double x, int decimals) {
  if (const int size = writeFarFromHalf(to, x, decimals))
    return size;
  if (!std::isfinite(x) || decimals < 0 || decimals > 16)
    return -1;
  fixedText_t t;
  composeFixedText(x, decimals, t);
  std::memcpy(to, t.begin, std::size_t(t.size));
  std::memset(to + t.size, '0', std::size_t(t.pad));
  return t.size + t.pad;
}

QVariant variantFromDouble(double x, int decimals) {
  return fixedDecimalText(x, decimals);
}

QVariant variantFromDoubleTrimmed(double x, int minDecimals, int decimals) {
  QString text = fixedDecimalText(x, decimals);
  for (int k = decimals - minDecimals; k > 0 && text.endsWith(QLatin1Char('0')); --k)
    text.chop(1);
  if (text.endsWith(QLatin1Char('.')))
    text.chop(1);
  return text;
}

int stringListIndexOf(const QStringList &list, const QString &text) {
  return int(list.indexOf(text));
}

QString argNumber(const QString &format, int n, QChar fill) {
  return format.arg(quint32(n), 1, 10, fill);
}

namespace {
bool isListLike(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::QVariantList:
  case QMetaType::QStringList:
  case QMetaType::QByteArrayList:
  case QMetaType::QVariantMap:
  case QMetaType::QVariantHash:
  case QMetaType::QVariantPair:
    return true;
  default:
    return false;
  }
}

bool isNumber(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::Double:
  case QMetaType::Float:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::ULong:
  case QMetaType::Short:
  case QMetaType::UShort:
    return true;
  default:
    return false;
  }
}

bool isText(const QVariant &v) {
  return v.typeId() == QMetaType::QString;
}
} // namespace

bool cellValuesEqual(const QVariant &a, const QVariant &b) {
  if (a.metaType() == b.metaType())
    return a == b;
  if (isListLike(a) || isListLike(b))
    return false;
  if (!a.isValid() || !b.isValid())
    return false;
  if (!a.canConvert<QString>() || !b.canConvert<QString>())
    return false;
  // A double's text is its shortest form, whose fraction never ends in a
  // zero ("2000", "0.5", "1.5e+20"): a shown "2.000" equals no double, and
  // the double need not be written out to find that.
  const QVariant *text = isText(a) ? &a : isText(b) ? &b : nullptr;
  const QVariant *number = text == &a ? &b : &a;
  if (text && number->typeId() == QMetaType::Double) {
    const QString *t = static_cast<const QString *>(text->constData());
    if (t->endsWith(QLatin1Char('0')) && t->contains(QLatin1Char('.')) &&
        !t->contains(QLatin1Char('e')))
      return false;
  }
  return a.toString() == b.toString();
}

bool exactValuesEqual(const QVariant &a, const QVariant &b) {
  if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double) {
    const double x = a.toDouble(), y = b.toDouble();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return cellValuesEqual(a, b);
}

bool isNameText(const QVariant &v) {
  if (v.typeId() != QMetaType::QString)
    return false;
  const QString *text = static_cast<const QString *>(v.constData());
  if (text->isEmpty())
    return false;
  // A letter, but none that "inf" or "nan" start with.
  const char16_t c = text->front().unicode();
  const char16_t lower = c | 0x20;
  return lower >= u'a' && lower <= u'z' && lower != u'i' && lower != u'n';
}

bool numberLess(double a, double b) {
  const bool an = std::isnan(a), bn = std::isnan(b);
  if (an || bn)
    return an && !bn;
  return a < b;
}

bool variantLess(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs, bool *handled) {
  *handled = true;
  if (!a.isValid() || !b.isValid())
    return !a.isValid() && b.isValid();
  if (isNumber(a) && isNumber(b))
    return numberLess(a.toDouble(), b.toDouble());
  if (isText(a) && isText(b))
    return QString::compare(a.toString(), b.toString(), cs) < 0;
  *handled = false;
  return false;
}
