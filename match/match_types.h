#pragma once
namespace tf {
// Registers the match components (controller, spawner, timed removal) for scene data: their
// configured fields and the operations that event hooks and scene events invoke. Safe to call again.
void registerMatchTypes();
}  // namespace tf
