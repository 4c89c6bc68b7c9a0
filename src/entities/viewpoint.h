#pragma once
// A camera position of a world view: the camera that drives it (null for a
// free view), eye distance, view centre and orientation (the rows of the
// matrix are the view's right, up and forward directions).

#include "entities/vectors.h"

class absCamera;

struct viewpoint_t {
  absCamera *camera = nullptr;
  float distance = 0.0f;
  vector3 centre;
  matrix3x3 orientation = matrix3x3::identity();

  // The centre plus the transposed orientation applied to (0, 0, -distance).
  vector3 eyePosition() const {
    return centre + orientation.transposed() * vector3(0.0, 0.0, -double(distance));
  }
};
