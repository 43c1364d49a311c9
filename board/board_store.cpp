/*
 * Maps each store call to one Lua script or a few Redis commands, and turns the replies back into
 * Player, Entry and Check values. A board is split in two: the ranks set holds the order and the
 * entries hash holds the details, joined by the member string that both store, so the scripts must
 * change them together. Redis runs a script as one step, so concurrent servers cannot interleave
 * inside a compare and write. Methods lease a pooled connection for their own duration and hold no
 * other state.
 */
#include "board/board_store.h"

#include <sodium.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "board/tokens.h"

namespace tf::board {

namespace {

constexpr int kRateWindow = 60;            // s: a rate count lasts one minute
constexpr int kCheckLifetime = 24 * 3600;  // s: a finished or forgotten check is dropped after a day

std::string ranksKey(const std::string& board) { return "board:{" + board + "}:ranks"; }
std::string entriesKey(const std::string& board) { return "board:{" + board + "}:entries"; }
std::string reachedKey(const std::string& board) { return "board:{" + board + "}:reached"; }
std::string playerKey(uint64_t id) { return "player:" + std::to_string(id); }
std::string checkKey(const std::string& id) { return "check:" + id; }

// Makes a player unless the id is taken: 1 made, 0 taken.
const std::string kRegister = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'name', ARGV[1], 'token', ARGV[2])
return 1
)lua";

// INCR starts a missing key at 1, and only that first call sets the expiry, so the window runs
// from the first request and later ones do not extend it. With the first request at second 0, one
// at second 59 still adds to the count and one at second 61 starts again at 1.
const std::string kCountRequest = R"lua(
local n = redis.call('INCR', KEYS[1])
if n == 1 then redis.call('EXPIRE', KEYS[1], ARGV[1]) end
return n
)lua";

// KEYS ranks, entries, reached; ARGV id, score, force, verified, name.
// Returns {changed, entry json, rank (0-based)}.
const std::string kWrite = R"lua(
local id, score, force, verified = ARGV[1], tonumber(ARGV[2]), ARGV[3] == '1', tonumber(ARGV[4])
local stored = redis.call('HGET', KEYS[2], id)
if stored then
  local old = cjson.decode(stored)
  if not force and score <= old.s then
    if score == old.s and verified == 1 and old.v == 0 then
      old.v = 1
      stored = cjson.encode(old)
      redis.call('HSET', KEYS[2], id, stored)
      return {1, stored, redis.call('ZRANK', KEYS[1], old.m)}
    end
    return {0, stored, redis.call('ZRANK', KEYS[1], old.m)}
  end
  redis.call('ZREM', KEYS[1], old.m)
end
local member = string.format('%016x', redis.call('INCR', KEYS[3])) .. ':' .. id
redis.call('ZADD', KEYS[1], -score, member)
stored = cjson.encode({m = member, s = score, v = verified, n = ARGV[5]})
redis.call('HSET', KEYS[2], id, stored)
return {1, stored, redis.call('ZRANK', KEYS[1], member)}
)lua";

// KEYS ranks, entries; ARGV first, last (0-based ranks). Returns {first, entry json ...}.
const std::string kRange = R"lua(
local out = {tonumber(ARGV[1])}
for _, m in ipairs(redis.call('ZRANGE', KEYS[1], ARGV[1], ARGV[2])) do
  out[#out + 1] = redis.call('HGET', KEYS[2], string.sub(m, 18))
end
return out
)lua";

// KEYS ranks, entries; ARGV id, span. Like kRange around the player's rank; nil without an entry.
const std::string kAround = R"lua(
local stored = redis.call('HGET', KEYS[2], ARGV[1])
if not stored then return nil end
local rank = redis.call('ZRANK', KEYS[1], cjson.decode(stored).m)
local first = math.max(0, rank - tonumber(ARGV[2]))
local out = {first}
for _, m in ipairs(redis.call('ZRANGE', KEYS[1], first, rank + tonumber(ARGV[2]))) do
  out[#out + 1] = redis.call('HGET', KEYS[2], string.sub(m, 18))
end
return out
)lua";

