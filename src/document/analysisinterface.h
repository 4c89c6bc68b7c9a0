#pragma once
// The analysis module's interface lives with the entities, whose result
// cases ask it for member results; the document reaches it from here.

#include "entities/analysisinterface.h"
