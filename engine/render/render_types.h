#pragma once
namespace tf {
// Registers the rendering components (Renderer, CreatureShape, KillBurst,
// LightWave, SceneFog, SceneWater) for scene data, the loader of the
// content's "materials" folder and the watchable global "fog.density".
void registerRenderTypes();
}  // namespace tf
