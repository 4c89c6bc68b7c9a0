#include "fileformat/xmlhandler.h"

// The element kinds of the model file, in the order of the file's sections.
std::vector<xmlElementKind> modelElementKinds(document *) {
  return {};
}