// The player's id is whatever follows the colon: "000000000000000a:123" gives 123. Without a colon
// or digits the result is 0.
uint64_t idOfMember(const std::string& member) {
  uint64_t id = 0;
  const size_t colon = member.find(':');
  if (colon != std::string::npos) std::from_chars(member.data() + colon + 1, member.data() + member.size(), id);
  return id;
}

// The stored JSON has no id field of its own, so the id comes from the member. Malformed JSON or a
// missing field throws.
Entry entryOf(const std::string& stored, int64_t zeroBasedRank) {
  const nlohmann::json j = nlohmann::json::parse(stored);
  Entry e;
  e.rank = zeroBasedRank + 1;
  e.player = idOfMember(j.at("m").get<std::string>());
  e.name = j.at("n").get<std::string>();
  e.score = j.at("s").get<int64_t>();
  e.verified = j.at("v").get<int>() != 0;
  return e;
}

// Element 0 is the zero-based rank of the first entry and the rest are entries in rank order. With
// first = 4, reply[1] gets 4 + 1 - 1 = 4 and is shown as rank 5. The nil that kAround returns for
// a player without an entry becomes an empty list.
std::vector<Entry> entriesOf(const Reply& reply) {
  std::vector<Entry> out;
  if (!reply.isArray() || reply.size() == 0) return out;
  const int64_t first = reply[0].integer();
  for (size_t i = 1; i < reply.size(); ++i)
    out.push_back(entryOf(reply[i].text(), first + static_cast<int64_t>(i) - 1));
  return out;
}

