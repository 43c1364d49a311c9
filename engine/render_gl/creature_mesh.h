#pragma once
// The mesh of a creature's body (creature_shape.h says what the numbers mean), made once per
// kind when it is first drawn. It lies in its own frame, in the unit box about the origin: x to
// the side, y up (the back), z along the spine from the tail (-0.5) to the head (+0.5). Every
// vertex's uv.x is its share of the spine from the tail (below 0 beyond the tail end) and uv.y
// its distance to the side, which the shape program's swim stroke reads.
#include "engine/render/creature_shape.h"
#include "engine/render_gl/shape_mesh.h"

namespace tf {

// Far: fewer rings along the spine and sides around it, for a creature a few dozen pixels long.
MeshData makeCreatureMesh(const CreatureBody& body, Detail detail = Detail::Near);

}  // namespace tf
