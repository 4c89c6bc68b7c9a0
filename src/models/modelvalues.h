#pragma once
// Cell-text builders of the table models and the value comparisons that
// editing and sorting share.

#include <QString>
#include <QStringList>
#include <QVariant>

class abstractEntity;

// The entity's name; empty for a null entity or one without a link record.
QVariant variantFromEntityName(const abstractEntity *entity);
// n in decimal.
QVariant variantFromInt(int n);
// x in fixed-point notation with exactly that many decimals, its decimal
// text rounded half away from zero (1.2345 gives 1.235 with three); not
// scaled; a value that rounds to zero has no sign. A value that is not
// finite keeps the plain form.
QString fixedDecimalText(double x, int decimals);
// The same text appended to `out` (no string of its own).
void appendFixedDecimalText(QString &out, double x, int decimals);
// The same text in bytes at `to`, which has room for fixedDecimalBytes: its
// length; -1 (nothing written) when x is not finite or the decimals are not
// 0 to 16.
constexpr int fixedDecimalBytes = 400;
int writeFixedDecimal(char *to, double x, int decimals);
// x in fixed-point notation with exactly that many decimals; not scaled.
QVariant variantFromDouble(double x, int decimals);
// x with that many decimals, then up to (decimals - minDecimals) trailing
// zeros and a trailing decimal point removed: (21, 0, 5) gives 21,
// (0.0012, 0, 5) gives 0.0012.
QVariant variantFromDoubleTrimmed(double x, int minDecimals, int decimals);
// The position of the first entry equal to the text (exact, case-sensitive),
// -1 when absent.
int stringListIndexOf(const QStringList &list, const QString &text);
// The format's lowest place marker replaced by n taken as an unsigned 32-bit
// number.
QString argNumber(const QString &format, int n, QChar fill = QLatin1Char(' '));

// True when writing b over a would change nothing. Values of one type compare
// as values; values of different types compare by their text, unless either
// is a list or map, whose text says nothing about its content.
bool cellValuesEqual(const QVariant &a, const QVariant &b);
// The same for a stored value put back exactly: two doubles are equal only
// to the bit, so that a negative zero is not taken for zero.
bool exactValuesEqual(const QVariant &a, const QVariant &b);
// A text whose first character no number starts with (a name): what it
// gives as a number is known without reading it.
bool isNameText(const QVariant &v);

// A strict weak order over numbers: NaN before every number, NaNs equal.
bool numberLess(double a, double b);

// A strict weak order over sort values: invalid values first, numbers by
// value with NaN before every number, texts with the given case sensitivity.
// Sets *handled to false for pairs it does not order (neither both numbers
// nor both texts).
bool variantLess(const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs, bool *handled);
