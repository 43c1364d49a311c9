/*
 * Follows the game scene's match controller from frame to frame and turns it into match results.
 * present looks for a controller while it holds none, samples it after each frame and stores one
 * result when game_over shows. The held reference also marks where a match stands: once it is null
 * the scene is gone, and the next controller found starts a new match. summarize later joins the
 * stored matches with the profile, the leaderboard texts and the world's errors.
 */
#include "app/match_record.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>

#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "engine/ui/text3d.h"
#include "match/in_zone_spawn.h"
#include "scores/save_system.h"

namespace tf {

namespace {

constexpr const char* kController = "/Player/CenterEyeAnchor";
constexpr const char* kLeaderboard = "Leaderboard";  // the menu's panel of leaderboard rows
constexpr const char16_t* kBestKey = u"cubeCount";   // the profile's best score

// Hits in the match so far: every completed goal (10, 20, 30 ...) plus those towards the current one.
int matchHits(const InZoneSpawn& c) { return 5 * c.k * (c.k - 1) + c.NumKills; }

// Adds an object's own texts before those of its children, depth first, so the order follows the
// hierarchy.
void collectTexts(const Transform& t, std::vector<std::string>& out) {
  for (auto& c : t.object().components()) {
    if (c->removed()) continue;
    if (auto* text = dynamic_cast<const Text*>(c.get())) out.push_back(text->text);
    if (auto* text = dynamic_cast<const Text3D*>(c.get())) out.push_back(text->text);
  }
  for (const Transform* child : t.children()) collectTexts(*child, out);
}

}  // namespace

void MatchRecord::present(World& world) {
  if (!bestRead_ && SaveSystem::of(world).loaded()) {  // the menu's set-up has opened the profile
    bestBefore_ = SaveSystem::of(world).GetInt(kBestKey);
    bestRead_ = true;
  }
  if (!controller_) {
    if (options_.matchLimit > 0 && static_cast<int>(matches_.size()) >= options_.matchLimit) {
      world.quit();  // the last match's scene is gone
      return;
    }
    GameObject* anchor = world.findPath(kController);
    controller_ = anchor ? anchor->get<InZoneSpawn>() : nullptr;
    if (controller_) {
      matchOver_ = false;
      nextProgress_ = 0;
    }
  }
  InZoneSpawn* c = controller_.get();
  // The finished match's controller is still held after game over; this return keeps its result
  // from being stored again.
  if (!c || matchOver_) return;
  const MatchResult now{c->SpawnTime, matchHits(*c), static_cast<int>(std::floor(c->CurrentPoints))};
  if (c->game_over) {
    matchOver_ = true;
    // Stored before the progress line is printed, which is why printProgress adds 1 to the count
    // only while a match is running.
    matches_.push_back(now);
  }
  if (options_.progress) printProgress(*c, now);
}

void MatchRecord::printProgress(const InZoneSpawn& c, const MatchResult& now) {
  const bool inPlace = options_.progressInPlace;
  // The game over line is printed whatever the time, and an in-place line is redrawn every frame.
  if (!c.game_over && now.matchTime < nextProgress_ && !inPlace) return;
  // The next line is due at the following multiple of 10: one printed at 12.3 s gives 1 * 10 + 10
  // = 20, so a late line does not delay those after it.
  if (!inPlace) nextProgress_ = std::floor(now.matchTime / kProgressEvery) * kProgressEvery + kProgressEvery;
  *options_.progress << (inPlace ? "\r" : "") << "match " << matches_.size() + (c.game_over ? 0 : 1) << "  time "
                     << std::fixed << std::setprecision(1) << now.matchTime << " s  energy "
                     << std::max(0.0f, c.EnergyTime) << " s  hits " << now.hits << "  score " << now.score
                     << (c.game_over ? "  game over" : "") << (inPlace && !c.game_over ? "   " : "\n") << std::flush;
}

GameSummary summarize(World& world, const MatchRecord& record) {
  GameSummary summary;
  summary.matches = record.matches();
  summary.bestBefore = record.bestBefore();
  const SaveSystem& profile = SaveSystem::of(world);
  summary.bestAfter = profile.GetInt(kBestKey);
  summary.profileError = profile.unsavedReason();
  // One line per row of the menu's leaderboard panel: its texts (rank, user name, score) in order.
  if (GameObject* rows = world.find(kLeaderboard))
    for (const Transform* row : rows->transform().children()) {
      std::vector<std::string> texts;
      collectTexts(*row, texts);
      std::string line;
      // Texts "1", "user" and "30" become "1  user  30".
      for (const std::string& t : texts) line += (line.empty() ? "" : "  ") + t;
      summary.leaderboardRows.push_back(line);
    }
  summary.sceneErrors = world.sceneErrors();
  summary.gameSeconds = world.time().clock;
  return summary;
}

}  // namespace tf
