#pragma once
// A UI text label: one piece of text on a panel (the heads-up labels, the best-score label).
#include <string>

#include "engine/core/component.h"

namespace tf {

class Text : public Component {
 public:
  std::string text;
};

}  // namespace tf
