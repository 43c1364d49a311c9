#pragma once
namespace tf {
// Registers the core's own component types (Camera) for scene data.
void registerCoreTypes();
}  // namespace tf
