#pragma once
// Material files of the content's "materials" folder:
//
//   {"material": "Coral", "colors": {"_Color": [1, 0.4, 0.3, 1]}, "textureOffsets": {"_MainTex": [0, 0]}}
//
// "colors" and "textureOffsets" may be left out. A colour is [r, g, b] or [r, g, b, a].
#include <memory>
#include <string>

#include "engine/render/material.h"

namespace tf {

// Throws DataError with the file and the place in it when the document is not a material.
std::shared_ptr<Material> parseMaterial(const Json& doc, const std::string& fileName);

}  // namespace tf
