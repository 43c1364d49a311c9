#pragma once
// Reading scene and template files into checked descriptions.
//
//   scene file:    {"scene": "Game", "objects": [OBJECT, ...], "pools": {"Bullet": 40, ...}}
//   template file: {"template": "Bullet", "object": OBJECT}
//   OBJECT:        {"name": "Player", "tag": "", "layer": 0, "active": true,
//                   "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//                   "components": [{"type": "KillTimer", "enabled": true, "fields": {"killDelay": 3}}],
//                   "children": [OBJECT, ...]}
// "pools" (optional): copies of each named template made ready when the scene loads, for the
// clones its match makes at once (World::clone). Only an object's "name" is required. References inside a file name
// objects by path from the file's roots
// ("/Player/Hand"); templates, clips and other assets by name, looked up in `assets`.
// Anything wrong (syntax, unknown type or field, wrong kind of value, a path that names no object,
// an unknown asset) throws DataError with the file, the JSON pointer and what was expected.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/assets.h"
#include "engine/core/json_text.h"
#include "engine/core/object_desc.h"

namespace tf {

// A tree given to keep (a temporary) gives its field values to the description instead of copies.
std::shared_ptr<SceneDesc> parseScene(const Json& doc, const std::string& fileName, const Assets& assets);
std::shared_ptr<SceneDesc> parseScene(Json&& doc, const std::string& fileName, const Assets& assets);
std::shared_ptr<SceneDesc> loadSceneFile(const std::string& path, const Assets& assets);

// Overrides one configured field of a scene before it is built (the runner's --set). False when
// the scene has no such object; DataError (file "--set") for a missing component, unknown field or
// a value that does not fit.
bool setSceneField(SceneDesc& scene, std::string_view objectPath, std::string_view type, int nth,
                   std::string_view field, const Json& value, const Assets& assets);

// Templates are read in two passes so that they may refer to each other: the shape first, then
// the field values once every template of the content is known.
std::shared_ptr<Template> parseTemplateShape(const Json& doc, const std::string& fileName);
std::shared_ptr<Template> parseTemplateShape(Json&& doc, const std::string& fileName);
void checkTemplateFields(const Template& t, const Assets& assets);

}  // namespace tf
