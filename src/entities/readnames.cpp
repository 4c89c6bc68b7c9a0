/*
 * Makes names read from files acceptable and tells the user which ones changed. Altered names and
 * cut names are counted separately in the object; the first twenty of each are remarked on singly,
 * and finish() sums up the rest. Call finish() once after the last name, and restart() before the
 * object serves another read.
 */
#include "entities/readnames.h"

#include "entities/abstractentity.h"

namespace {
// A stored name for a remark: control characters as their codes, so that
// the remark shows where they were.
QString visibleName(const QString &name) {
  // A tab, for instance, comes out as \x09.
  QString s;
  s.reserve(name.size());
  for (QChar c : name) {
    if (c.category() == QChar::Other_Control)
      s += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
    else
      s += c;
  }
  return s;
}
} // namespace

QString readNames::take(const QString &kind, const QString &stored, QStringList &remarks) {
  QString name = abstractEntity::sanitizedName(stored);
  // The count rises past the limit too, since finish() subtracts the listed names from it.
  if (name != stored && ++changedNames <= listedChangedNames)
    remarks.append(
        QStringLiteral("%1 '%2' is renamed '%3': a name cannot hold a double "
                       "quote or a control character.")
            .arg(kind.toHtmlEscaped(), visibleName(stored).toHtmlEscaped(), name.toHtmlEscaped()));
  return name;
}

QString readNames::takeCut(const QString &kind, const QString &stored, int length,
                           QStringList &remarks) {
  if (++cutNames <= listedChangedNames)
    remarks.append(QStringLiteral("%1 '%2' is cut to %3 characters: the file holds no more of "
                                  "its name.")
                       .arg(kind.toHtmlEscaped(), visibleName(stored).toHtmlEscaped())
                       .arg(length));
  // A cut name may need sanitizing as well and then raises both counters.
  return take(kind, stored, remarks);
}

QString readNames::held(const QString &stored) {
  return abstractEntity::simplifiedName(abstractEntity::sanitizedName(stored));
}

void readNames::finish(QStringList &remarks) {
  // With 23 changed names, twenty were listed and this reports 3 more.
  if (changedNames > listedChangedNames)
    remarks.append(QStringLiteral("%1 more names were changed the same way.")
                       .arg(changedNames - listedChangedNames));
  if (cutNames > listedChangedNames)
    remarks.append(
        QStringLiteral("%1 more names were cut the same way.").arg(cutNames - listedChangedNames));
}
