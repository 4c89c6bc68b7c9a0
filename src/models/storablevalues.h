#pragma once
// The bound every numeric cell keeps: the save writes finite numbers only.

// A cell refuses a typed number whose stored form (or a step on the way to
// it, such as the rounding) is not finite; `storable` says whether it is. A
// refusal is told, naming `largest`, the largest magnitude the cell takes in
// its own unit. Returns storable.
bool storableOrTold(bool storable, double typed, double largest);
// A cell whose values lie between `smallest` and `largest` (a camera's
// period) refuses a typed number below them, told naming the range.
// Returns within.
bool withinOrTold(bool within, double typed, double smallest, double largest);
// That magnitude for a cell whose typed unit comes to `storedPerTyped` on
// the way to its stored value: the largest finite number over it.
double largestTyped(double storedPerTyped);
