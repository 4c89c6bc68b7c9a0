#pragma once
// The built-in functions of the expression language: operators,
// mathematical functions, member-load and thermal end swaps and the
// transformation functions of copied structure.

#include "expressions/evaluator.h"

#include <QString>

// The compiler's own function table: the built-in of a call name such as
// "sin(" and whether its arguments are packed into one vector; null when
// the name is not in the table.
evaluatorFunctionPtr findBuiltinFunction(const QString &callName, bool *packArguments);

// Operators
bool builtinOpNegate(evaluatorStack_t &s);
bool builtinOpAdd(evaluatorStack_t &s);
bool builtinOpSubtract(evaluatorStack_t &s);
bool builtinOpMultiply(evaluatorStack_t &s);
bool builtinOpDivide(evaluatorStack_t &s);
bool builtinOpModulo(evaluatorStack_t &s);
bool builtinOpPower(evaluatorStack_t &s);
bool builtinOpIndex(evaluatorStack_t &s);
bool builtinOpVector(evaluatorStack_t &s);
bool builtinOpApproxEqual(evaluatorStack_t &s);
bool builtinOpEqual(evaluatorStack_t &s);
bool builtinOpNotEqual(evaluatorStack_t &s);
bool builtinOpLess(evaluatorStack_t &s);
bool builtinOpLessEqual(evaluatorStack_t &s);
bool builtinOpGreater(evaluatorStack_t &s);
bool builtinOpGreaterEqual(evaluatorStack_t &s);

// Mathematical functions
bool builtinFnAbs(evaluatorStack_t &s);
bool builtinFnAcos(evaluatorStack_t &s);
bool builtinFnAcosh(evaluatorStack_t &s);
bool builtinFnAngle(evaluatorStack_t &s);
bool builtinFnAsin(evaluatorStack_t &s);
bool builtinFnAsinh(evaluatorStack_t &s);
bool builtinFnAtan(evaluatorStack_t &s);
bool builtinFnAtanh(evaluatorStack_t &s);
bool builtinFnCbrt(evaluatorStack_t &s);
bool builtinFnCeil(evaluatorStack_t &s);
bool builtinFnCos(evaluatorStack_t &s);
bool builtinFnCosh(evaluatorStack_t &s);
bool builtinFnDeg(evaluatorStack_t &s);
bool builtinFnExp(evaluatorStack_t &s);
bool builtinFnFloor(evaluatorStack_t &s);
bool builtinFnIf(evaluatorStack_t &s);
bool builtinFnInnerproduct(evaluatorStack_t &s);
bool builtinFnLength(evaluatorStack_t &s);
bool builtinFnLn(evaluatorStack_t &s);
bool builtinFnLog10(evaluatorStack_t &s);
bool builtinFnMax(evaluatorStack_t &s);
bool builtinFnMin(evaluatorStack_t &s);
bool builtinFnRad(evaluatorStack_t &s);
bool builtinFnRound(evaluatorStack_t &s);
bool builtinFnSin(evaluatorStack_t &s);
bool builtinFnSinh(evaluatorStack_t &s);
bool builtinFnSqrt(evaluatorStack_t &s);

// End swaps of member loads ("mload:swap(") and thermal effects
// ("thermal:swap("), bound by the document.
bool builtinMloadSwap(evaluatorStack_t &s);
bool builtinThermalSwap(evaluatorStack_t &s);
// Whether the entity owning the evaluated expression is a member load given
// in local axes; the member-load class installs the answer, none means no.
using localAxesQuery_t = bool (*)(const abstractEntity *owner);
void setMloadLocalAxesQuery(localAxesQuery_t query);

// Transformation functions of parametric copies, bound by the document.
bool builtinXrepXfrmoffset(evaluatorStack_t &s);
bool builtinXrepRotate(evaluatorStack_t &s);
