#pragma once
// A combination: factored term cases acting together. A linear combination's
// results are the superposition of its terms' results; a second-order one is
// analysed on its own. With a natural mode it scales its results by the
// dynamic amplification of a forcing frequency near the mode's frequency.

#include "entities/casefactor.h"
#include "entities/groupresult.h"

#include <vector>

class groupNaturalMode;
class objDisplacement;
class objReaction;
class objFEM;

class groupCombination;

// Sums the terms' results into a linear combination; false when a term
// lacks results (the combination then stays empty, without amplification).
// The results side installs it; until then superposing only drops the stale
// results.
using superposeFunction_t = bool (*)(groupCombination *combination);
void setSuperposeFunction(superposeFunction_t function);

class groupCombination : public groupResult {
public:
  class xmlSubhandler;
  explicit groupCombination(const QString &name);
  ~groupCombination() override;

  QString typeName() const override;
  // The natural mode's frequency is read here: whenever the mode changes
  // (results read, cleared), the amplification follows.
  bool recompute() override;
  QStringList sanityMessages() const override;
  double amplificationFactor() const override;
  bool isAnalysable() const override;
  void memberResultsAt(analysis_interface *module, int memberIndex, double fraction,
                       vector6 &forces, double &stress, vector6 &displacements) const override;
  void forgetTarget(abstractEntity *gone) override;
  // Amplification back to 1 and drawables deleted, then the base results.
  void clearResults() override;

  // Exchanges the reference, then recomputes the amplification.
  void setNaturalMode(groupNaturalMode *mode);
  void setForcingFrequency(double hertz);
  void setDamping(double ratio);
  // Stores the flag, clears the results and recomputes the amplification.
  void setSecondOrder(bool on);
  // Rounded to 1/1000; a change below 2^-40 is ignored. Afterwards a
  // second-order combination clears its results, a linear one superposes
  // again when asked to. True when a term changed.
  bool setFactor(groupResult *target, double factor, bool recompute);
  bool removeCaseFactor(groupResult *target, bool recompute);
  // Second order: only the amplification. Linear: results cleared and
  // summed again through the superpose function, then the amplification
  // (none when a term lacked results). Either way the drawables are made again.
  void superpose();
  // One drawable per displacement, reaction and member-force row, in row
  // order (the old ones deleted).
  void makeDrawables();
  // 1 / sqrt((1 - r^2)^2 + (2 zeta r)^2), r = f / fn. Without a mode the
  // factor is 1. A mode without a frequency (or a negligible one), undamped
  // resonance or any
  // result that is not a finite positive number keeps 1 and leaves a sanity
  // message. The three amplified result tables are told.
  void computeDynamicAmplification();
  // No terms, linear, no mode, frequency and damping 0, amplification 1.
  void clearTerms();

  caseFactorList terms;
  bool secondOrder = false;
  groupNaturalMode *naturalMode = nullptr;
  double forcingFrequency = 0.0;
  double damping = 0.0;
  double amplification = 1.0;
  // Why the amplification could not be computed; empty when it was.
  QString amplificationProblem;
  // What the sum of the terms held now could not do as asked: a line for
  // each member whose terms hold unlike stations, naming it as it is named
  // now. The lines follow the rows, so they stay as long as those sums do.
  QStringList remarks() const;
  std::vector<objDisplacement *> displacementObjects;
  std::vector<objReaction *> reactionObjects;
  std::vector<objFEM *> memberForceObjects;

protected:
  std::vector<double> solutionValues() const override;
  void restoreSolutionValues(const std::vector<double> &values) override;
};
