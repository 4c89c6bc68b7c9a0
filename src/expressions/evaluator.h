#pragma once
// Compiled formula code and the tagged value stack on which it runs.

#include <QtGlobal>
#include <cstddef>
#include <vector>

class abstractEntity;
class absExpression;
class evaluatorStack_t;
class vector3;

// A built-in: takes its arguments from the top of the stack, leaves its result
// there and returns true; on refusal it returns false with the stack untouched.
using evaluatorFunctionPtr = bool (*)(evaluatorStack_t &stack);

// One instruction of postfix code.
struct evaluatorInstruction_t {
  enum kind_t : qint32 {
    kindLiteral = 0,
    kindCall = 1,
    kindExpression = 2,
    kindEntity = 3,
    kindAttribute = 4,
    kindMark = 5
  };
  qint32 kind = kindLiteral;
  union {
    double number;
    evaluatorFunctionPtr function;
    const absExpression *expression;
    abstractEntity *entity;
    qint32 attribute;
    quint8 mark;
  };

  evaluatorInstruction_t() : number(0.0) {}
  static evaluatorInstruction_t literal(double x);
  static evaluatorInstruction_t call(evaluatorFunctionPtr f);
  static evaluatorInstruction_t namedExpression(const absExpression *e);
  static evaluatorInstruction_t entityOf(abstractEntity *e);
  static evaluatorInstruction_t attributeOf(int index);
  static evaluatorInstruction_t markOf();
  // The entity or expression the instruction names, null for other kinds.
  const void *pointer() const;
};

class evaluatorStack_t {
public:
  enum tag_t : qint32 { tagMiddle = 0, tagFirst = 1, tagLast = 2, tagScalar = 3, tagMark = 4 };

  evaluatorStack_t() {
    values.reserve(8);
    tags.reserve(8);
  }

  std::vector<double> values;
  std::vector<qint32> tags;
  abstractEntity *owner = nullptr;

  int size() const { return int(values.size()); }
  bool isEmpty() const { return values.empty(); }

  void pushScalar(double x) { push(x, tagScalar); }
  void pushFirst(double x) { push(x, tagFirst); }
  void pushMiddle(double x) { push(x, tagMiddle); }
  void pushLast(double x) { push(x, tagLast); }
  void pushMark() { push(0.0, tagMark); }
  void pushVector3(const vector3 &v);
  // Pushes n numbers as one value tagged by the size rules.
  void pushValue(const double *x, int n);
  void pushValue(const std::vector<double> &v) { pushValue(v.data(), int(v.size())); }

  bool isMark(int p) const { return (tags[std::size_t(p)] & tagMark) != 0; }
  // First position of the value ending at p - 1 (the value just below p);
  // size 0 when p is the bottom.
  int valueBelow(int p, int *valueSize) const;
  // First position of the top value; -1 on an empty stack.
  int topValue() const;
  // Gathers whole values downwards from p - 1 until they hold n numbers.
  // Returns the first position of the lowest value gathered, or -1 when the
  // total passes n, a mark is met or the bottom comes first.
  int findLastNumbers(int p, int n) const;
  void erase(int p, int count);
  void truncate(int p);

private:
  void push(double x, qint32 tag) {
    values.push_back(x);
    tags.push_back(tag);
  }
};
