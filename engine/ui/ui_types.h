#pragma once
namespace tf {
// Registers the UI components (Text, Image, Button, Text3D, PlaceInView) for scene data.
void registerUiTypes();
}  // namespace tf
