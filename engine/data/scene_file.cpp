/*
 * Turns scene and template JSON into descriptions and checks their field values. The work takes
 * two passes: the reader builds the object tree, checking its structure and its type and field
 * names, and leaves field values as raw JSON; a second walk then reads each value against a
 * resolver that answers from the finished descriptions. A scene goes through both passes in one
 * call, while a template's second pass is a separate call, made once the assets it may name are
 * loaded. Component types must be registered before either is read, and faults are thrown as
 * DataError with the file and the place in it.
 */
#include "engine/data/scene_file.h"

#include <algorithm>
#include <charconv>
#include <type_traits>
#include <unordered_map>

#include "engine/core/data_error.h"

namespace tf {

namespace {

// The JSON pointer of a member or element below `at`, made in one piece: a file has thousands.
std::string placeOf(std::string_view at, std::string_view step, std::string_view key) {
  std::string place;
  place.reserve(at.size() + step.size() + key.size());
  place.append(at).append(step).append(key);
  return place;
}
std::string placeOf(std::string_view at, std::string_view step, size_t index) {
  // The largest 64-bit index has 20 digits, so the conversion cannot run out of room and its error
  // code is not tested.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
  return placeOf(at, step, std::string_view(digits, static_cast<size_t>(end - digits)));
}

// Reads a parsed file into descriptions. `Doc` is Json for a tree the reader may take field values
// out of (moved, not copied), const Json for one it only reads.
template <class Doc>
struct Reader {
  // Held by reference: the file name must outlive the reader, as it does in the functions below,
  // where it is a parameter.
  const std::string& file;

  [[noreturn]] void fail(const std::string& place, const std::string& what) const {
    throw DataError(file, place, what);
  }

  // Returns a value either way, copied from a const document and moved out of a writable one. A
  // moved value must not be read from the document again, so this is used only for field values,
  // as the last step with each.
  static Json take(Doc& v) {
    if constexpr (std::is_const_v<Doc>)
      return v;
    else
      return std::move(v);
  }

  // Returns a reference into the document with the constness of Doc, so a writable subtree can be
  // handed on and have its values moved out. A member that is present but null counts as found.
  Doc& member(Doc& obj, const char* key, const std::string& place) const {
    auto it = obj.find(key);
    if (it == obj.end()) fail(place, std::string("expected a member \"") + key + "\"");
    return *it;
  }

  void onlyKeys(const Json& obj, std::initializer_list<std::string_view> keys, const std::string& place) const {
    // Stops at the first key outside the list, so a misspelt optional member is refused instead of
    // quietly leaving its default in place.
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
        fail(place + "/" + it.key(), "unknown member (expected one of the object's keys)");
  }

  // The place is only spelt out for a refusal.
  Vec3 vec3(const Json& v, const std::string& place, const char* key) const {
    Vec3 out;
    std::string err;
    // Fills x, y and z through a pointer to x, so the three must stay adjacent and in this order
    // in Vec3.
    if (!codec_detail::readNumbers(v, &out.x, 3, err)) fail(place + key, err);
    return out;
  }

  ComponentDesc component(Doc& j, const std::string& place) const {
    if (!j.is_object()) fail(place, "expected a component {\"type\": ..., \"fields\": {...}}");
    onlyKeys(j, {"type", "enabled", "fields"}, place);
    const Json& type = member(j, "type", place);
    if (!type.is_string()) fail(place + "/type", "expected a component type name");
    ComponentDesc c;
    const std::string& typeName = type.get_ref<const std::string&>();
    c.type = registry().find(typeName);
    if (!c.type) fail(place + "/type", "unknown component type \"" + typeName + "\"");
    if (auto e = j.find("enabled"); e != j.end()) {
      if (!e->is_boolean()) fail(place + "/enabled", "expected a bool");
      // The template keyword is needed because the iterator's type depends on Doc.
      c.enabled = e->template get<bool>();
    }
    if (auto f = j.find("fields"); f != j.end()) {
      if (!f->is_object()) fail(place + "/fields", "expected an object of field values");
      c.fields.reserve(f->size());
      for (auto it = f->begin(); it != f->end(); ++it) {
        const FieldInfo* info = c.type->field(it.key());
        // Kept with the value, because a bad value is only found in the later pass, when the walk
        // that knew its position is over. An example is "/objects/0/components/1/fields/speed".
        std::string fieldPlace = placeOf(place, "/fields/", it.key());
        if (!info) fail(fieldPlace, "unknown field of " + c.type->name);
        c.fields.push_back({info, take(it.value()), std::move(fieldPlace)});
      }
    }
    return c;
  }

