// Mesh files (Wavefront OBJ and glTF 2.0, read with Assimp) as the simulated host draws them:
// one subset per material, in the file's material order.
#pragma once

#include <memory>
#include <string>

#include "simhost/mesh_shapes.h"

namespace simhost {

// The triangles of the file at `path` in the host's coordinates (left-handed, front faces
// clockwise), grouped by material into contiguous subset ranges; null with the reason in `error`
// when the file is of another format, missing, unreadable, holds no triangles or more vertices
// than 16-bit indices reach.
std::shared_ptr<const Mesh> ReadMeshFile(const std::string& path, std::string& error);

}  // namespace simhost
