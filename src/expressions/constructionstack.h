#pragma once
// How the construction functions take their arguments from the evaluator
// stack and leave their result there (used by the construction sources only).

#include "entities/vectors.h"
#include "expressions/evaluator.h"

// Reads a function's arguments from the top down, the last argument first.
// Nothing is removed: the numbers are read where they lie.
class constructionArguments {
public:
  explicit constructionArguments(evaluatorStack_t &stack) : s(stack), p(stack.size()) {}

  // The next argument of n numbers: whole values merged downwards until they
  // hold exactly n numbers. False when they pass n, or a mark or the bottom
  // of the stack comes first.
  bool take(int n, int *start);
  // The next argument as exactly one value of one number.
  bool takeNumber(double *x);
  // The solution-choice integer: one number, rounded to the nearest integer
  // with halves to even.
  bool takeChoice(int *choice);

  vector3 vectorAt(int start) const;
  double numberAt(int start) const { return s.values[std::size_t(start)]; }
  // Where the lowest argument taken so far starts.
  int position() const { return p; }

private:
  evaluatorStack_t &s;
  int p;
};

// Writes the n result numbers over the stack from start (the first number of
// the lowest argument), keeping the tags there, and cuts the stack after
// them; numbers beyond the stack's end are pushed as one new value.
void writeConstructionResult(evaluatorStack_t &s, int start, const double *x, int n);

namespace constructionMath {
// The right-handed cross product a x b.
vector3 cross(const vector3 &a, const vector3 &b);
// w scaled to length 1, unless shorter than 2^-40.
vector3 unit(vector3 w);
// The argument's flag in a solution choice: bit value 2 of its code.
bool flagOf(int code);
} // namespace constructionMath
