#pragma once
// Models that hold every element kind of the model file in its stored
// forms, for the file tests and the fuzz seeds.

class document;

// One of everything, with values that six digits would lose, and a sheet
// "plan" of its own (a loaded model always has one).
void fillEveryKind(document &d);
// After fillEveryKind: cameras in each mode (one in node mode without
// nodes), sheets with viewpoints naming cameras, paper, a title block and
// display settings tokens.
void addSampleViews(document &d);
// After fillEveryKind: a natural mode, a forcing and a footfall case.
void addSampleDynamics(document &d);
// After fillEveryKind: stored results of a loadcase and a combination.
void addSampleResults(document &d);
