#pragma once
// What the best-score keeper reads of the running match: the score shown so far, whose floor is
// the match result. The match controller (InZoneSpawn) is one and registers itself as the type
// that scene data names for it, so the keeper never needs the controller's own header.
#include "engine/core/component.h"

namespace tf {

class MatchScore : public Component {
 public:
  virtual float shownPoints() const = 0;
};

}  // namespace tf