  // Reads one object and, by recursion, everything beneath it. Absent optional members keep the
  // defaults of ObjectDesc, and the order of components and children follows the file, which
  // indexes and first-of-its-name look-ups depend on.
  ObjectDesc object(Doc& j, const std::string& place) const {
    if (!j.is_object()) fail(place, "expected an object {\"name\": ...}");
    onlyKeys(j, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"}, place);
    ObjectDesc o;
    const Json& name = member(j, "name", place);
    // Paths are split at '/', so a name holding one could not be told from a parent and its child,
    // and an empty name would give an empty step.
    if (!name.is_string() || name.get_ref<const std::string&>().empty() ||
        name.get_ref<const std::string&>().find('/') != std::string::npos)
      fail(place + "/name", "expected a non-empty name without '/'");
    o.name = name.get_ref<const std::string&>();
    if (auto t = j.find("tag"); t != j.end()) {
      if (!t->is_string()) fail(place + "/tag", "expected a string");
      o.tag = t->template get_ref<const std::string&>();
    }
    if (auto l = j.find("layer"); l != j.end()) {
      // Compared as 64-bit before being narrowed to int, so 4294967297 is refused and cannot turn
      // into layer 1.
      if (!l->is_number_integer() || l->template get<int64_t>() < 0 || l->template get<int64_t>() > 31)
        fail(place + "/layer", "expected a layer from 0 to 31");
      o.layer = l->template get<int>();
    }
    if (auto a = j.find("active"); a != j.end()) {
      if (!a->is_boolean()) fail(place + "/active", "expected a bool");
      o.active = a->template get<bool>();
    }
    if (auto p = j.find("position"); p != j.end()) o.position = vec3(*p, place, "/position");
    // Written in the file as three angles in degrees, kept as a quaternion.
    if (auto r = j.find("rotation"); r != j.end()) o.rotation = quatFromEulerDegrees(vec3(*r, place, "/rotation"));
    if (auto s = j.find("scale"); s != j.end()) o.scale = vec3(*s, place, "/scale");
    if (auto cs = j.find("components"); cs != j.end()) {
      if (!cs->is_array()) fail(place + "/components", "expected a list of components");
      o.components.reserve(cs->size());
      for (size_t i = 0; i < cs->size(); ++i)
        o.components.push_back(component((*cs)[i], placeOf(place, "/components/", i)));
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      if (!ch->is_array()) fail(place + "/children", "expected a list of objects");
      o.children.reserve(ch->size());
      for (size_t i = 0; i < ch->size(); ++i) o.children.push_back(object((*ch)[i], placeOf(place, "/children/", i)));
    }
    return o;
  }
};

// Answers references from the description itself, before anything is built. Paths are indexed at
// the first reference, so that checking a file costs the same per reference however many objects
// it holds. A path names the first object of its name at each step, as a walk from the roots would
// find it.
class DescResolver : public Resolver {
 public:
  // Keeps references to both arguments, and its index points into the descriptions, so the root
  // list and the object tree must outlive the resolver and keep their places while it is in use.
  DescResolver(const std::vector<const ObjectDesc*>& roots, const Assets& assets) : roots_(roots), assets_(assets) {}

  // No GameObject exists yet, so out is null even on success: true means only that the path names
  // a described object.
  bool object(std::string_view path, GameObject*& out) const override {
    out = nullptr;
    return indexed(path) != nullptr;
  }
  bool component(std::string_view path, std::string_view type, int nth, Component*& out) const override {
    out = nullptr;
    const Entry* e = indexed(path);
    if (!e) return false;
    auto count = std::find_if(e->componentsOfType.begin(), e->componentsOfType.end(),
                              [&](const auto& c) { return c.first == type; });
    // With two components of the type, nth 0 and 1 are found and 2 is not.
    return count != e->componentsOfType.end() && nth >= 0 && nth < count->second;
  }
  bool asset(std::type_index kind, std::string_view name, const void*& out) const override {
    out = assets_.find(kind, name);
    return out != nullptr;
  }

  // The same walk without the index, for a single look-up (returned writable for setSceneField).
  ObjectDesc* findDesc(std::string_view path) const {
    if (path.empty() || path.front() != '/') return nullptr;
    const ObjectDesc* at = nullptr;
    // Takes one name per turn: "/Flow/Panel" looks for "Flow" among the roots, then "Panel" among
    // its children. A trailing slash leaves an empty last name, which matches nothing the reader
    // has accepted.
    for (std::string_view rest = path.substr(1);;) {
      const size_t slash = rest.find('/');
      const std::string_view name = rest.substr(0, slash);
      const ObjectDesc* next = nullptr;
      if (!at) {
        for (const ObjectDesc* r : roots_)
          if (r->name == name) {
            next = r;
            break;
          }
      } else {
        for (const ObjectDesc& child : at->children)
          if (child.name == name) {
            next = &child;
            break;
          }
      }
      if (!next) return nullptr;
      at = next;
      // The cast is sound only for descriptions that are not themselves const; setSceneField,
      // which writes through the result, gathers its roots from a writable scene.
      if (slash == std::string_view::npos) return const_cast<ObjectDesc*>(at);
      rest = rest.substr(slash + 1);
    }
  }

