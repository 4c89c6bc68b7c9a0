#pragma once
// Swaycases and masscases: weighted sums of loadcases. A swaycase takes the
// global components of its factored loads, filters them by sign and applies
// each along a direction of its own choice; it carries results. A masscase
// reads its factored loads as weights (masses = force / g) for the dynamic
// cases and has no results.

#include "entities/casefactor.h"
#include "entities/groupresult.h"

class groupSwaycase : public groupResult {
public:
  class xmlSubhandler;
  explicit groupSwaycase(const QString &name);
  ~groupSwaycase() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  bool isAnalysable() const override;
  void forgetTarget(abstractEntity *gone) override;

  // Stored unrounded; a change below 2^-40 is ignored. Nothing is marked
  // changed: the table and the reader do.
  bool setFactor(groupResult *loadcase, double factor);
  bool removeCaseFactor(groupResult *loadcase);
  // No terms, filter 0, every direction "Ignore".
  void clearTerms();

  static QStringList forceModeNames();
  // Position in "Ignore", "In X", "In Y", "In Z" (exact); -1 when none.
  static int directionIndex(const QString &text);
  // The direction text, empty outside 0 to 3.
  static QString directionName(int index);

  caseFactorList terms;
  int interpret = 0;
  int fromX = 0;
  int fromY = 0;
  int fromZ = 0;
};

class groupMasscase : public abstractEntity {
public:
  class xmlSubhandler;
  explicit groupMasscase(const QString &name);
  ~groupMasscase() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  void forgetTarget(abstractEntity *gone) override;

  // Rounded to 1/1000 (halves away from zero) first.
  bool setFactor(groupResult *loadcase, double factor);
  bool removeCaseFactor(groupResult *loadcase);
  void clearTerms();

  caseFactorList terms;
};
