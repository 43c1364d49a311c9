#pragma once
// A UI text label: one piece of text on a panel (the heads-up labels, the best-score label).
#include <string>

#include "engine/core/component.h"

namespace tf {

class Registry;

class Text : public Component {
 public:
  std::string text;
};

// Registers Text for scene data: names, configured fields, operations.
void describeText(Registry& types);

}  // namespace tf
