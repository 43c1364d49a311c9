/*
 * Turns watch path text into a checked WatchPath and reads its current value as JSON. Parsing
 * happens once against the type registry and settles the kind, the type and the field; reading
 * trusts those choices and looks the object up by path every time, so objects may come and go
 * between reads. Bracketed keys for materials and animation states have their own parser and
 * reader, because they are not registered fields.
 */
#include "app/watch.h"

#include <charconv>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/runner_hooks.h"
#include "engine/render/renderer.h"

namespace tf {

namespace {

// readWatch tests the first three names and treats whatever is left as scale, so a name added here
// needs its own branch there.
const char* const kProperties[] = {"active", "position", "rotation", "scale"};

// Splits "material[0]._Color" into "0" and "_Color" when it starts with `head`.
bool splitKeyed(std::string_view rest, std::string_view head, std::string& key, std::string& part) {
  // For "material[0]._Color" the head is 8 long, so '[' is at 8 and "]." at 10; the key is the one
  // character at 9 and the part starts at 12. Searching for "]." as a pair means a bracket without
  // a property after it is refused.
  if (!rest.starts_with(head) || rest.size() <= head.size() || rest[head.size()] != '[') return false;
  const size_t close = rest.find("].", head.size());
  if (close == std::string_view::npos) return false;
  key = rest.substr(head.size() + 1, close - head.size() - 1);
  part = rest.substr(close + 2);
  return true;
}

// Renderer.material[n].PROPERTY, Animation.state[CLIP].speed/.time and Animator.state[STATE].speed/
// .time; false when `rest` is none of them, true with `error` set when it is one, written wrong.
bool parseKeyedWatch(const TypeInfo& type, std::string_view rest, WatchPath& w, std::string& error) {
  std::string key, part;
  if (type.cppType == typeid(Renderer) && rest.starts_with("material[")) {
    const bool split = splitKeyed(rest, "material", key, part);
    const auto [end, fault] = std::from_chars(key.data(), key.data() + key.size(), w.material);
    // from_chars stops at the first character it cannot use, so the end check is what refuses
    // "1x". It does accept "-1", hence the separate test for negatives. Whether the material
    // exists is left to the read, since that can change during a run.
    if (!split || key.empty() || part.empty() || fault != std::errc() || end != key.data() + key.size() ||
        w.material < 0)
      error = "expected OBJECTPATH:Renderer.material[n].PROPERTY in \"" + w.text + "\"";
    w.kind = WatchPath::Kind::MaterialProperty;
    w.name = part;
    return true;
  }
  // Both types share the state[...] syntax; the component type decides which kind is stored, and
  // with it the cast made when reading.
  const bool player = type.cppType == typeid(Animation), controller = type.cppType == typeid(Animator);
  if ((player || controller) && rest.starts_with("state[")) {
    if (!splitKeyed(rest, "state", key, part) || key.empty())
      error = "expected OBJECTPATH:" + type.name + ".state[" + (player ? "CLIP" : "STATE") + "].speed or .time in \"" +
              w.text + "\"";
    else if (part != "speed" && part != "time")
      error = "an animation state has a speed and a time, not \"" + part + "\"";
    w.kind = controller ? WatchPath::Kind::ControllerState : WatchPath::Kind::AnimationState;
    w.state = key;
    w.name = part;
    return true;
  }
  return false;
}

// A controller's state by name, in the first layer that has it: its speed, and its time while it
// is the layer's current state (null otherwise).
Json readControllerState(const Animator& a, const WatchPath& w) {
  for (size_t l = 0; l < a.layers.size(); ++l)
    for (const AnimatorState& s : a.layers[l].states) {
      if (s.name != w.state) continue;
      if (w.name == "speed") return codec_detail::shortestDouble(s.speed);
      const int layer = static_cast<int>(l);
      return a.currentState(layer) == s.name ? Json(codec_detail::shortestDouble(a.stateTime(layer))) : Json();
    }
  return nullptr;
}

// The casts are unchecked: they hold because parseKeyedWatch derives the kind from the component
// type, and readWatch fetches the component by that same type name.
Json readKeyedWatch(const Component& c, const WatchPath& w) {
  if (w.kind == WatchPath::Kind::ControllerState) return readControllerState(static_cast<const Animator&>(c), w);
  if (w.kind == WatchPath::Kind::AnimationState) {
    const AnimationState* s = static_cast<const Animation&>(c).findState(w.state);
    if (!s) return nullptr;
    return codec_detail::shortestDouble(w.name == "speed" ? s->speed : s->time);
  }
  const Material& m = static_cast<const Renderer&>(c).material(w.material);
  // A colour is tried before a texture offset, so a name that has both reads as the colour.
  if (const std::optional<Color> color = m.color(w.name)) return FieldCodec<Color>::write(*color);
  if (const std::optional<Vec2> offset = m.textureOffset(w.name)) return FieldCodec<Vec2>::write(*offset);
  return nullptr;
}

}  // namespace

// Kept out of the registry's field lists, so it can be watched but not configured. Being static,
// it stays valid for each WatchPath that points to it.
const FieldInfo& enabledField() {
  static const FieldInfo field{
      "enabled",
      [] { return std::string("bool, read-only"); },
      [](Component*, const Json&, const Resolver&, std::string& err) { return err = "is read-only", false; },
      [](const Component& c) { return Json(c.enabled()); },
      {}};
  return field;
}

// This table feeds only the types listing. A new entry also needs a case in parseKeyedWatch and in
// readKeyedWatch before it can be watched.
std::span<const KeyedWatch> keyedWatches() {
  static const KeyedWatch watches[] = {
      {"Renderer", "material[n].PROPERTY", "colour [r, g, b, a] or 2-vector [x, y], read-only"},
      {"Animation", "state[CLIP].speed", "float, read-only"},
      {"Animation", "state[CLIP].time", "float, read-only"},
      {"Animator", "state[STATE].speed", "float, read-only"},
      {"Animator", "state[STATE].time", "float, read-only (null unless it is its layer's current state)"},
  };
  return watches;
}

// `error` must be empty on entry: the keyed branch tells a good path from a bad one by whether a
// message is there afterwards.
std::optional<WatchPath> parseWatchPath(const std::string& text, std::string& error) {
  WatchPath w;
  w.text = text;
  if (text.empty() || text.front() != '/') {
    if (text == "time.scale" || text == "time.clock" || text == "time.frame" || findWatchGlobal(text)) {
      w.kind = WatchPath::Kind::Global;
      w.name = text;
      return w;
    }
    error = "unknown global \"" + text + "\"";
    return std::nullopt;
  }
  // In "/Fish:Animation.state[FishWiggle].time" the last slash is at 0, the colon at 5 and the
  // first dot after it at 15. Using that first dot leaves "state[FishWiggle].time" whole for the
  // keyed parser. Starting from the last slash keeps a colon in a parent's name from being taken
  // for the separator.
  const size_t lastSlash = text.rfind('/');
  const size_t colon = text.find(':', lastSlash);
  if (colon != std::string::npos) {
    const size_t dot = text.find('.', colon);
    if (dot == std::string::npos) {
      error = "expected OBJECTPATH:Component.field in \"" + text + "\"";
      return std::nullopt;
    }
    std::string objectPath, type;
    if (!parseComponentPath(text.substr(0, dot), objectPath, type, w.nth)) {
      error = "expected OBJECTPATH:Component[n].field in \"" + text + "\"";
      return std::nullopt;
    }
    const TypeInfo* info = registry().find(type);
    if (!info) {
      error = "unknown component type \"" + type + "\" in \"" + text + "\"";
      return std::nullopt;
    }
    w.object = objectPath;
    w.component = type;
    // True means the text had the keyed form, even if written wrong; the specific message is then
    // kept instead of "has no field".
    if (parseKeyedWatch(*info, std::string_view(text).substr(dot + 1), w, error)) {
      if (!error.empty()) return std::nullopt;
      return w;
    }
    w.field = info->field(text.substr(dot + 1));
    // Tried second, so a field that a type registers itself as "enabled" wins.
    if (!w.field && text.compare(dot + 1, std::string::npos, "enabled") == 0) w.field = &enabledField();
    if (!w.field) {
      error = type + " has no field \"" + text.substr(dot + 1) + "\"";
      return std::nullopt;
    }
    w.kind = WatchPath::Kind::Field;
    return w;
  }
  // Here the last dot counts, and it must follow the last slash: "/Player.position" splits at 7
  // into "/Player" and "position", while a dot in a parent's name is ignored.
  const size_t dot = text.rfind('.');
  if (dot != std::string::npos && dot > lastSlash)
    for (const char* p : kProperties)
      if (text.compare(dot + 1, std::string::npos, p) == 0) {
        w.kind = WatchPath::Kind::Property;
        w.object = text.substr(0, dot);
        w.name = p;
        return w;
      }
  error = "expected OBJECTPATH:Component.field or OBJECTPATH.active/.position/.rotation/.scale in \"" + text + "\"";
  return std::nullopt;
}

// Expects a path that parseWatchPath accepted. The registered global and the field pointer are
// dereferenced without a check, because parsing has already found them.
Json readWatch(World& world, const WatchPath& w) {
  switch (w.kind) {
    case WatchPath::Kind::Global:
      if (w.name == "time.scale") return codec_detail::shortestDouble(world.time().scale);
      if (w.name == "time.clock") return world.time().clock;
      if (w.name == "time.frame") return world.time().frame;
      return (*findWatchGlobal(w.name))(world);
    case WatchPath::Kind::Property: {
      GameObject* o = world.findPath(w.object);
      if (!o) return nullptr;
      if (w.name == "active") return o->activeSelf();
      if (w.name == "position") return FieldCodec<Vec3>::write(o->transform().position());
      if (w.name == "rotation") return FieldCodec<Vec3>::write(eulerDegreesFromQuat(o->transform().rotation()));
      // Scale is the transform's local one.
      return FieldCodec<Vec3>::write(o->transform().localScale);
    }
    case WatchPath::Kind::Field:
    case WatchPath::Kind::MaterialProperty:
    case WatchPath::Kind::AnimationState:
    case WatchPath::Kind::ControllerState: {
      GameObject* o = world.findPath(w.object);
      Component* c = o ? o->getByTypeName(w.component, w.nth) : nullptr;
      if (!c) return nullptr;
      try {
        return w.kind == WatchPath::Kind::Field ? w.field->write(*c) : readKeyedWatch(*c, w);
      } catch (const std::exception&) {
        return nullptr;  // a value the component cannot give now (a scene error) reads null
      }
    }
  }
  return nullptr;
}

}  // namespace tf
