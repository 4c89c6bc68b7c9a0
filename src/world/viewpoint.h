#pragma once
// The camera position lives with the entities, so that the model file can
// store a sheet's view without the world layer.

#include "entities/viewpoint.h"
