// A turn in one plane of 3D space, by an angle in 512ths of a full turn, as the tumbling
// transitions build their poses from.
#pragma once

#include "engine/foundation/Matrix.h"
#include "engine/foundation/SinTable.h"

// The identity with the four elements of a turn in the plane of axes a and b set:
// m[a][a] = m[b][b] = cos, m[a][b] = sin, m[b][a] = -sin. Swapping a and b turns the other way.
inline Matrix4 TurnMatrix(int a, int b, int angle) {
  Matrix4 m;
  MatrixIdentity(m);
  float c = Cos512(angle), s = Sin512(angle);
  m.m[a * 4 + a] = c;
  m.m[b * 4 + b] = c;
  m.m[a * 4 + b] = s;
  m.m[b * 4 + a] = -s;
  return m;
}
