#pragma once
namespace tf {
// Registers the scene-event timeline component and the runner's built-in script actions
// ("invoke", "timeScale").
void registerDataTypes();
}  // namespace tf
