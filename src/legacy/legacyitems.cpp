/*
 * Decodes typed items from a byte array through one position that only moves forward. The item
 * readers consume the type byte themselves, so they must be called with the position on it. Past
 * the end, bytes read as 0 and shortRead stays set.
 */
#include "legacy/legacyitems.h"

#include <cmath>

int legacyReader::byte() {
  if (position >= data.size()) {
    shortRead = true;
    return 0;
  }
  return (unsigned char)data[position++];
}

QString legacyReader::readString() {
  byte();
  const int length = byte();
  QString text(length, QChar());
  for (int i = length - 1; i >= 0 && !shortRead; --i)
    text[i] = QChar(byte());
  return shortRead ? QString() : text;
}

qint32 legacyReader::readInteger() {
  byte();
  quint32 v = 0;
  for (int i = 0; i < 4; ++i)
    v = (v << 8) | quint32(byte());
  return qint32(v);
}

double legacyRealValue(quint32 mantissa, unsigned exponent) {
  // The mantissa's top bit holds the sign, so the leading 1 is put back here: mantissa 0, exponent
  // 129 gives 2^31 * 2^-31 = 1.
  const double magnitude = std::ldexp(double(mantissa | 0x80000000u), int(exponent) - 160);
  return (mantissa & 0x80000000u) ? -magnitude : magnitude;
}

double legacyReader::readReal(int decimals) {
  byte();
  quint32 m = 0;
  for (int i = 0; i < 4; ++i)
    m |= quint32(byte()) << (8 * i);
  const double v = legacyRealValue(m, unsigned(byte()));
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

void legacyReader::skipItems(unsigned char stop) {
  while (!atEnd()) {
    // Only peeked, as the readers take the type byte; a stop value inside an item does not end the
    // skip.
    const int b = (unsigned char)data[position];
    if (b == stop) {
      ++position;
      return;
    }
    if (b == 0x40)
      readInteger();
    else if (b == 0x80 || b == 0xFF)
      readReal(0);
    else if (b == 0x00)
      readString();
    else
      ++position;
  }
}
