#pragma once
// The construction functions of the drawing objects: built-ins of the
// expression language that read points (3 numbers), lines (6: a point and a
// direction), circles (7: centre, unit normal, radius) and planes (9: unit
// normal, a point, unit in-plane x axis) from the evaluator stack and leave
// the constructed geometry there; and the name tables that bind them.

#include "expressions/evaluator.h"

#include <QString>
#include <array>

class vector3;

// A solution-choice integer taken apart: the four argument codes (bits 0 to
// 3, 4 to 7, 8 to 11, 12 to 15), their OR, their XOR and bits 16 to 19.
std::array<int, 7> unpackSolutionChoice(int choice);

// The name tables. Each sets *function when the lower-case name (such as
// "point:pp(") is one of its own and leaves it untouched otherwise.
void findPointConstruction(const QString &name, evaluatorFunctionPtr *function);
void findLineConstruction(const QString &name, evaluatorFunctionPtr *function);
void findCircleConstruction(const QString &name, evaluatorFunctionPtr *function);
void findPlaneConstruction(const QString &name, evaluatorFunctionPtr *function);
void findDimConstruction(const QString &name, evaluatorFunctionPtr *function);
// "ink:c(", and any "ink:p" followed by the letters p and c and "(".
void findInkConstruction(const QString &name, evaluatorFunctionPtr *function);
void findTextConstruction(const QString &name, evaluatorFunctionPtr *function);
// Asks the tables in the order points, lines, circles, planes, dimensions,
// inks, texts while *function is still null.
void findConstruction(const QString &name, evaluatorFunctionPtr *function);

// Points
bool builtinPointP(evaluatorStack_t &s);
bool builtinPointPp(evaluatorStack_t &s);
bool builtinPointPl(evaluatorStack_t &s);
bool builtinPointL(evaluatorStack_t &s);
bool builtinPointC(evaluatorStack_t &s);
bool builtinPointIxll(evaluatorStack_t &s);
bool builtinPointIxlc(evaluatorStack_t &s);
bool builtinPointIxcc(evaluatorStack_t &s);
bool builtinPointIxln(evaluatorStack_t &s);

// Planes
bool builtinPlanePpp(evaluatorStack_t &s);
bool builtinPlanePl(evaluatorStack_t &s);
bool builtinPlaneLp(evaluatorStack_t &s);
bool builtinPlaneLl(evaluatorStack_t &s);
bool builtinPlaneLc(evaluatorStack_t &s);
bool builtinPlaneL(evaluatorStack_t &s);
bool builtinPlaneC(evaluatorStack_t &s);
bool builtinPlaneN(evaluatorStack_t &s);
bool builtinPlaneNp(evaluatorStack_t &s);
bool builtinPlaneNl(evaluatorStack_t &s);

// Lines ("line:pi(" and "line:pp(" share one function)
bool builtinLineC(evaluatorStack_t &s);
bool builtinLinePp(evaluatorStack_t &s);
bool builtinLinePl(evaluatorStack_t &s);
bool builtinLinePin(evaluatorStack_t &s);
bool builtinLineL(evaluatorStack_t &s);
bool builtinLineLp(evaluatorStack_t &s);
bool builtinLineLl(evaluatorStack_t &s);
bool builtinLineLin(evaluatorStack_t &s);
bool builtinLinePc(evaluatorStack_t &s);
bool builtinLineCp(evaluatorStack_t &s);
bool builtinLineLc(evaluatorStack_t &s);
bool builtinLineCl(evaluatorStack_t &s);
bool builtinLineCc(evaluatorStack_t &s);
bool builtinLineCin(evaluatorStack_t &s);

