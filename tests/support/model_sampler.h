#pragma once
// Models that hold every element kind of the model file in its stored
// forms, for the file tests and the fuzz seeds, and the small portal the
// journeys start from.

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
// After addSampleDynamics and addSampleResults: the natural mode's frequency
// and mode shape, and a displacement of the loadcase live, so that several
// cases hold results.
void addSampleModeResults(document &d);

// A portal 6 m wide and 4 m high in the XY plane: the corners N1 (0,0),
// N2 (0,4), N3 (6,4), N4 (6,0) and the first `members` of M1 (N1-N2),
// M2 (N2-N3), M3 (N3-N4), on the Z axis and the model's first section
// type, all in the model's first group.
void addPortal(document &d, int members);
