/*
 * Turns a parsed JSON document into a new Material, or throws DataError with the file and the
 * place of the fault. The top level is checked first; then each group of properties is read
 * through the codec of its value type and passed to the material's setters. The material is
 * returned without being added to any asset store, which is left to the caller.
 */
#include "engine/render/material_file.h"

#include "engine/core/data_error.h"

namespace tf {

namespace {

// The codec's read takes a resolver for references. This one refuses every lookup, since colours
// and offsets are plain values that refer to nothing.
class NoReferences : public Resolver {
 public:
  bool object(std::string_view, GameObject*&) const override { return false; }
  bool component(std::string_view, std::string_view, int, Component*&) const override { return false; }
  bool asset(std::type_index, std::string_view, const void*&) const override { return false; }
};

// Reads the object `key` of `doc`, each member a value of codec type T, into `add(name, value)`.
template <class T, class Add>
void readProperties(const Json& doc, const char* key, const std::string& fileName, Add add) {
  auto it = doc.find(key);
  // A group left out is no error: the material simply has no properties of that kind.
  if (it == doc.end()) return;
  const std::string place = std::string("/") + key;
  if (!it->is_object()) throw DataError(fileName, place, "expected an object of properties by name");
  for (auto p = it->begin(); p != it->end(); ++p) {
    T value{};
    std::string error;
    // The place is built from group and property, so a bad value for _Color among the colours is
    // reported at /colors/_Color.
    if (!FieldCodec<T>::read(*p, NoReferences(), value, error)) throw DataError(fileName, place + "/" + p.key(), error);
    add(p.key(), value);
  }
}

}  // namespace

std::shared_ptr<Material> parseMaterial(const Json& doc, const std::string& fileName) {
  if (!doc.is_object()) throw DataError(fileName, "", "expected a material object");
  auto name = doc.find("material");
  // The order of these tests matters: `name` may be dereferenced only once it is known to exist,
  // and get_ref needs a string.
  if (name == doc.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    throw DataError(fileName, "/material", "expected the material's name");
  // Unknown members are refused rather than skipped, so a misspelt "color" stops the load instead
  // of quietly losing the colours.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "material" && it.key() != "colors" && it.key() != "textureOffsets")
      throw DataError(fileName, "/" + it.key(), "unknown member of a material");

  auto material = std::make_shared<Material>();
  material->name = name->get<std::string>();
  readProperties<Color>(doc, "colors", fileName, [&](const std::string& n, Color c) { material->setColor(n, c); });
  readProperties<Vec2>(doc, "textureOffsets", fileName,
                       [&](const std::string& n, Vec2 v) { material->setTextureOffset(n, v); });
  return material;
}

}  // namespace tf
