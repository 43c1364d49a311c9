#pragma once
// The GLSL 3.30 core sources of the renderer's three programs: lit or tinted shapes (and their
// outlines), camera-facing particle sprites, and text and image rectangles.
namespace tf::shaders {

// Fog shared by shapes and sprites: exponential squared in the distance from the eye.
#define TF_FOG_GLSL                                                   \
  "uniform vec4 uFogColor;\n"                                         \
  "uniform float uFogDensity;\n"                                      \
  "vec3 fogged(vec3 color, float distance) {\n"                       \
  "  float d = uFogDensity * distance;\n"                             \
  "  return mix(uFogColor.rgb, color, exp(-d * d));\n"                \
  "}\n"

inline constexpr const char* kShapeVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProjection;
uniform float uOutline;  // 1 in the outline pass: the hull grows by the instance's outline width
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vParams;
void main() {
  mat3 m = mat3(iModel);
  // The cofactor matrix carries normals through any scale, up to a length normalize() removes.
  mat3 normalMatrix = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vec3 normal = normalize(normalMatrix * aNormal);
  vec3 world = (iModel * vec4(aPosition, 1.0)).xyz + normal * (uOutline * iParams.w);
  vWorld = world;
  vNormal = normal;
  vUv = aUv;
  vColor = iColor;
  vParams = iParams;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr const char* kShapeFragment = "#version 330 core\n" TF_FOG_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vParams;
uniform vec3 uEye;
uniform vec3 uToLight;  // unit vector towards the light
uniform sampler2D uPattern;
out vec4 fragColor;
void main() {
  vec4 color = vColor;
  int flags = int(vParams.z);
  if ((flags & 1) != 0) color.rgb *= texture(uPattern, vUv + vParams.xy).rgb;
  if ((flags & 2) == 0) color.rgb *= 0.45 + 0.55 * max(dot(normalize(vNormal), uToLight), 0.0);
  fragColor = vec4(fogged(color.rgb, distance(vWorld, uEye)), color.a);
}
)";

inline constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;  // 0 .. 1
layout(location = 1) in vec4 iPlace;   // world position, size
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out vec4 vColor;
out float vDistance;
void main() {
  vec4 centre = uView * vec4(iPlace.xyz, 1.0);
  vCorner = aCorner - 0.5;
  vec4 corner = centre + vec4(vCorner * iPlace.w, 0.0, 0.0);
  vColor = iColor;
  vDistance = length(centre.xyz);
  gl_Position = uProjection * corner;
}
)";

inline constexpr const char* kSpriteFragment = "#version 330 core\n" TF_FOG_GLSL R"(
in vec2 vCorner;
in vec4 vColor;
in float vDistance;
out vec4 fragColor;
void main() {
  float r = length(vCorner) * 2.0;
  float alpha = vColor.a * (1.0 - smoothstep(0.5, 1.0, r));
  if (alpha <= 0.0) discard;
  fragColor = vec4(fogged(vColor.rgb, vDistance), alpha);
}
)";

inline constexpr const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;  // 0 .. 1
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iUv;
uniform mat4 uModelViewProjection;
out vec2 vUv;
void main() {
  vUv = mix(iUv.xy, iUv.zw, aCorner);
  gl_Position = uModelViewProjection * vec4(mix(iRect.xy, iRect.zw, aCorner), 0.0, 1.0);
}
)";

inline constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  float coverage = texture(uAtlas, vUv).r;
  if (coverage <= 0.0) discard;
  fragColor = vec4(uColor.rgb, uColor.a * coverage);
}
)";

#undef TF_FOG_GLSL

}  // namespace tf::shaders
