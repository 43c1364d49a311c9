#pragma once
namespace tf {
// Registers the script actions that drive a world's scripted input:
//   "leftIndexTrigger", "rightIndexTrigger": 0..1
//   "startButton", "backButton": held (bool)
//   "keys": {"A": true, "Space": false, ...}: keys held
//   "mouseX", "mouseY": the mouse axes' value, this frame and every frame until changed
void registerInputTypes();
}  // namespace tf
