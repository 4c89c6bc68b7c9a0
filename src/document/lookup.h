#pragma once
// The name order wherever entities are sorted by name: natural sort keys
// (case ignored, Beam2 before Beam10), null entries first.

class abstractEntity;

bool lessByName(const abstractEntity *a, const abstractEntity *b);
