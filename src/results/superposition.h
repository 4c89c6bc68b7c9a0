#pragma once
// The sums of a linear combination: each term case's reactions,
// displacements and member-force stations times the term's factor, added
// row by row into the combination's own result rows. Each member keeps its
// own stations; where its terms hold unlike numbers of them, only its ends
// are summed and the combination's remarks name the member.

class groupCombination;

// Sums the terms into the (already emptied) combination. False, with the
// combination left empty, when a term has no case or its case holds no
// results.
bool superposeCombination(groupCombination *combination);

// Makes the sums the program's superposition (groupCombination::superpose).
void installSuperposition();
