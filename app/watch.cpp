#include "app/watch.h"

#include "engine/core/runner_hooks.h"

namespace tf {

namespace {
const char* const kProperties[] = {"active", "position", "rotation", "scale"};
}

const FieldInfo& enabledField() {
  static const FieldInfo field{
      "enabled", "bool, read-only",
      [](Component*, const Json&, const Resolver&, std::string& err) { return err = "is read-only", false; },
      [](const Component& c) { return Json(c.enabled()); }};
  return field;
}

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
    w.field = info->field(text.substr(dot + 1));
    if (!w.field && text.compare(dot + 1, std::string::npos, "enabled") == 0) w.field = &enabledField();
    if (!w.field) {
      error = type + " has no field \"" + text.substr(dot + 1) + "\"";
      return std::nullopt;
    }
    w.kind = WatchPath::Kind::Field;
    w.object = objectPath;
    w.component = type;
    return w;
  }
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
      return FieldCodec<Vec3>::write(o->transform().localScale);
    }
    case WatchPath::Kind::Field: {
      GameObject* o = world.findPath(w.object);
      Component* c = o ? o->getByTypeName(w.component, w.nth) : nullptr;
      if (!c) return nullptr;
      try {
        return w.field->write(*c);
      } catch (const std::exception&) {
        return nullptr;  // a value the component cannot give now (a scene error) reads null
      }
    }
  }
  return nullptr;
}

}  // namespace tf
