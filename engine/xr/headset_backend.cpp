/*
 * Copies the script's poses into the frame at every poll and hands over the queued events,
 * emptying the queue behind them.
 */
#include "engine/xr/headset_backend.h"

namespace tf {

void ScriptedHeadset::poll(HeadsetFrame& frame) {
  frame.head = head;
  frame.leftHand = leftHand;
  frame.rightHand = rightHand;
  frame.events.insert(frame.events.end(), pending.begin(), pending.end());
  pending.clear();
}

void ScriptedHeadset::setFoveation(FoveationLevel level, bool dynamic) {
  foveationLevel = level;
  dynamicFoveation = dynamic;
}

}  // namespace tf
