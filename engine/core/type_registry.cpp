/*
 * Keeps the table of component types and turns JSON into the values their fields and operations
 * take, and back. Registry::add stores each entry in a deque, so the pointers held by the name map
 * and the type map stay good as more types arrive. A reader finds a type, then a field or
 * operation in it, and the codecs convert the value, asking a Resolver for whatever a reference
 * names. Input that does not fit makes a reader return false; nothing here logs.
 */
#include "engine/core/type_registry.h"

#include <charconv>

#include "engine/core/game_object.h"

namespace tf {

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

// Operations live in a vector, unlike the fields, so the pointer returned is good only while no
// further operation is added to this type.
const OpInfo* TypeInfo::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

const char* argKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a number";
    case ArgKind::String: return "a string";
  }
  return "";
}

// The alternative stored in `out` must match `kind`, because OpInfo::invoke takes it out with
// std::get, which throws on any other. Only the None case writes `out` even when the value does
// not fit.
bool opArgFromJson(const Json& v, ArgKind kind, OpArg& out) {
  switch (kind) {
    case ArgKind::None: out = std::monostate{}; return v.is_null();
    case ArgKind::Bool:
      if (!v.is_boolean()) return false;
      out = v.get<bool>();
      return true;
    case ArgKind::Int: {
      int i = 0;
      if (!readJsonInt(v, i)) return false;
      out = i;
      return true;
    }
    case ArgKind::Float: {
      float f = 0;
      if (!readJsonFloat(v, f)) return false;
      out = f;
      return true;
    }
    case ArgKind::String:
      if (!v.is_string()) return false;
      out = v.get<std::string>();
      return true;
  }
  return false;
}

TypeInfo& Registry::add(std::string name, std::type_index type) {
  // TypeInfo entries are never destroyed or overwritten: loaded scene data and hook actions hold
  // pointers to their fields and operations. A second registration of the same type fills a
  // scratch entry that nothing finds; a new type under a taken name gets an entry of its own.
  if (auto it = byName_.find(name); it != byName_.end() && it->second->cppType == type) {
    // The builder goes on to fill in fields and operations through the returned reference, so it
    // needs a real entry that stays put.
    TypeInfo& scratch = discarded_.emplace_back();
    scratch.name = std::move(name);
    scratch.cppType = type;
    return scratch;
  }
  TypeInfo& info = types_.emplace_back();
  info.name = std::move(name);
  info.cppType = type;
  // A different type under a taken name wins the name from here on; the earlier type can still be
  // found by its C++ type.
  byName_[info.name] = &info;
  byType_[type] = &info;
  return info;
}

// An interface registered as a type in its own right before this call also keeps its own entry.
void Registry::addInterface(std::type_index base, TypeInfo& implementer) {
  byType_.try_emplace(base, &implementer);  // the first implementer keeps it
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (auto& [name, info] : byName_) out.push_back(name);
  return out;
}

Registry& registry() {
  static Registry instance;
  return instance;
}

namespace codec_detail {

double shortestDouble(float v) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  double out = v;
  std::from_chars(text, end, out);
  return out;
}

Json numbers(const float* v, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back(shortestDouble(v[i]));
  return a;
}

// Elements before a bad one are already written when this fails: [1, 2, "x"] leaves 1 and 2 in
// `out`. TypeBuilder's field reader passes a copy, so the component's field keeps its old value.
bool readNumbers(const Json& v, float* out, int n, std::string& err) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) {
    err = "expected a list of " + std::to_string(n) + " numbers";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!readJsonFloat(v[i], out[i])) {
      err =
          "expected a list of " + std::to_string(n) + " numbers" + (v[i].is_number() ? " within a float's range" : "");
      return false;
    }
  }
  return true;
}

std::string objectPath(const GameObject* object) { return object ? object->path() : std::string(); }

}  // namespace codec_detail

bool FieldCodec<Ref<GameObject>>::read(const Json& v, const Resolver& r, Ref<GameObject>& out, std::string& err) {
  if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return out = nullptr, true;
  if (!v.is_string()) return err = "expected an object path", false;
  GameObject* target = nullptr;
  // During validation the resolver succeeds with a null target, which gives an empty reference and
  // no error.
  if (!r.object(v.get_ref<const std::string&>(), target)) return err = "no object at " + v.get<std::string>(), false;
  out = Ref<GameObject>(target);
  return true;
}

Json FieldCodec<Ref<GameObject>>::write(const Ref<GameObject>& v) {
  GameObject* o = v.get();
  return o ? Json(o->path()) : Json();
}

// Splits "/Arena/Gate:Door[2]" into "/Arena/Gate", "Door" and 2. The last colon divides the text;
// with no colon the type stays empty and the caller puts in the field's own type.
bool parseComponentPath(std::string_view text, std::string& objectPath, std::string& type, int& nth) {
  nth = 0;
  type.clear();
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    objectPath = std::string(text);
    return !objectPath.empty();
  }
  objectPath = std::string(text.substr(0, colon));
  std::string_view t = text.substr(colon + 1);
  if (auto open = t.find('['); open != std::string_view::npos) {
    if (t.back() != ']') return false;
    // For "Door[2]" the bracket is at 4 and the size is 7, so one digit is taken from position 5.
    // The check for a closing bracket comes first and keeps this length from going below zero.
    std::string_view digits = t.substr(open + 1, t.size() - open - 2);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), nth);
    // Empty brackets fail in from_chars, "2x" fails because parsing stops early, and a minus sign
    // parses but is turned down by the range test.
    if (ec != std::errc() || p != digits.data() + digits.size() || nth < 0) return false;
    t = t.substr(0, open);
  }
  type = std::string(t);
  return !objectPath.empty() && !type.empty();
}

}  // namespace tf