// 16 random bytes give 32 hex digits, and the extra char holds the terminator sodium_bin2hex
// writes. With 128 random bits, no check for a taken id is made.
std::string newCheckId() {
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

// from_chars leaves n alone when it fails, so empty or non-numeric text gives 0 instead of an
// exception.
int64_t toInteger(const std::string& text) {
  int64_t n = 0;
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

}  // namespace

// These words are also the stored form of the status, which check() compares against: change both
// together.
const char* checkStatusName(CheckStatus status) {
  switch (status) {
    case CheckStatus::Pending: return "pending";
    case CheckStatus::Verified: return "verified";
    case CheckStatus::Refused: return "refused";
  }
  return "?";
}

// Draws ids until the script reports one as free. The test and the write are one script, so two
// servers drawing the same id cannot both take it.
Player BoardStore::registerPlayer(const std::string& name, const std::string& hash) {
  auto redis = pool_.lease();
  for (;;) {
    const uint64_t id = newPlayerId();
    if (redis->script(kRegister, {playerKey(id)}, {name, hash}).integer() == 1) return {id, name, hash};
  }
}

// HMGET answers a nil per field for a missing key, so a nil name means there is no such player.
std::optional<Player> BoardStore::player(uint64_t id) {
  auto redis = pool_.lease();
  const Reply r = redis->command({"HMGET", playerKey(id), "name", "token"});
  if (r.size() != 2 || r[0].isNil()) return std::nullopt;
  return Player{id, r[0].text(), r[1].text()};
}

// The count includes this request. Nothing is refused here; the caller compares the count with its
// limit.
int64_t BoardStore::countRequest(const std::string& hash) {
  auto redis = pool_.lease();
  return redis->script(kCountRequest, {"rate:" + hash}, {std::to_string(kRateWindow)}).integer();
}

int64_t BoardStore::countRegistration(const std::string& address) {
  auto redis = pool_.lease();
  return redis->script(kCountRequest, {"joins:" + address}, {std::to_string(kRateWindow)}).integer();
}

// Scores are stored negated, so Redis's ascending order puts the best first: 900 is kept as -900,
// ahead of -850. Equal scores fall back to comparing members as text, and the zero-padded counter
// makes that the order of arrival. The counter and colon take 17 characters, which is why the
// range scripts cut the id out from character 18. A replaced entry loses its old member first, or
// the player would be ranked twice.
WriteOutcome BoardStore::write(const std::string& board, uint64_t player, const std::string& name, int64_t score,
                               bool force, bool verified) {
  auto redis = pool_.lease();
  const Reply r =
      redis->script(kWrite, {ranksKey(board), entriesKey(board), reachedKey(board)},
                    {std::to_string(player), std::to_string(score), force ? "1" : "0", verified ? "1" : "0", name});
  return {r[0].integer() == 1, entryOf(r[1].text(), r[2].integer())};
}

// ZRANGE includes both ends, so count 10 asks for ranks 0 to 9. The count must be at least 1: 0
// would give -1, which Redis reads as the last member, returning the whole board.
std::vector<Entry> BoardStore::top(const std::string& board, int count) {
  auto redis = pool_.lease();
  return entriesOf(redis->script(kRange, {ranksKey(board), entriesKey(board)}, {"0", std::to_string(count - 1)}));
}

// The window is cut off at either end of the board. At zero-based rank 3 with span 5, it runs from
// max(0, -2) = 0 to 8.
std::vector<Entry> BoardStore::around(const std::string& board, uint64_t player, int span) {
  auto redis = pool_.lease();
  return entriesOf(
      redis->script(kAround, {ranksKey(board), entriesKey(board)}, {std::to_string(player), std::to_string(span)}));
}

// The hash is written before the stream entry, so a worker that receives the id finds the check's
// data. If the XADD fails, the unqueued hash still expires.
std::string BoardStore::addCheck(const Check& c) {
  auto redis = pool_.lease();
  const std::string id = newCheckId();
  const std::string key = checkKey(id);
  redis->command({"HSET", key, "board", c.board, "player", std::to_string(c.player), "name", c.name, "score",
                  std::to_string(c.score), "force", c.force ? "1" : "0", "replay", c.replay, "status",
                  checkStatusName(CheckStatus::Pending), "attempts", "0"});
  redis->command({"EXPIRE", key, std::to_string(kCheckLifetime)});
  redis->command({"XADD", kCheckStream, "*", "check", id});
  return id;
}

std::optional<Check> BoardStore::check(const std::string& id, bool withReplay) {
  auto redis = pool_.lease();
  // Without the replay, "board" is asked for a second time as filler, so the reply has nine fields
  // either way and the replay's bytes are not transferred.
  const Reply r = redis->command({"HMGET", checkKey(id), "board", "player", "name", "score", "force", "status",
                                  "reason", "attempts", withReplay ? "replay" : "board"});
  if (r.size() != 9 || r[0].isNil()) return std::nullopt;
  Check c;
  c.id = id;
  c.board = r[0].text();
  c.player = static_cast<uint64_t>(toInteger(r[1].text()));
  c.name = r[2].text();
  c.score = toInteger(r[3].text());
  c.force = r[4].text() == "1";
  const std::string status = r[5].text();
  // Any status other than the two final ones reads as pending.
  c.status = status == "verified"  ? CheckStatus::Verified
             : status == "refused" ? CheckStatus::Refused
                                   : CheckStatus::Pending;
  c.reason = r[6].text();
  c.attempts = toInteger(r[7].text());
  if (withReplay) c.replay = r[8].text();
  return c;
}

// Returns the count after the increment, so the first attempt gives 1.
int64_t BoardStore::countAttempt(const std::string& id) {
  auto redis = pool_.lease();
  return redis->command({"HINCRBY", checkKey(id), "attempts", "1"}).integer();
}

void BoardStore::finishCheck(const std::string& id, CheckStatus status, const std::string& reason) {
  auto redis = pool_.lease();
  // The replay is no longer needed once the check is decided.
  redis->command({"HSET", checkKey(id), "status", checkStatusName(status), "reason", reason});
  // Removed only after the status is stored: in the other order, a stop in between would leave a
  // pending check with no replay to run. Neither command touches the key's expiry, so the result
  // stays readable for the rest of its day.
  redis->command({"HDEL", checkKey(id), "replay"});
}

}  // namespace tf::board