 private:
  // Heterogeneous look-up: a path as a string_view finds its entry without a copy.
  struct PathHash {
    using is_transparent = void;
    // Stored strings convert to string_view on the way in, so both forms of a key hash alike, as a
    // look-up without a copy requires.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  struct Entry {
    const ObjectDesc* desc;
    std::vector<std::pair<std::string_view, int>> componentsOfType;  // each type once: a handful
  };

  const Entry* indexed(std::string_view path) const {
    if (!indexed_) {
      indexed_ = true;
      // Counting first sizes the table once, so filling it causes no rehashing.
      size_t objects = 0;
      for (const ObjectDesc* r : roots_) objects += count(*r);
      paths_.reserve(objects);
      for (const ObjectDesc* r : roots_) index(*r, "/" + r->name);
    }
    auto it = paths_.find(path);
    return it == paths_.end() ? nullptr : &it->second;
  }

  static size_t count(const ObjectDesc& o) {
    size_t n = 1;
    for (const ObjectDesc& child : o.children) n += count(child);
    return n;
  }

  void index(const ObjectDesc& o, const std::string& path) const {
    // Keeps an existing entry untouched, which is how the first object of a name wins. With two
    // roots named "A", "/A" stays with the earlier one, and the children of the later one are not
    // indexed at all.
    auto [it, fresh] = paths_.try_emplace(path, Entry{&o, {}});
    if (!fresh) return;  // a later namesake: every path through it reaches the first one
    auto& counts = it->second.componentsOfType;
    for (const ComponentDesc& c : o.components) {
      auto count = std::find_if(counts.begin(), counts.end(), [&](const auto& n) { return n.first == c.type->name; });
      if (count == counts.end())
        counts.emplace_back(c.type->name, 1);
      else
        ++count->second;
    }
    for (const ObjectDesc& child : o.children) index(child, placeOf(path, "/", child.name));
  }

