#pragma once
// A UI image. A filled image draws only the share `fillAmount` of itself (the energy bar); a
// simple one draws all of it whatever the amount says.
#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/enum_field.h"

namespace tf {

class Registry;

// A share from 0 (nothing) to 1 (all). Every write is clamped into that range, so a bar fed a
// value above its capacity shows full and one fed a negative value shows empty.
class FillAmount {
 public:
  FillAmount(float value = 1) { *this = value; }  // NOLINT: reads and writes like the float it is
  FillAmount& operator=(float value) {
    value_ = std::clamp(value, 0.0f, 1.0f);
    return *this;
  }
  operator float() const { return value_; }  // NOLINT

 private:
  float value_ = 1;
};

enum class ImageType { Simple, Filled };
template <>
struct EnumNames<ImageType> {
  static constexpr const char* names[] = {"simple", "filled"};
};

class Image : public Component {
 public:
  ImageType type = ImageType::Simple;
  FillAmount fillAmount;
};

// Scene data writes the amount through the same clamp as code does.
template <>
struct FieldCodec<FillAmount> {
  static std::string kind() { return "fill amount (0..1)"; }
  static bool read(const Json& v, const Resolver& r, FillAmount& out, std::string& err) {
    float value = out;
    if (!FieldCodec<float>::read(v, r, value, err)) return false;
    out = value;
    return true;
  }
  static Json write(const FillAmount& v) { return static_cast<float>(v); }
};

// Registers Image for scene data: names, configured fields, operations.
void describeImage(Registry& types);

}  // namespace tf
