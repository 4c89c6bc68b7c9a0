#pragma once
// The dynamic cases: a natural mode of free vibration, a forcing (loadcases
// applied over time in patterns) and a footfall case (people walking on the
// spot at nodes). They hold the definitions; results come from model files.

#include "entities/casefactor.h"
#include "entities/groupresult.h"
#include "entities/vectors.h"

#include <vector>

class groupMasscase;
class groupGroup;
class objOscillation;
class objFlexure;

class groupNaturalMode : public groupResult {
public:
  class xmlSubhandler;
  explicit groupNaturalMode(const QString &name);
  ~groupNaturalMode() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  void writeExtraXml(QTextStream &out) const override;
  bool readExtraXml(const QString &element, void *passThrough, const QString &text) override;
  void forgetTarget(abstractEntity *gone) override;
  void clearResults() override;

  // Exchanges the reference, then clears the mode's results.
  void setMasscase(groupMasscase *masscase);
  // Mode 0, no masscase, self-weight factor 1, no results.
  void clearModeData();
  // The drawable mode shape built again: one oscillation object per
  // oscillation row, one flexure object per flexure row.
  void allocateModeResults();

  unsigned modeNumber = 0;
  groupMasscase *masscase = nullptr;
  double selfWeightFactor = 1.0;
  double frequency = 0.0; // Hz
  double amplitude = 0.0;
  double totalMass = 0.0;
  vector6 effectiveMasses;
  // Drawables built by the results side from the oscillation and flexure
  // rows; owned here and deleted with the results.
  std::vector<objOscillation *> oscillationObjects;
  std::vector<objFlexure *> flexureObjects;

protected:
  std::vector<double> solutionValues() const override;
  void restoreSolutionValues(const std::vector<double> &values) override;

private:
  void deleteDrawables();
};

// The time pattern of one case in a forcing.
struct forcingRecord_t {
  groupResult *target = nullptr;
  double factor = 1.0;
  std::vector<double> beginTimes;
  double attack = 0.0;
  double sustain = 0.0;
  double release = 0.0;
  double pause = 0.0;
  int applications = 0;
  bool altInvert = false;
  bool halfSine = false;
};

class groupForcing : public groupResult {
public:
  class xmlSubhandler;
  explicit groupForcing(const QString &name);
  ~groupForcing() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  bool isAnalysable() const override;
  void forgetTarget(abstractEntity *gone) override;
  void clearResults() override;

  // Rounds the values to 1/1000 (an empty begin list becomes one 0.0) and
  // stores the record: a new case is appended with a reference, an existing
  // record is overwritten unless every value is the same. True when anything
  // changed. Neither marks the forcing changed nor clears results.
  bool setForcing(forcingRecord_t record);
  bool removeCaseFactor(groupResult *target);
  void setMasscase(groupMasscase *masscase);
  void setNodesGroup(groupGroup *group);
  // No records, base frequency 1, no damping or masscase, self-weight 1,
  // RMS window 1, recording 0 to 0, no response group, no results.
  void reset();
  const forcingRecord_t *recordAt(int position) const;
  const forcingRecord_t *recordOf(const groupResult *target) const;

  std::vector<forcingRecord_t> records;
  double baseFrequency = 1.0;
  double damping = 0.0;
  groupMasscase *masscase = nullptr;
  double selfWeightFactor = 1.0;
  double rmsWindow = 1.0;
  double recordFrom = 0.0;
  double recordUntil = 0.0;
  groupGroup *nodesGroup = nullptr;
  double resultValues[2] = {0.0, 0.0};

protected:
  std::vector<double> solutionValues() const override;
  void restoreSolutionValues(const std::vector<double> &values) override;
};

class groupFootfall : public groupResult {
public:
  class xmlSubhandler;
  explicit groupFootfall(const QString &name);
  ~groupFootfall() override;

  QString typeName() const override;
  QStringList sanityMessages() const override;
  bool isAnalysable() const override;
  void forgetTarget(abstractEntity *gone) override;
  void clearResults() override;

  static QStringList footfallTypeNames();
  // Rounded to 1/1000 (halves away from zero) first.
  bool setFactor(groupResult *loadcase, double factor);
  bool removeCaseFactor(groupResult *loadcase);
  void setMasscase(groupMasscase *masscase);
  void setNodesGroup(groupGroup *group);
  void setDefaults();

  unsigned footfallType = 0;
  caseFactorList terms;
  double lowFrequency = 1.0;
  double highFrequency = 4.5;
  int paceCount = 100;
  double cutoff = 24.0;
  double damping = 0.0;
  groupMasscase *masscase = nullptr;
  double selfWeightFactor = 1.0;
  groupGroup *nodesGroup = nullptr;
  double resultValues[2] = {0.0, 0.0};

protected:
  std::vector<double> solutionValues() const override;
  void restoreSolutionValues(const std::vector<double> &values) override;
};
