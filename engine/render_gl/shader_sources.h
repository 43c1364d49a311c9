#pragma once
// The GLSL 3.30 core sources of the renderer's programs, each without its version line, which the
// renderer puts first with the switches the program is built with: shapes (lit or tinted, with or
// without the pattern texture or the caustics, and their outlines), camera-facing particle
// sprites, and text and image rectangles.
//
// Colours are lit and fogged in linear light and written out sRGB-encoded; the frame turns
// material colours linear before they reach the GPU (scene_frame.h). llvmpipe runs every
// fragment on the CPU, so each program carries only what its draws need: the shape fragment
// source is compiled once per variant (kShapeVariants) rather than branching per pixel.
namespace tf::shaders {

// The water (render_settings.h) as the shapes, the sprites and the background all see it, so
// that whatever fades into the distance meets the background without a seam. Without water the
// uniforms make it the plain fog: one colour, no shafts, no far fade. The fog and the light are
// worked out per vertex (the big planes are meshed finely enough for it), leaving each pixel
// little more than a blend.
#define TF_WATER_GLSL \
  "uniform vec4 uFogColor;\n"  /* linear */                                                    \
  "uniform float uFogDensity;\n"                                                               \
  "uniform vec2 uShade;\n"     /* the water's brightness looking straight down, straight up */ \
  /* Level with the eye the water is the fog colour itself, which the picture is cleared to: */ \
  /* whatever fades away towards the horizon meets it without a seam. */                      \
  "uniform vec2 uFade;\n"      /* scene units: the far fade starts, and is complete */         \
  "uniform vec4 uShafts;\n"    /* brightness, time (s), 0, 0 */                                \
  "uniform vec4 uWave;\n"      /* origin, radius (scene units; negative: none) */              \
  "uniform float uWaveGlow;\n" /* the wave's light in the open water, 0..1 */                  \
  "vec3 waterAlong(vec3 dir) {\n"                                                              \
  "  float shade = 1.0 + (uShade.y - 1.0) * smoothstep(0.3, 0.95, dir.y)\n"                     \
  "                    + (uShade.x - 1.0) * smoothstep(0.3, 0.95, -dir.y);\n"                   \
  "  vec3 c = uFogColor.rgb * shade;\n"                                                        \
  "  vec2 p = dir.xz / max(dir.y, 0.2);\n"                                                     \
  "  float t = uShafts.y;\n"                                                                   \
  "  float s = 0.5 + 0.5 * sin(p.x * 4.0 + sin(p.y * 2.5 + t * 0.37) * 1.5 + t * 0.21);\n"     \
  "  s *= s; s *= s; s *= s;\n"                                                                \
  "  return c + uFogColor.rgb * (uShafts.x * s * smoothstep(0.3, 0.75, dir.y) + uWaveGlow);\n" \
  "}\n"                                                                                        \
  /* How much of a colour at `world` survives the water to the eye (0..1). */                  \
  "float keptThrough(float d) {\n"                                                             \
  "  float f = uFogDensity * d;\n"                                                             \
  "  return exp(-f * f) * (1.0 - smoothstep(uFade.x, uFade.y, d));\n"                          \
  "}\n"

// sRGB encoding of linear light. Where the framebuffer stores sRGB the rasteriser encodes the
// blended draws on the way out (and blends in linear light); elsewhere ENCODE_IN_SHADER does it
// here, to within half a step of 8 bits, from square roots alone. Opaque shapes encode their
// colours per vertex, exactly (srgbOf), and are written as they are: on a software rasteriser the
// framebuffer's own encoding costs about as much as all the rest of a plain pixel.
#define TF_ENCODE_GLSL                                                                                     \
  "vec3 encodeSrgb(vec3 c) {\n"                                                                            \
  "#ifdef ENCODE_IN_SHADER\n"                                                                              \
  "  c = clamp(c, 0.0, 1.0);\n"                                                                            \
  "  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);\n"                                                   \
  "  return clamp(0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c, 0.0, 1.0);\n" \
  "#else\n"                                                                                                \
  "  return c;\n"                                                                                          \
  "#endif\n"                                                                                               \
  "}\n"                                                                                                    \
  "vec3 srgbOf(vec3 c) {\n"                                                                                \
  "  c = clamp(c, 0.0, 1.0);\n"                                                                            \
  "  return mix(1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, 12.92 * c, lessThanEqual(c, vec3(0.0031308)));\n" \
  "}\n"

// The pattern texture's darkest texel (its texels run from this to 1, sRGB-encoded): opaque
// shapes blend per pixel between their colours at its darkest and its brightest.
#define TF_PATTERN_GLSL "const float kPatternDarkest = 0.6;\n"

// Creature meshes (creature_mesh.h) lie in their own frame: x to the side, y up, z from tail
// (-0.5) to head (+0.5), with uv.x the share of the spine from the tail and uv.y the side
// distance. Their instances carry the swim phase (radians) and amplitude (mesh units) in
// params.xy; the swim uniforms say how the kind moves. Shapes draw with all swim weights 0.
//
// LIT shapes get the key light from the surface (weaker with depth), ambient brighter from
// above than from the deep, a rim light at their edges, the light wave as it passes and, near
// the floor, the caustics' share (vCaustic, which the pixel multiplies by the pattern).
inline constexpr const char* kShapeVertex = TF_WATER_GLSL TF_ENCODE_GLSL TF_PATTERN_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
layout(location = 9) in float aPaint;
layout(location = 10) in vec2 aLimb;  // a leg's share from hip to foot, its place in the stride
uniform mat4 uViewProjection;
uniform float uOutline;  // 1 in the outline pass: the hull grows by the instance's outline width
uniform vec4 uSwim;      // side wave, up wave (weights), waves along the body, wing flap weight
uniform float uPulse;    // weight of a bell's pulse
uniform vec3 uEye;
uniform float uLit;     // 1 for lit shapes, 0 for tinted ones
uniform float uVeil;    // 1 for tints over the water ("_WaterTint"): blended with it here, drawn opaque
uniform vec3 uToLight;  // unit vector towards the key light, the surface
uniform vec3 uKey;      // the key light at the surface
uniform vec3 uAmbientUp, uAmbientDown;
uniform vec3 uRim;
uniform vec4 uDepth;    // surface height, floor height, absorption per unit, caustic brightness
uniform vec2 uCausticShift;   // the caustic pattern's drift this frame, in repeats
uniform sampler2D uPattern;   // PATTERN_PER_VERTEX
uniform float uCausticScale;  // repeats per scene unit
out vec2 vUv;
out vec2 vFloor;         // where on the caustic pattern
out vec3 vBase;          // what reaches the eye: the water before it, and the surface (untextured)
out vec3 vSurface;       // the lit surface's share of it, for the pattern to multiply
out vec3 vCausticColor;  // what the caustics add to it at full pattern
out vec3 vColor;         // OPAQUE: what reaches the eye, encoded, at the texture's darkest
out vec3 vColorSpan;     // OPAQUE: what the texture's brightest adds to it, encoded
flat out vec4 vParams;
flat out float vAlpha;
#ifdef SOFT_EDGES
out float vFacing;  // 1 face-on, 0 edge-on
#endif
void main() {
  vec3 local = aPosition;
  vec3 bent = aNormal;  // the normal, turned with the surface as the body bends
  float phase = iParams.x, amplitude = iParams.y;
  float s = aUv.x;
  // A travelling wave from head to tail, strongest at the tail. Moving x (or y) by w(z) turns
  // the normal's z by -w'(z) times its x (or y); z runs with s.
  float tail = (1.0 - s) * (1.0 - s) + 0.1;
  float along = phase - 6.2831853 * uSwim.z * s;
  float wave = amplitude * tail * sin(along);
  float slope = amplitude * (-2.0 * (1.0 - s) * sin(along) - 6.2831853 * uSwim.z * tail * cos(along));
  local.x += uSwim.x * wave;
  local.y += uSwim.y * wave;
  bent.z -= slope * (uSwim.x * aNormal.x + uSwim.y * aNormal.y);
  // Wings beat up and down, more at the tips, a little later towards the tail (uv.y is x).
  float span = abs(aUv.y) * 2.0;
  float beat = sin(phase - 1.5 * s);
  local.y += uSwim.w * amplitude * span * span * beat;
  bent.x -= uSwim.w * amplitude * 8.0 * aUv.y * beat * aNormal.y;
  // A bell opens and closes, its rim most.
  float open = 1.0 + uPulse * amplitude * (1.0 - s) * sin(phase);
  local.xy *= open;
  bent.z += uPulse * amplitude * sin(phase) * dot(aPosition.xy, aNormal.xy) / open;
  // Legs walk: each swings forward and back about its hip and lifts its foot on the way forward.
  float stride = phase + aLimb.y;
  local.z += aLimb.x * 0.08 * sin(stride);
  local.y += aLimb.x * 0.05 * max(cos(stride), 0.0);

  mat3 m = mat3(iModel);
  // The cofactor matrix carries normals through any scale, up to a length normalize() removes.
  mat3 normalMatrix = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  vec3 n = normalize(normalMatrix * bent);
  vec3 world = (iModel * vec4(local, 1.0)).xyz + n * (uOutline * iParams.w);

  vec3 ray = world - uEye;
  float d = length(ray);
  vec3 dir = ray / max(d, 1e-6);
  float keep = exp(-uDepth.z * max(uDepth.x - world.y, 0.0));  // of the key light, at this depth
  vec3 ambient = mix(uAmbientDown, uAmbientUp, n.y * 0.5 + 0.5);
  vec3 light = mix(vec3(1.0), uKey * (keep * max(dot(n, uToLight), 0.0)) + ambient, uLit);
  float rim = 1.0 - max(dot(n, -dir), 0.0);
  vec3 glow = uLit * uRim * (rim * rim * rim);
  if (uWave.w > 0.0) {
    float band = (distance(world, uWave.xyz) - uWave.w) * 0.02;
    glow += uLit * uFogColor.rgb * (4.0 * uWaveGlow * exp(-band * band));
  }
  float nearFloor = exp(-max(world.y - uDepth.y, 0.0) * 0.004) * max(n.y, 0.0);
  vec3 albedo = mix(iColor.rgb, vec3(0.01), aPaint);  // the eyes' dark
  float kept = keptThrough(d) * mix(1.0, iColor.a, uVeil);
  vSurface = kept * albedo * light;
  vBase = waterAlong(dir) * (1.0 - kept) + kept * glow;
#if defined(TEXTURED)
  // the pixel adds the surface times the pattern
#elif defined(PATTERN_PER_VERTEX)
  vec3 pattern = textureLod(uPattern, aUv + iParams.xy, 0.0).rgb;
  vBase += vSurface * pattern * pattern;  // the pattern is stored sRGB-encoded
#else
  vBase += vSurface;
#endif
  vCausticColor = (uLit * uDepth.w * keep * nearFloor * kept) * albedo;
#if defined(OPAQUE) && defined(TEXTURED)
  vColor = srgbOf(vBase + vSurface * kPatternDarkest * kPatternDarkest);
  vColorSpan = srgbOf(vBase + vSurface) - vColor;
#elif defined(OPAQUE) && defined(CAUSTICS)
  vColor = srgbOf(vBase);
  vColorSpan = srgbOf(vBase + vCausticColor) - vColor;
#elif defined(OPAQUE)
  vColor = srgbOf(vBase);
#endif
  vFloor = world.xz * uCausticScale + uCausticShift;
  vUv = aUv;
  vParams = iParams;
  vAlpha = mix(iColor.a, 1.0, uVeil);
#ifdef SOFT_EDGES
  vFacing = smoothstep(0.2, 0.7, abs(dot(n, dir)));
#endif
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The shape fragment body; a variant prepends LIT, CAUSTICS (for lit shapes near the floor: the
// pattern costs a texture read on every pixel), TEXTURED (the pattern, moved by params.xy) or
// PATTERN_PER_VERTEX, SOFT_EDGES, and OPAQUE (drawn without blending: its colour is written
// encoded, as it is) to both stages as it needs them.
inline constexpr const char* kShapeFragment = TF_ENCODE_GLSL TF_PATTERN_GLSL R"(
in vec2 vUv;
in vec2 vFloor;
in vec3 vBase;
in vec3 vSurface;
in vec3 vCausticColor;
in vec3 vColor;
in vec3 vColorSpan;
flat in vec4 vParams;
flat in float vAlpha;
#ifdef SOFT_EDGES
in float vFacing;
#endif
uniform sampler2D uPattern;
uniform sampler2D uCaustics;
out vec4 fragColor;
void main() {
#ifdef OPAQUE
  // Between the colours at the texture's darkest and brightest: the encoding bends so little
  // across that span that a straight blend stays within a step or two of 8 bits.
  vec3 color = vColor;
#ifdef TEXTURED
  float pattern = texture(uPattern, vUv + vParams.xy).r;
  color += vColorSpan * ((pattern * pattern - kPatternDarkest * kPatternDarkest) / (1.0 - kPatternDarkest * kPatternDarkest));
#endif
#ifdef CAUSTICS
  color += vColorSpan * texture(uCaustics, vFloor).r;
#endif
  fragColor = vec4(color, vAlpha);
#else
  vec3 color = vBase;
  float alpha = vAlpha;
#ifdef SOFT_EDGES
  // Fades over its shares of the texture square from each edge (params.zw), and edge-on.
  vec2 edge = smoothstep(vec2(0.0), vParams.zw, min(vUv, 1.0 - vUv));
  alpha *= edge.x * edge.y * vFacing;
#endif
#ifdef TEXTURED
  vec3 pattern = texture(uPattern, vUv + vParams.xy).rgb;
  color += vSurface * pattern * pattern;  // the pattern is stored sRGB-encoded
#endif
  fragColor = vec4(encodeSrgb(color), alpha);
#endif
}
)";

inline constexpr const char* kSpriteVertex = TF_WATER_GLSL TF_ENCODE_GLSL R"(
layout(location = 0) in vec2 aCorner;  // 0 .. 1
layout(location = 1) in vec4 iPlace;   // world position, size
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uEye;
out vec2 vCorner;
flat out vec4 vColor;  // fogged and encoded: a sprite is small enough to be one colour
void main() {
  vec4 centre = uView * vec4(iPlace.xyz, 1.0);
  vCorner = aCorner - 0.5;
  vec4 corner = centre + vec4(vCorner * iPlace.w, 0.0, 0.0);
  vec3 ray = iPlace.xyz - uEye;
  float d = length(ray);
  // A puff made for far targets fades out as it comes near enough to fill the view (a shot
  // that strikes a panel at arm's length): gone at its own width away, whole at five times it.
  float nearFade = smoothstep(1.0, 5.0, centre.z / max(iPlace.w, 1e-6));
  vColor = vec4(encodeSrgb(mix(waterAlong(ray / max(d, 1e-6)), iColor.rgb, keptThrough(d))), iColor.a * nearFade);
  gl_Position = uProjection * corner;
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vCorner;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vCorner) * 2.0;
  float alpha = vColor.a * (1.0 - smoothstep(0.5, 1.0, r));
  if (alpha <= 0.0) discard;
  fragColor = vec4(vColor.rgb, alpha);
}
)";

inline constexpr const char* kQuadVertex = R"(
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

inline constexpr const char* kQuadFragment = TF_ENCODE_GLSL R"(
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  float coverage = texture(uAtlas, vUv).r;
  if (coverage <= 0.0) discard;
  fragColor = vec4(encodeSrgb(uColor.rgb), uColor.a * coverage);
}
)";

#undef TF_WATER_GLSL
#undef TF_ENCODE_GLSL
#undef TF_PATTERN_GLSL

}  // namespace tf::shaders
