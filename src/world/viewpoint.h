#pragma once
// A camera position of a world view: eye distance, view centre and orientation
// (the rows of the matrix are the view axes).

#include "entities/vectors.h"

struct viewpoint_t {
  float distance = 10.0f;
  vector3 centre;
  matrix3x3 orientation = matrix3x3::identity();

  // The centre plus the inverse orientation applied to (0, 0, -distance).
  vector3 eyePosition() const {
    return centre + matrix3x3::inverse(orientation) * vector3(0.0, 0.0, -double(distance));
  }
};