// Circles
bool builtinCirclePpn(evaluatorStack_t &s);
bool builtinCirclePin(evaluatorStack_t &s);
bool builtinCirclePl(evaluatorStack_t &s);
bool builtinCirclePc(evaluatorStack_t &s);
bool builtinCircleCi(evaluatorStack_t &s);
bool builtinCircleCp(evaluatorStack_t &s);
bool builtinCircleCl(evaluatorStack_t &s);
bool builtinCircleCc(evaluatorStack_t &s);
bool builtinCirclePpp(evaluatorStack_t &s);
bool builtinCirclePpin(evaluatorStack_t &s);
bool builtinCircleLci(evaluatorStack_t &s);
bool builtinCircleCli(evaluatorStack_t &s);
bool builtinCircleLpi(evaluatorStack_t &s);
bool builtinCirclePli(evaluatorStack_t &s);
bool builtinCircleCci(evaluatorStack_t &s);
bool builtinCircleCpi(evaluatorStack_t &s);
bool builtinCirclePci(evaluatorStack_t &s);
bool builtinCircleLli(evaluatorStack_t &s);

// Circles touching three elements (a point is a circle of radius 0); each
// takes a solution-choice integer after its three arguments.
bool builtinCircleCcc(evaluatorStack_t &s);
bool builtinCircleCcp(evaluatorStack_t &s);
bool builtinCircleCpc(evaluatorStack_t &s);
bool builtinCirclePcc(evaluatorStack_t &s);
bool builtinCircleCpp(evaluatorStack_t &s);
bool builtinCirclePcp(evaluatorStack_t &s);
bool builtinCirclePpc(evaluatorStack_t &s);
bool builtinCircleLcc(evaluatorStack_t &s);
bool builtinCircleClc(evaluatorStack_t &s);
bool builtinCircleCcl(evaluatorStack_t &s);
bool builtinCircleLpc(evaluatorStack_t &s);
bool builtinCircleLcp(evaluatorStack_t &s);
bool builtinCircleClp(evaluatorStack_t &s);
bool builtinCirclePlc(evaluatorStack_t &s);
bool builtinCirclePcl(evaluatorStack_t &s);
bool builtinCircleCpl(evaluatorStack_t &s);
bool builtinCircleLpp(evaluatorStack_t &s);
bool builtinCirclePlp(evaluatorStack_t &s);
bool builtinCirclePpl(evaluatorStack_t &s);
bool builtinCircleLlp(evaluatorStack_t &s);
bool builtinCircleLpl(evaluatorStack_t &s);
bool builtinCirclePll(evaluatorStack_t &s);
bool builtinCircleLlc(evaluatorStack_t &s);
bool builtinCircleLcl(evaluatorStack_t &s);
bool builtinCircleCll(evaluatorStack_t &s);
bool builtinCircleLll(evaluatorStack_t &s);

// Texts, inks and dimensions
bool builtinTextP(evaluatorStack_t &s);
bool builtinTextLp(evaluatorStack_t &s);
bool builtinInkC(evaluatorStack_t &s);
// The path points and circles (a code per argument: 3 a point, 1 a circle,
// 2 a circle travelled the other way), then the packed choice integers.
bool builtinInkPath(evaluatorStack_t &s);
bool builtinDimPpp(evaluatorStack_t &s);
bool builtinDimPpl(evaluatorStack_t &s);
bool builtinDimCp(evaluatorStack_t &s);
bool builtinDimCi(evaluatorStack_t &s);
bool builtinDimLlp(evaluatorStack_t &s);

// The drivers of the circles of typed radius r touching two elements: they
// write the circle (centre, n, r as given) at the stack position at and cut
// the stack after it. The choice integer's first three argument codes drive
// the solver's flags by position.
namespace tangentCircle {
// Touching the line (lp, d) and the circle (c, n, R).
bool lineAndCircleWithRadius(evaluatorStack_t &s, int at, const vector3 &lp, const vector3 &d,
                             const vector3 &c, const vector3 &n, double R, double r, int choice);
// Touching the circles (c1, r1) and (c2, r2) in the plane of n; a point is a
// circle of radius 0.
bool twoCirclesWithRadius(evaluatorStack_t &s, int at, const vector3 &c1, double r1,
                          const vector3 &c2, double r2, const vector3 &n, double r, int choice);
} // namespace tangentCircle
