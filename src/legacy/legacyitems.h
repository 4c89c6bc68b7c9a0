#pragma once
// The typed items of the legacy binary format: 0x00 a string (a length
// byte, then the characters last first), 0x40 a big-endian 32-bit integer,
// 0x80 a five-byte real (four mantissa bytes, least significant first,
// then an exponent byte). The type byte is not checked: the record says
// what stands where. Reading past the end of the data sets shortRead.

#include <QByteArray>
#include <QString>

class legacyReader {
public:
  explicit legacyReader(const QByteArray &data) : data(data) {}
  bool atEnd() const { return position >= data.size(); }
  QString readString();
  qint32 readInteger();
  // Rounded to the decimals, halves away from zero.
  double readReal(int decimals);
  // Passes over items up to and including the stop byte (or the end).
  void skipItems(unsigned char stop);
  bool shortRead = false;

private:
  int byte();
  const QByteArray &data;
  qsizetype position = 0;
};

// The value of a real's five bytes, before any rounding.
double legacyRealValue(quint32 mantissa, unsigned exponent);
