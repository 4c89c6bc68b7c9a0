#pragma once
// The one rule for a name that enters the model from a reader (the model
// file, the transfer and legacy imports, a library): it is made acceptable
// the way a typed one must be (abstractEntity::sanitizedName: double quotes
// become single quotes, control characters spaces), and the reader's remarks
// say which names changed, so that the user may look for one under the name
// it had: the first few by name, then a count of the rest. The remarks are
// rich text.

#include <QString>
#include <QStringList>

class readNames {
public:
  // The name the model takes for one stored in a file. A changed one is
  // remarked on in `remarks`, under `kind` (the element's tag, "Group").
  QString take(const QString &kind, const QString &stored, QStringList &remarks);
  // The same for a stored name that the file's format cut to `length`
  // characters: the remark says so, then the name is taken as above.
  QString takeCut(const QString &kind, const QString &stored, int length, QStringList &remarks);
  // The name an entity holds once it took the stored one (sanitized, then
  // simplified as every name is): what a reference of the file to it is
  // looked up by. No remark.
  static QString held(const QString &stored);
  // Once the read is over: the count of the changed names not named, when
  // there are any, ends the remarks.
  void finish(QStringList &remarks);
  // Names changed so far.
  int changed() const { return changedNames; }
  void restart() { changedNames = cutNames = 0; }

  static constexpr int listedChangedNames = 20;

private:
  int changedNames = 0;
  int cutNames = 0;
};
