// The score server's request bodies come from anyone: each is read into a registration or a
// score write, or refused with a Refusal of status 400 or 413; nothing else, whatever the bytes.
#include <cstdint>
#include <string>

#include "board/board_requests.h"
#include "board/board_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  auto refusedSoundly = [](const tf::board::Refusal& r) {
    if ((r.status != 400 && r.status != 413) || r.message.empty()) __builtin_trap();
  };
  try {
    const tf::board::Registration r = tf::board::readRegistration(body);
    if (!tf::board::checkPlayerName(r.name).empty()) __builtin_trap();
  } catch (const tf::board::Refusal& r) {
    refusedSoundly(r);
  }
  try {
    const tf::board::ScoreWrite w = tf::board::readScoreWrite(body);
    if (w.player == 0 || w.player > INT64_MAX || w.score < 0 || w.score > tf::board::kMaxScore ||
        w.replay.size() > tf::board::kMaxReplayBytes)
      __builtin_trap();
  } catch (const tf::board::Refusal& r) {
    refusedSoundly(r);
  }
  return 0;
}
