#pragma once
// Writes the items of a legacy file, for the tests that read one: strings,
// integers and five-byte reals in the format's own byte orders.

#include <QByteArray>
#include <QtGlobal>
#include <cmath>
#include <initializer_list>

struct legacyBytes {
  QByteArray b;
  legacyBytes &str(const QByteArray &s) {
    b += char(0x00);
    b += char(s.size());
    for (int i = s.size() - 1; i >= 0; --i)
      b += s[i];
    return *this;
  }
  legacyBytes &integer(qint32 v) {
    b += char(0x40);
    for (int shift = 24; shift >= 0; shift -= 8)
      b += char((quint32(v) >> shift) & 0xFF);
    return *this;
  }
  legacyBytes &real(double v) {
    quint32 m = 0;
    int e = 0;
    if (v != 0) {
      int k = 0;
      const double f = std::frexp(std::fabs(v), &k); // 0.5 <= f < 1
      m = quint32(std::llround(std::ldexp(f, 32))) & 0x7FFFFFFFu;
      if (v < 0)
        m |= 0x80000000u;
      e = k + 128;
    }
    b += char(0x80);
    for (int i = 0; i < 4; ++i)
      b += char((m >> (8 * i)) & 0xFF);
    b += char(e);
    return *this;
  }
  legacyBytes &reals(std::initializer_list<double> values) {
    for (double v : values)
      real(v);
    return *this;
  }
  legacyBytes &record(qint32 type, qint32 number) { return integer(type).integer(number); }
  legacyBytes &end() {
    b += char(0x3D);
    return *this;
  }
  static legacyBytes header(qint32 version) {
    legacyBytes x;
    x.str("ORMO-III").integer(version);
    return x;
  }
};
