#pragma once
// Stored results in the model file. The results of one case are one
// "Results" element: the case's extra children and its rows as one base64
// binary block. Rows also read as elements of their own ("Displacement",
// "Member-force", ...) at the top level of a file; each joins the list of
// the case it names, or the element is refused.

#include "entities/ptrarray.h"
#include "fileformat/xmlhandler.h"

#include <vector>

class QTextStream;
class abstractEntity;
class document;
class groupResult;
class modelBaseclass_statics;

// The lists a read looks a "Results" element's case up in and a save takes
// the cases to write from.
struct resultModels_t {
  const modelBaseclass_statics *loadcases = nullptr; // the user's
  const modelBaseclass_statics *swaycases = nullptr;
  const modelBaseclass_statics *specialLoadcases = nullptr;
  const modelBaseclass_statics *naturalModes = nullptr;
  const modelBaseclass_statics *combinations = nullptr;
  const modelBaseclass_statics *forcings = nullptr;
  const modelBaseclass_statics *footfalls = nullptr;
};

// The "Results" element of one case, rows without rows included (an empty
// block).
QTextStream &writeResultsElement(QTextStream &stream, const groupResult *resultCase);

// The cases whose results a save writes, in file order: user loadcases,
// swaycases, special loadcases, natural modes, then the second-order
// combinations (the others are superposed again after a read; dynamic
// cases keep no stored results).
std::vector<const groupResult *> casesWithStoredResults(const resultModels_t &lists);

// The cases of the document holding results that a save cannot keep (it
// stores none of forcings and footfall cases), in the order of
// document::casesHoldingResults.
ptrarray<abstractEntity> casesWithResultsNotKept(const document &doc);

// The "Results" kind and the nine kinds of the rows' text form.
std::vector<xmlElementKind> resultElementKinds(const resultModels_t &lists);
