/*
 * Holds the one recompute order that all test entities share.
 */
#include "testentity.h"

std::vector<testEntity *> testEntity::order;
