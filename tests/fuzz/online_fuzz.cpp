// Fuzz target: the scenario runner's --online script, read and asked every kind of request.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/data_error.h"
#include "engine/online/online_script.h"

// Parses the bytes, builds a backend from them, submits five requests at frame 0 and collects the
// answers. The two expected refusals end the input quietly, so any other exception escapes and
// counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const tf::Json script = tf::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size),
                                              "online.json", /*comments=*/true);
    auto backend = tf::loadOnlineScript(script, "online.json");
    uint64_t ticket = 0;
    for (tf::OnlineRequestKind kind :
         {tf::OnlineRequestKind::Initialize, tf::OnlineRequestKind::LoggedInUser, tf::OnlineRequestKind::ReadEntries,
          tf::OnlineRequestKind::ReadEntries, tf::OnlineRequestKind::WriteEntry}) {
      tf::OnlineRequest request;
      request.kind = kind;
      request.ticket = ++ticket;
      request.leaderboard = "HIGHEST_MATCH_SCORE";
      request.maxEntries = 5;
      request.score = 100;
      backend->submit(request, 0);
    }
    std::vector<tf::OnlineAnswer> answers;
    // Tickets run from 1, so the last one is also the number of requests sent. The frame limit
    // ends the loop when a script answers late or not at all.
    for (int64_t frame = 1; frame < 64 && answers.size() < ticket; ++frame) backend->collect(frame, answers);
  } catch (const tf::DataError&) {
    // not JSON within bounds
  } catch (const tf::OnlineScriptError&) {
    // not a script
  }
  return 0;
}
