#pragma once
// The registry of component types: for each type its name, how to make one, its configured fields
// (name, kind, how to read a JSON value into it and write it back out) and the operations that
// event hooks, scene events and the scenario runner may invoke by name.
//
//   types.type<KillTimer>("KillTimer").TF_FIELD(killDelay);
//   types.type<SpawnEvent>("SpawnEvent").TF_OP(S1);
//
// Each component family registers itself in its own source file (describeTimedRemoval(Registry&)
// beside KillTimer), so a field or an operation is named once, by its member, next to the class
// that has it.
// Field kinds follow from the member's C++ type through FieldCodec<T>; a module that brings a new
// kind of field value specialises FieldCodec for it.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/json_text.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace tf {

// Answers the references of a field value while an object tree is being built (live) or checked
// (validation: targets are looked up, the pointers come back null).
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual bool object(std::string_view path, GameObject*& out) const = 0;
  virtual bool component(std::string_view path, std::string_view type, int nth, Component*& out) const = 0;
  virtual bool asset(std::type_index kind, std::string_view name, const void*& out) const = 0;
};

template <class T, class Enable = void>
struct FieldCodec;  // static std::string kind(); read(json, resolver, T&, error&) -> bool; write(const T&) -> json

struct FieldInfo {
  std::string name;
  // "float", "list of object", ...: asked when needed, since a component reference names a type
  // that may register after the one whose field it is.
  std::function<std::string()> kind;
  // Reads `value` into the field (or, with component nullptr, only checks it).
  std::function<bool(Component* component, const Json& value, const Resolver& resolver, std::string& error)> read;
  std::function<Json(const Component& component)> write;
  // Moves the references in the field onto a reused copy's new handles (none: it holds none).
  std::function<void(Component& component, const HandleMoves& moves)> moveReferences;
};

using OpArg = std::variant<std::monostate, bool, int, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> invoke;
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  // Copies one component's own state onto another of this type: how a pooled template copy is
  // put back to its template's state. None for a type that cannot be copied that way (a field
  // of a kind that may hold references the pool cannot follow, or state that is not copyable):
  // templates with such a component are built afresh at each clone.
  std::function<void(Component& to, const Component& from)> assign;
  std::deque<FieldInfo> fields;  // deque: names stay put, references point at them
  std::vector<OpInfo> ops;

  const FieldInfo* field(std::string_view name) const;
  const OpInfo* op(std::string_view name) const;
};

const char* argKindName(ArgKind kind);
// Converts a JSON argument to the kind an operation takes; false when it does not fit.
bool opArgFromJson(const Json& value, ArgKind kind, OpArg& out);

template <class T>
class TypeBuilder;

// Field values a pooled copy can be put back to by copying: plain values, asset references,
// references (moved onto the copy's own things) and lists of them.
template <class M>
struct CopyableFieldValue : std::bool_constant<std::is_arithmetic_v<M> || std::is_enum_v<M>> {};
template <>
struct CopyableFieldValue<std::string> : std::true_type {};
template <>
struct CopyableFieldValue<Vec2> : std::true_type {};
template <>
struct CopyableFieldValue<Vec3> : std::true_type {};
template <>
struct CopyableFieldValue<Quat> : std::true_type {};
template <>
struct CopyableFieldValue<Color> : std::true_type {};
template <class A>
struct CopyableFieldValue<AssetRef<A>> : std::true_type {};
template <class T>
struct CopyableFieldValue<Ref<T>> : std::true_type {};
template <class M>
struct CopyableFieldValue<std::vector<M>> : CopyableFieldValue<M> {};

class Registry {
 public:
  template <class T>
  TypeBuilder<T> type(std::string name);

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;  // also by an interface a type implements
  std::vector<std::string> names() const;

