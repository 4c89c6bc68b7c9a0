#pragma once
// Fixed-size double vectors and the 3 by 3 matrix used for positions,
// directions, orientations and result components.

#include <cmath>

// Plain values without a virtual table: a vector3 is three doubles and no
// more, which every node and member holds several times.
template <int N> class vectorDouble {
public:
  static constexpr int dimension = N;
  double v[N];

  vectorDouble() {
    for (int i = 0; i < N; ++i)
      v[i] = 0.0;
  }
  vectorDouble(const vectorDouble &) = default;
  vectorDouble &operator=(const vectorDouble &) = default;

  double &operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }
  bool operator==(const vectorDouble &o) const {
    for (int i = 0; i < N; ++i)
      if (v[i] != o.v[i])
        return false;
    return true;
  }
  bool operator!=(const vectorDouble &o) const { return !(*this == o); }

  // Length of the first three components.
  double length() const {
    static_assert(N >= 3, "length of three components");
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
};

class vector2 : public vectorDouble<2> {
public:
  vector2() = default;
  vector2(double x, double y) {
    v[0] = x;
    v[1] = y;
  }
  double &x() { return v[0]; }
  double &y() { return v[1]; }
  double x() const { return v[0]; }
  double y() const { return v[1]; }

  double length() const { return std::hypot(v[0], v[1]); }
  void normalize();
  static void projectOntoLine(const vector2 &p, const vector2 &d, const vector2 &q, vector2 *out);

  vector2 operator+(const vector2 &o) const { return {v[0] + o.v[0], v[1] + o.v[1]}; }
  vector2 operator-(const vector2 &o) const { return {v[0] - o.v[0], v[1] - o.v[1]}; }
  vector2 operator*(double s) const { return {v[0] * s, v[1] * s}; }
  double dot(const vector2 &o) const { return v[0] * o.v[0] + v[1] * o.v[1]; }
};

class vector3 : public vectorDouble<3> {
public:
  vector3() = default;
  vector3(double x, double y, double z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
  }
  double &x() { return v[0]; }
  double &y() { return v[1]; }
  double &z() { return v[2]; }
  double x() const { return v[0]; }
  double y() const { return v[1]; }
  double z() const { return v[2]; }

  // Unchanged when shorter than 2^-40.
  void normalize();
  // (a.z b.y - a.y b.z, a.x b.z - a.z b.x, a.y b.x - a.x b.y): b x a.
  static vector3 cross(const vector3 &a, const vector3 &b);
  // Rounds each component to a multiple of 10^n, halves away from zero.
  void roundTo(int n);
  // Equal bit for bit: a held value of -0 is not taken for a +0 (values held
  // only while they differ from the entered ones compare so).
  static bool sameBits(const vector3 &a, const vector3 &b);
  // Every coordinate differs by less than 2^-40.
  static bool coincides(const vector3 &a, const vector3 &b);
  static bool projectOntoLine(const vector3 &p, const vector3 &d, const vector3 &q, vector3 &out);
  // A direction from the transfer format: a, or r x a when crossed; zero
  // when the reference is not enabled; normalised unless negligible.
  static vector3 fromTransferRecord(const vector3 &a, bool cross, bool referenceEnabled,
                                    const vector3 &r);

  vector3 operator+(const vector3 &o) const {
    return {v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2]};
  }
  vector3 operator-(const vector3 &o) const {
    return {v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2]};
  }
  vector3 operator-() const { return {-v[0], -v[1], -v[2]}; }
  vector3 operator*(double s) const { return {v[0] * s, v[1] * s, v[2] * s}; }
  double dot(const vector3 &o) const { return v[0] * o.v[0] + v[1] * o.v[1] + v[2] * o.v[2]; }
};

class vector6 : public vectorDouble<6> {};
class vector12 : public vectorDouble<12> {};

template <int R, int C> class matrixDouble {
public:
  double m[R * C]; // row-major: (i, j) at C*i + j

  matrixDouble() {
    for (int i = 0; i < R * C; ++i)
      m[i] = 0.0;
  }
  matrixDouble(const matrixDouble &) = default;
  matrixDouble &operator=(const matrixDouble &) = default;

  double &operator()(int i, int j) { return m[C * i + j]; }
  double operator()(int i, int j) const { return m[C * i + j]; }
};

class matrix3x3 : public matrixDouble<3, 3> {
public:
  matrix3x3() = default;
  static matrix3x3 identity();
  // Rows given as vectors.
  static matrix3x3 fromRows(const vector3 &r0, const vector3 &r1, const vector3 &r2);
  // Adjugate over determinant; a singular matrix gives non-finite values.
  static matrix3x3 inverse(const matrix3x3 &a);
  matrix3x3 transposed() const;
  vector3 operator*(const vector3 &x) const;
  matrix3x3 operator*(const matrix3x3 &b) const;
  vector3 row(int i) const { return {m[3 * i], m[3 * i + 1], m[3 * i + 2]}; }
};

// A mesh triangle of the section property calculation with its bounding box
// and up to three neighbours (triangles sharing two corners, in the order
// they were found; not tied to particular edges).
struct triangle2D {
  const vector2 *vertex[3] = {nullptr, nullptr, nullptr};
  triangle2D *neighbour[3] = {nullptr, nullptr, nullptr};
  double x = 0, y = 0, width = 0, height = 0;
  void bounds();
};
