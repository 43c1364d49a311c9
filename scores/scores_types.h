#pragma once
namespace tf {
// Registers the scores and profile components for scene data. Safe to call twice.
void registerScoresTypes();
}  // namespace tf
