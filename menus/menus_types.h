#pragma once
namespace tf {
// Registers the menu and device components for scene data.
void registerMenusTypes();
}  // namespace tf
