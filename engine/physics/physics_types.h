#pragma once
namespace tf {
// Registers Collider and Body for scene data, with every configured field. Safe to call twice.
void registerPhysicsTypes();
}  // namespace tf
