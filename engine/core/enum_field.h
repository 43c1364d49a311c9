#pragma once
// Configured fields of an enum type, written in scene data by name. Give the names in the order
// of the enum's values (0, 1, 2, ...) by specialising EnumNames next to the enum:
//
//   enum class WrapMode { Once, Loop, Hold };
//   template <> struct EnumNames<WrapMode> { static constexpr const char* names[] = {"once", "loop", "hold"}; };
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/type_registry.h"

namespace tf {

template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

template <NamedEnum E>
constexpr const char* enumName(E value) {
  const auto i = static_cast<size_t>(value);
  return i < std::size(EnumNames<E>::names) ? EnumNames<E>::names[i] : "?";
}

template <NamedEnum E>
bool enumFromName(std::string_view name, E& out) {
  for (size_t i = 0; i < std::size(EnumNames<E>::names); ++i)
    if (name == EnumNames<E>::names[i]) return out = static_cast<E>(i), true;
  return false;
}

template <class E>
struct FieldCodec<E, std::enable_if_t<NamedEnum<E>>> {
  static std::string kind() {
    std::string k = "one of";
    for (const char* n : EnumNames<E>::names) k += std::string(k.size() > 6 ? ", " : " ") + "\"" + n + "\"";
    return k;
  }
  static bool read(const Json& v, const Resolver&, E& out, std::string& err) {
    if (v.is_string() && enumFromName(v.get_ref<const std::string&>(), out)) return true;
    return err = "expected " + kind(), false;
  }
  static Json write(E v) { return enumName(v); }
};

}  // namespace tf