 private:
  template <class T>
  friend class TypeBuilder;
  TypeInfo& add(std::string name, std::type_index type);
  void addInterface(std::type_index base, TypeInfo& implementer);
  std::deque<TypeInfo> types_;
  std::deque<TypeInfo> discarded_;  // second registrations of a type
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

// The one registry of the process. Modules register their types through their own
// registerXxxTypes() functions; registering a type again changes nothing.
Registry& registry();

// A configured field named after its member: types.type<KillTimer>("KillTimer").TF_FIELD(killDelay).
#define TF_FIELD(member) \
  field(                 \
      #member, [](auto& component) -> auto& { return component.member; })

// An operation named after its member function: types.type<SpawnEvent>("SpawnEvent").TF_OP(S1).
#define TF_OP(member) op(#member, [](auto type) { return &decltype(type)::type::member; })

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(Registry& types, TypeInfo& info) : types_(types), info_(info) {}

  template <class M, class Owner>
  TypeBuilder& field(const char* name, M Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    return field(
        name, [member](auto& component) -> auto& { return component.*member; });
  }

  // A field reached through `access`, a function from the component to its member (see TF_FIELD).
  template <class Access>
  requires std::is_lvalue_reference_v<std::invoke_result_t<Access, T&>> TypeBuilder& field(const char* name,
                                                                                           Access access) {
    using M = std::remove_cvref_t<std::invoke_result_t<Access, T&>>;
    FieldInfo& f = info_.fields.emplace_back();
    f.name = name;
    f.kind = &FieldCodec<M>::kind;
    const char* fieldName = f.name.c_str();
    f.read = [access, fieldName](Component* c, const Json& v, const Resolver& r, std::string& err) {
      if (!c) {
        M scratch{};
        return FieldCodec<M>::read(v, r, scratch, err);
      }
      M& target = access(*static_cast<T*>(c));
      M value = target;
      if (!FieldCodec<M>::read(v, r, value, err)) return false;
      target = std::move(value);
      nameReferences(target, fieldName);
      return true;
    };
    f.write = [access](const Component& c) { return FieldCodec<M>::write(access(static_cast<const T&>(c))); };
    if constexpr (!CopyableFieldValue<M>::value) info_.assign = nullptr;
    if constexpr (holdsReferences<M>())
      f.moveReferences = [access](Component& c, const HandleMoves& moves) {
        moveReferences(access(static_cast<T&>(c)), moves);
      };
    return *this;
  }

  // A value the scenario runner can watch but scene data cannot set, read through `get`:
  //   .watch("isPlaying", [](const AudioSource& s) { return s.isPlaying(); })
  template <class Get>
  TypeBuilder& watch(const char* name, Get get) {
    using V = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
    FieldInfo& f = info_.fields.emplace_back();
    f.name = name;
    f.kind = [] { return FieldCodec<V>::kind() + ", read-only"; };
    f.read = [](Component*, const Json&, const Resolver&, std::string& err) { return err = "is read-only", false; };
    f.write = [get](const Component& c) { return FieldCodec<V>::write(get(static_cast<const T&>(c))); };
    return *this;
  }

  // Makes this type the one that a reference to `Interface`, a component interface the type
  // implements, names when scene data gives only an object path, so a module can refer to a
  // component of a module above it without including it:
  //   types.type<InZoneSpawn>("InZoneSpawn").implements<MatchScore>();  // Ref<MatchScore> fields
  template <class Interface>
  TypeBuilder& implements() {
    static_assert(std::is_base_of_v<Component, Interface> && std::is_base_of_v<Interface, T>);
    types_.addInterface(std::type_index(typeid(Interface)), info_);
    return *this;
  }

  // An operation whose member function `memberOf` names, given the component's type (see TF_OP).
  template <class MemberOf>
  requires std::is_invocable_v<MemberOf, std::type_identity<T>> TypeBuilder& op(const char* name, MemberOf memberOf) {
    return op(name, memberOf(std::type_identity<T>{}));
  }

  TypeBuilder& op(const char* name, void (T::*fn)()) {
    info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  TypeBuilder& op(const char* name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    constexpr ArgKind kind = std::is_same_v<Arg, bool>          ? ArgKind::Bool
                             : std::is_same_v<Arg, int>         ? ArgKind::Int
                             : std::is_same_v<Arg, float>       ? ArgKind::Float
                             : std::is_same_v<Arg, std::string> ? ArgKind::String
                                                                : ArgKind::None;
    static_assert(kind != ArgKind::None, "operations take no argument or one bool, int, float or string");
    info_.ops.push_back(
        {name, kind, [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(std::get<Arg>(a)); }});
    return *this;
  }

 private:
  template <class M>
  static constexpr bool holdsReferences() {
    if constexpr (requires(M m, const HandleMoves& moves) { m.move(moves); })
      return true;
    else if constexpr (requires { typename M::value_type; } && !std::is_same_v<M, std::string>)
      return holdsReferences<typename M::value_type>();
    else
      return false;
  }
  template <class M>
  static void moveReferences(M& value, const HandleMoves& moves) {
    if constexpr (requires { value.move(moves); }) {
      value.move(moves);
    } else {
      for (auto& item : value) moveReferences(item, moves);
    }
  }
  template <class M>
  static void nameReferences(M& value, const char* field) {
    if constexpr (requires { value.setField(field); }) {
      value.setField(field);
    } else if constexpr (requires {
                           value.begin();
                           value.end();
                           typename M::value_type;
                         }) {
      if constexpr (!std::is_same_v<M, std::string>)
        for (auto& item : value) nameReferences(item, field);
    }
  }
  Registry& types_;
  TypeInfo& info_;
};

template <class T>
TypeBuilder<T> Registry::type(std::string name) {
  TypeInfo& info = add(std::move(name), std::type_index(typeid(T)));
  info.make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  if constexpr (std::is_copy_assignable_v<T>)
    info.assign = [](Component& to, const Component& from) { static_cast<T&>(to) = static_cast<const T&>(from); };
  return TypeBuilder<T>(*this, info);
}

// ---- Field codecs for the kinds every module uses ----

namespace codec_detail {
// The double whose shortest decimal form is the float's own (0.1f reads 0.1, not 0.100000001).
double shortestDouble(float v);
Json numbers(const float* v, int n);
bool readNumbers(const Json& v, float* out, int n, std::string& err);
std::string objectPath(const GameObject* object);
}  // namespace codec_detail

template <>
struct FieldCodec<bool> {
  static std::string kind() { return "bool"; }
  static bool read(const Json& v, const Resolver&, bool& out, std::string& err) {
    if (!v.is_boolean()) return err = "expected a bool", false;
    out = v.get<bool>();
    return true;
  }
  static Json write(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
  static std::string kind() { return "int"; }
  static bool read(const Json& v, const Resolver&, int& out, std::string& err) {
    if (!readJsonInt(v, out)) return err = "expected an int", false;
    return true;
  }
  static Json write(int v) { return v; }
};

template <>
struct FieldCodec<float> {
  static std::string kind() { return "float"; }
  static bool read(const Json& v, const Resolver&, float& out, std::string& err) {
    if (!v.is_number()) return err = "expected a number", false;
    if (!readJsonFloat(v, out)) return err = "expected a number within a float's range", false;
    return true;
  }
  static Json write(float v) { return codec_detail::shortestDouble(v); }
};

template <>
struct FieldCodec<std::string> {
  static std::string kind() { return "string"; }
  static bool read(const Json& v, const Resolver&, std::string& out, std::string& err) {
    if (!v.is_string()) return err = "expected a string", false;
    out = v.get<std::string>();
    return true;
  }
  static Json write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec3> {
  static std::string kind() { return "vector [x, y, z]"; }
  static bool read(const Json& v, const Resolver&, Vec3& out, std::string& err) {
    return codec_detail::readNumbers(v, &out.x, 3, err);
  }
  static Json write(Vec3 v) { return codec_detail::numbers(&v.x, 3); }
};

template <>
struct FieldCodec<Vec2> {
  static std::string kind() { return "2-vector [x, y]"; }
  static bool read(const Json& v, const Resolver&, Vec2& out, std::string& err) {
    return codec_detail::readNumbers(v, &out.x, 2, err);
  }
  static Json write(Vec2 v) { return codec_detail::numbers(&v.x, 2); }
};

template <>
struct FieldCodec<Color> {
  static std::string kind() { return "colour [r, g, b, a]"; }
  static bool read(const Json& v, const Resolver&, Color& out, std::string& err) {
    float c[4] = {out.r, out.g, out.b, 1.0f};
    if (v.is_array() && v.size() == 3) {
      if (!codec_detail::readNumbers(v, c, 3, err)) return false;
    } else if (!codec_detail::readNumbers(v, c, 4, err)) {
      return err = "expected a colour [r, g, b, a]", false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  static Json write(Color v) { return codec_detail::numbers(&v.r, 4); }
};

template <>
struct FieldCodec<Ref<GameObject>> {
  static std::string kind() { return "object reference"; }
  static bool read(const Json& v, const Resolver& r, Ref<GameObject>& out, std::string& err);
  static Json write(const Ref<GameObject>& v);
};

// A component reference is "OBJECTPATH" (the first component of the field's type there) or
// "OBJECTPATH:Type" / "OBJECTPATH:Type[n]".
bool parseComponentPath(std::string_view text, std::string& objectPath, std::string& type, int& nth);

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string typeName() {
    const TypeInfo* info = registry().find(std::type_index(typeid(T)));
    return info ? info->name : std::string();
  }
  static std::string kind() { return "component reference (" + typeName() + ")"; }
  static bool read(const Json& v, const Resolver& r, Ref<T>& out, std::string& err) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return out = nullptr, true;
    if (!v.is_string()) return err = "expected a component path", false;
    std::string path, type;
    int nth = 0;
    if (!parseComponentPath(v.get_ref<const std::string&>(), path, type, nth))
      return err = "expected OBJECTPATH or OBJECTPATH:Type[n]", false;
    if (type.empty()) type = typeName();
    Component* target = nullptr;
    if (!r.component(path, type, nth, target)) return err = "no " + type + " on " + path, false;
    T* typed = dynamic_cast<T*>(target);
    if (target && !typed) return err = type + " is not a " + typeName(), false;
    out = Ref<T>(typed);
    return true;
  }
  static Json write(const Ref<T>& v) {
    T* t = v.get();
    return t ? Json(codec_detail::objectPath(&t->object()) + ":" + std::string(t->typeName())) : Json();
  }
};

template <class T>
std::string assetKindName();  // "template", "clip", ...: specialised next to each asset type

template <class T>
struct FieldCodec<AssetRef<T>> {
  static std::string kind() { return assetKindName<T>(); }
  static bool read(const Json& v, const Resolver& r, AssetRef<T>& out, std::string& err) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) return out = {}, true;
    if (!v.is_string()) return err = "expected the name of a " + kind(), false;
    const void* found = nullptr;
    if (!r.asset(std::type_index(typeid(T)), v.get_ref<const std::string&>(), found))
      return err = "no " + kind() + " named " + v.get<std::string>(), false;
    out = {static_cast<const T*>(found), v.get<std::string>()};
    return true;
  }
  static Json write(const AssetRef<T>& v) { return v.name.empty() ? Json() : Json(v.name); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static std::string kind() { return "list of " + FieldCodec<T>::kind(); }
  static bool read(const Json& v, const Resolver& r, std::vector<T>& out, std::string& err) {
    if (!v.is_array()) return err = "expected a list of " + FieldCodec<T>::kind(), false;
    std::vector<T> items(v.size());
    for (size_t i = 0; i < v.size(); ++i)
      if (!FieldCodec<T>::read(v[i], r, items[i], err)) return err = "[" + std::to_string(i) + "]: " + err, false;
    out = std::move(items);
    return true;
  }
  static Json write(const std::vector<T>& v) {
    Json a = Json::array();
    for (auto& item : v) a.push_back(FieldCodec<T>::write(item));
    return a;
  }
};

}  // namespace tf
