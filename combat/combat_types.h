#pragma once
namespace tf {
// Registers the weapons and targets (blasters, bullets, destructible targets, flowers, bonus
// spheres) for scene data, with every configured field. Safe to call again.
void registerCombatTypes();
}  // namespace tf
