#pragma once
// A camera position of a world view: the camera that drives it (null for a
// free view), eye distance, view centre and orientation (the rows of the
// matrix are the view's right, up and forward directions; right is forward x
// up, so that right, up and the way back to the eye are right-handed).
//
// A sheet's viewpoint names its camera as a reference of the sheet, so that
// a camera merged into another moves the sheet along and a deleted one is
// forgotten: the camera is set through setCamera, never stored directly.

#include "entities/vectors.h"

class absCamera;
class absSheet;

struct viewpoint_t {
  viewpoint_t() = default;
  // Copies the placement only: the camera is the holder's reference.
  viewpoint_t(const viewpoint_t &other) { copyPlacement(other); }
  viewpoint_t &operator=(const viewpoint_t &other) {
    copyPlacement(other);
    return *this;
  }

  float distance = 0.0f;
  vector3 centre;
  // From -Z along +Z with Y up, so right is -X. A file holds the first row
  // negated: this one is stored as the identity.
  matrix3x3 orientation = matrix3x3::fromRows({-1.0, -0.0, -0.0}, {0, 1, 0}, {0, 0, 1});

  absCamera *camera() const { return cam; }
  // Registers the camera as a reference of the holding sheet, if any.
  void setCamera(absCamera *camera);
  absSheet *holder() const { return sheet; }

  void copyPlacement(const viewpoint_t &other) {
    distance = other.distance;
    centre = other.centre;
    orientation = other.orientation;
  }

  // The centre plus the transposed orientation applied to (0, 0, -distance).
  vector3 eyePosition() const {
    return centre + orientation.transposed() * vector3(0.0, 0.0, -double(distance));
  }

private:
  friend class absSheet;
  absCamera *cam = nullptr;
  absSheet *sheet = nullptr;
};
