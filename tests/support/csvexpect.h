#pragma once
// What a CSV export writes for the texts a table shows, composed the plain
// way for comparison: each line of a cell simplified, empty, bare when it
// reads as a number, quoted otherwise (inner quotes doubled); a cell's
// second line goes to a second record.

#include <QRegularExpression>
#include <QStringList>

inline QString csvFieldOf(const QString &piece) {
  const QString s = piece.simplified();
  static const QRegularExpression number(
      QStringLiteral("^[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?$"));
  if (s.isEmpty() || number.match(s).hasMatch())
    return s;
  return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
         QLatin1Char('"');
}

// The records of a row of cell texts: the first lines' record, then the
// second lines' when any has text.
inline QStringList csvRecordsOf(const QStringList &cells) {
  QStringList first, second;
  bool twoLines = false;
  for (const QString &cell : cells) {
    const QStringList lines = cell.split(QLatin1Char('\n'));
    first << csvFieldOf(lines[0]);
    second << csvFieldOf(lines.value(1));
    twoLines = twoLines || !lines.value(1).isEmpty();
  }
  QStringList records{first.join(QLatin1Char(','))};
  if (twoLines)
    records << second.join(QLatin1Char(','));
  return records;
}
