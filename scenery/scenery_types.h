#pragma once
namespace tf {
// Registers the scenery components for scene data: their configured fields. Safe to call again.
void registerSceneryTypes();
}  // namespace tf