  const std::vector<const ObjectDesc*>& roots_;
  const Assets& assets_;
  mutable bool indexed_ = false;
  mutable std::unordered_map<std::string, Entry, PathHash, std::equal_to<>> paths_;
};

void checkFields(const ObjectDesc& o, const Resolver& resolver, const std::string& file) {
  for (const ComponentDesc& c : o.components)
    for (const FieldDesc& f : c.fields) {
      std::string error;
      // No component is given to write to: the value is only checked here and stays in the
      // description as JSON.
      if (!f.field->read(nullptr, f.value, resolver, error))
        throw DataError(file, f.place, error + " (" + f.field->kind() + ")");
    }
  for (const ObjectDesc& child : o.children) checkFields(child, resolver, file);
}

template <class Doc>
std::shared_ptr<SceneDesc> readScene(Doc& doc, const std::string& fileName, const Assets& assets) {
  Reader<Doc> r{fileName};
  if (!doc.is_object()) r.fail("", "expected a scene {\"scene\": NAME, \"objects\": [...]}");
  r.onlyKeys(doc, {"scene", "objects", "pools"}, "");
  auto scene = std::make_shared<SceneDesc>();
  scene->file = fileName;
  const Json& name = r.member(doc, "scene", "");
  if (!name.is_string() || name.get_ref<const std::string&>().empty()) r.fail("/scene", "expected the scene's name");
  scene->name = name.get_ref<const std::string&>();
  // Taken as Doc, not const Json, so that field values beneath it can be moved out when the
  // document is writable.
  Doc& objects = r.member(doc, "objects", "");
  if (!objects.is_array()) r.fail("/objects", "expected a list of objects");
  scene->roots.reserve(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) scene->roots.push_back(r.object(objects[i], placeOf("", "/objects/", i)));
  if (auto pools = doc.find("pools"); pools != doc.end()) {
    if (!pools->is_object()) r.fail("/pools", "expected template names and copy counts {\"Bullet\": 40}");
    for (auto it = pools->begin(); it != pools->end(); ++it) {
      const std::string place = "/pools/" + it.key();
      // The template must already be among the assets, so templates are loaded before any scene
      // that pools them.
      const auto* source = assets.find<Template>(it.key());
      if (!source) r.fail(place, "no template named \"" + it.key() + "\"");
      int count = 0;
      if (!readJsonInt(*it, count) || count < 0) r.fail(place, "expected a count of copies, 0 or more");
      scene->pools.push_back({source, count});
    }
  }
  // Pointers are gathered only now that the root list is complete, since a growing vector could
  // move the objects they point to. All objects are read before any field is checked, so a
  // reference may name an object further down the file.
  std::vector<const ObjectDesc*> roots;
  for (auto& o : scene->roots) roots.push_back(&o);
  DescResolver resolver(roots, assets);
  for (auto& o : scene->roots) checkFields(o, resolver, fileName);
  return scene;
}

// Checks structure, types and field names but not field values, which may name templates or other
// assets still to be loaded. checkTemplateFields completes the check.
template <class Doc>
std::shared_ptr<Template> readTemplateShape(Doc& doc, const std::string& fileName) {
  Reader<Doc> r{fileName};
  if (!doc.is_object()) r.fail("", "expected a template {\"template\": NAME, \"object\": {...}}");
  r.onlyKeys(doc, {"template", "object"}, "");
  auto t = std::make_shared<Template>();
  t->file = fileName;
  const Json& name = r.member(doc, "template", "");
  if (!name.is_string() || name.get_ref<const std::string&>().empty())
    r.fail("/template", "expected the template's name");
  t->name = name.get_ref<const std::string&>();
  t->root = r.object(r.member(doc, "object", ""), "/object");
  return t;
}

}  // namespace

// Doc is deduced as const Json here, so field values are copied and the caller's document stays
// whole.
std::shared_ptr<SceneDesc> parseScene(const Json& doc, const std::string& fileName, const Assets& assets) {
  return readScene(doc, fileName, assets);
}

// Inside, doc is a writable lvalue, so Doc becomes Json and field values are moved out. The
// caller's document should not be used for its values afterwards.
std::shared_ptr<SceneDesc> parseScene(Json&& doc, const std::string& fileName, const Assets& assets) {
  return readScene(doc, fileName, assets);
}

// Overrides one configured field in a scene already read. A path that names no object returns
// false, leaving the caller to decide what that means; an unknown component, field or bad value
// throws.
bool setSceneField(SceneDesc& scene, std::string_view objectPath, std::string_view type, int nth,
                   std::string_view field, const Json& value, const Assets& assets) {
  std::vector<const ObjectDesc*> roots;
  for (auto& o : scene.roots) roots.push_back(&o);
  DescResolver resolver(roots, assets);
  ObjectDesc* object = resolver.findDesc(objectPath);
  if (!object) return false;
  const std::string place = std::string(objectPath) + ":" + std::string(type) + "." + std::string(field);
  ComponentDesc* target = nullptr;
  int seen = 0;
  // The count goes up only for components of the wanted type, so nth 1 picks the second of them
  // whatever stands between.
  for (ComponentDesc& c : object->components)
    if (c.type->name == type && seen++ == nth) target = &c;
  if (!target) throw DataError("--set", place, "the object has no such component");
  const FieldInfo* info = target->type->field(field);
  if (!info) throw DataError("--set", place, "unknown field of " + target->type->name);
  std::string error;
  // Checked before anything is stored, so a refused value leaves the scene as it was.
  if (!info->read(nullptr, value, resolver, error)) throw DataError("--set", place, error + " (" + info->kind() + ")");
  // An existing entry is overwritten, so the field is not listed twice; a field the file left out
  // is appended below.
  for (FieldDesc& f : target->fields)
    if (f.field == info) {
      f.value = value;
      return true;
    }
  target->fields.push_back({info, value, "--set " + place});
  return true;
}

std::shared_ptr<SceneDesc> loadSceneFile(const std::string& path, const Assets& assets) {
  // The parsed file is handed on as a temporary, which picks the overload that moves field values.
  return parseScene(readJsonFile(path), path, assets);
}

std::shared_ptr<Template> parseTemplateShape(const Json& doc, const std::string& fileName) {
  return readTemplateShape(doc, fileName);
}

std::shared_ptr<Template> parseTemplateShape(Json&& doc, const std::string& fileName) {
  return readTemplateShape(doc, fileName);
}

void checkTemplateFields(const Template& t, const Assets& assets) {
  // The template's root object is the only root, so references inside a template start with that
  // object's name and cannot reach objects of a scene.
  std::vector<const ObjectDesc*> roots{&t.root};
  DescResolver resolver(roots, assets);
  checkFields(t.root, resolver, t.file);
}

}  // namespace tf
