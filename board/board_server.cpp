/*
 * Serves the board's HTTP API: players register and send scores, and anyone can read standings,
 * players and the state of replay checks. The constructor chooses TLS or plain HTTP and sets up
 * the routes; bind must then succeed before run, which serves until stop is called. Handlers run
 * on the pool's threads and share settings_, which they only read, and store_, which holds what
 * outlasts a request. They end early by throwing, and one wrapper turns what they throw into a
 * JSON error.
 */
#include "board/board_server.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "board/board_log.h"
#include "board/board_requests.h"
#include "board/board_rules.h"
#include "board/tokens.h"

namespace tf::board {

namespace {

using Json = nlohmann::json;

constexpr size_t kTokenLength = 43;  // 32 bytes in URL-safe base64 without padding

// Without the replace handler, dump() would throw on such text; in the error branches of routes()
// that exception would escape the very wrapper that answers for failures.
void reply(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  // A name from the path may not be UTF-8: it is shown with U+FFFD in place of what is not.
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// The path as the log shows it: printable ASCII, the rest as '?'.
std::string printable(const std::string& text) {
  // A decoded path can hold line breaks; as '?' they cannot start a log line of their own. Bytes
  // from 0x80 up are caught whether char is signed (negative, so below 0x20) or unsigned (above
  // 0x7E).
  std::string out = text.substr(0, 200);
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out;
}

Json entryJson(const Entry& e) {
  return {{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}, {"verified", e.verified}};
}

Json entriesJson(const std::string& board, const std::vector<Entry>& entries) {
  Json list = Json::array();
  for (const Entry& e : entries) list.push_back(entryJson(e));
  return {{"board", board}, {"entries", std::move(list)}};
}

template <class T>
bool parseWhole(const std::string& text, T& out) {
  // from_chars takes no leading space or plus sign and reports overflow through ec. The end test
  // refuses leftovers: "12x" parses as 12 but stops before the x.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

uint64_t playerIdIn(const std::string& text) {
  uint64_t id = 0;
  // The upper limit is the one "player" has in a score write, so an id also fits a signed 64-bit
  // integer.
  if (!parseWhole(text, id) || id == 0 || id > static_cast<uint64_t>(INT64_MAX))
    throw Refusal{400, "\"" + text + "\" is not a player id"};
  return id;
}

// A query parameter as a whole number; `fallback` when it is not given.
int queryNumber(const httplib::Request& req, const char* name, int fallback, int low, int high, bool capHigh) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  // With capHigh a number over the limit is lowered to it: count=500 reads as 100. Without it the
  // number is refused, as span=80 is with a limit of 50. Numbers under low, or too large for an
  // int, are refused either way.
  int n = 0;
  if (!parseWhole(text, n) || n < low || (!capHigh && n > high))
    throw Refusal{400, std::string(name) + " must be a whole number from " + std::to_string(low) +
                           (capHigh ? " up" : " to " + std::to_string(high))};
  return std::min(n, high);
}

std::string bearerToken(const httplib::Request& req) {
  const std::string header = req.get_header_value("Authorization");
  if (header.empty()) throw Refusal{401, "a write needs the player's token (Authorization: Bearer TOKEN)"};
  constexpr std::string_view kScheme = "Bearer ";
  // A header without this exact prefix gives an empty token, which the length test then refuses as
  // malformed.
  const std::string token = header.rfind(kScheme, 0) == 0 ? header.substr(kScheme.size()) : std::string();
  const bool wellFormed =
      token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      });
  if (!wellFormed) throw Refusal{401, "the token is malformed"};
  return token;
}

}  // namespace

BoardServer::BoardServer(ServerSettings settings, RedisPool& redis) : settings_(std::move(settings)), store_(redis) {
  // Either file alone is enough to ask for TLS, so a setup with one of them missing stops with the
  // exception below rather than serving plain HTTP.
  if (!settings_.certFile.empty() || !settings_.keyFile.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(settings_.certFile.c_str(), settings_.keyFile.c_str());
    if (!tls->is_valid())
      throw std::runtime_error("the TLS certificate " + settings_.certFile + " or key " + settings_.keyFile +
                               " could not be used");
    http_ = std::move(tls);
  } else {
    http_ = std::make_unique<httplib::Server>();
  }
  const int threads = std::max(1, settings_.threads);
  // The server calls this when it starts listening and owns the pool it gets. The count is
  // captured by value because the constructor has returned by then. A kept-alive connection holds
  // its thread while it is open, so the count also limits how many clients are served at once.
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http_->set_payload_max_length(settings_.maxBodyBytes);
  http_->set_tcp_nodelay(true);           // small answers go out at once, not after the client's delayed ack
  http_->set_keep_alive_max_count(1000);  // requests on one connection before the server closes it
  http_->set_read_timeout(10, 0);         // s: a client that stalls mid-request gives up its thread
  http_->set_write_timeout(10, 0);
  routes();
}

BoardServer::~BoardServer() = default;

bool BoardServer::bind(std::string& error) {
  // Port 0 lets the system choose a free port, and port_ then holds the real one; -1 marks a
  // failure on either path.
  port_ = settings_.port == 0 ? http_->bind_to_any_port(settings_.host)
                              : (http_->bind_to_port(settings_.host, settings_.port) ? settings_.port : -1);
  if (port_ <= 0) return error = "cannot listen on " + settings_.host + ":" + std::to_string(settings_.port), false;
  return true;
}

// Blocks the calling thread until the server stops, so stop() has to come from another one.
void BoardServer::run() { http_->listen_after_bind(); }
void BoardServer::stop() { http_->stop(); }

void BoardServer::routes() {
  // Every handler runs inside this: a refusal or a failure becomes its JSON error.
  auto guarded = [](auto handler) {
    // The handler is copied into the wrapper, and with it a copy of knownBoard where it is used,
    // so nothing refers to locals of routes() once it returns.
    return [handler](const httplib::Request& req, httplib::Response& res) {
      try {
        // Refusal does not derive from std::exception, so without its own branch it would slip
        // past the last one. Refusals are answered but not logged; for the other two the log gets
        // the detail and the client a general message.
        handler(req, res);
      } catch (const Refusal& r) {
        reply(res, r.status, {{"error", r.message}});
      } catch (const RedisUnavailable& e) {
        logLine(std::string("redis: ") + e.what());
        reply(res, 503, {{"error", "the board's database is not reachable; try again later"}});
      } catch (const std::exception& e) {
        logLine(std::string("error: ") + req.method + " " + printable(req.path) + ": " + e.what());
        reply(res, 500, {{"error", "the board failed to answer"}});
      }
    };
  };
  // Returns the string in settings_.boards, not the argument: handlers pass a temporary made from
  // the path match and keep the reference after it is gone.
  auto knownBoard = [this](const std::string& name) -> const std::string& {
    const auto it = std::find(settings_.boards.begin(), settings_.boards.end(), name);
    if (it == settings_.boards.end())
      throw Refusal{404, "unknown board \"" + name.substr(0, kMaxBoardNameLength) + "\""};
    return *it;
  };

  http_->Post("/v1/players", guarded([this](const httplib::Request& req, httplib::Response& res) {
                // Counted before the body is read, so attempts with a bad name use up the
                // allowance too.
                if (store_.countRegistration(req.remote_addr) > settings_.registrationsPerMinute)
                  throw Refusal{429, "too many new players from this address; try again in a minute"};
                const Registration r = readRegistration(req.body);
                // This answer is the only one that carries the token. The store is given its hash,
                // so a lost token cannot be read back from there.
                const std::string token = newToken();
                const Player p = store_.registerPlayer(r.name, tokenHash(token));
                reply(res, 201, {{"id", p.id}, {"name", p.name}, {"token", token}});
              }));

  http_->Get(R"(/v1/players/([^/]+))", guarded([this](const httplib::Request& req, httplib::Response& res) {
               const uint64_t id = playerIdIn(req.matches[1]);
               const auto p = store_.player(id);
               if (!p) throw Refusal{404, "no player " + std::to_string(id)};
               reply(res, 200, {{"id", p->id}, {"name", p->name}});
             }));

  http_->Post(R"(/v1/boards/([^/]+)/scores)",
              guarded([this, knownBoard](const httplib::Request& req, httplib::Response& res) {
                // The board and the token's form are checked first because neither needs Redis.
                const std::string& board = knownBoard(req.matches[1]);
                const std::string token = bearerToken(req);
                const std::string hash = tokenHash(token);
                // The count is kept per token hash and comes before the body and the player are
                // looked at, so a write refused later still counts.
                if (store_.countRequest(hash) > settings_.requestsPerMinute)
                  throw Refusal{429, "too many requests with this token; try again in a minute"};
                ScoreWrite write = readScoreWrite(req.body);
                const uint64_t id = write.player;
                const auto player = store_.player(id);
                if (!player) throw Refusal{404, "no player " + std::to_string(id)};
                if (!sameHash(player->tokenHash, hash))
                  throw Refusal{403, "the token is not player " + std::to_string(id) + "'s"};

                // With a replay the score is not written here: the check is queued and the client
                // gets 202 with an id to ask for under /v1/checks. Without one the score goes to
                // the store at once.
                if (!write.replay.empty()) {
                  Check c;
                  c.board = board;
                  c.player = id;
                  c.name = player->name;
                  c.score = write.score;
                  c.force = write.force;
                  c.replay = std::move(write.replay);
                  const std::string check = store_.addCheck(c);
                  reply(res, 202, {{"check", check}, {"status", checkStatusName(CheckStatus::Pending)}});
                  return;
                }
                const WriteOutcome out = store_.write(board, id, player->name, write.score, write.force, false);
                reply(res, 200, {{"changed", out.changed}, {"entry", entryJson(out.entry)}});
              }));

  http_->Get(R"(/v1/boards/([^/]+)/top)",
             guarded([this, knownBoard](const httplib::Request& req, httplib::Response& res) {
               const std::string& board = knownBoard(req.matches[1]);
               const int count = queryNumber(req, "count", 10, 1, kMaxReadCount, true);
               reply(res, 200, entriesJson(board, store_.top(board, count)));
             }));

  http_->Get(R"(/v1/boards/([^/]+)/around/([^/]+))",
             guarded([this, knownBoard](const httplib::Request& req, httplib::Response& res) {
               const std::string& board = knownBoard(req.matches[1]);
               const uint64_t id = playerIdIn(req.matches[2]);
               const int span = queryNumber(req, "span", 5, 0, kMaxSpan, false);
               const std::vector<Entry> entries = store_.around(board, id, span);
               // No entries means that the player is not on this board, since a player who is
               // there would be part of the result.
               if (entries.empty()) throw Refusal{404, "player " + std::to_string(id) + " has no entry on " + board};
               reply(res, 200, entriesJson(board, entries));
             }));

  // An id that is not 32 lowercase hex digits matches no route and gets "no such path" instead of
  // "no check".
  http_->Get(R"(/v1/checks/([0-9a-f]{32}))", guarded([this](const httplib::Request& req, httplib::Response& res) {
               const auto c = store_.check(req.matches[1]);
               if (!c) throw Refusal{404, "no check " + std::string(req.matches[1])};
               Json out = {{"check", c->id},
                           {"status", checkStatusName(c->status)},
                           {"board", c->board},
                           {"player", c->player},
                           {"score", c->score}};
               if (!c->reason.empty()) out["reason"] = c->reason;
               reply(res, 200, out);
             }));

  http_->Get("/v1/health", guarded([this](const httplib::Request&, httplib::Response& res) {
               // The answer below is sent only if this returns; a RedisUnavailable thrown here
               // becomes a 503 in the wrapper.
               store_.pool().lease()->command({"PING"});
               reply(res, 200, {{"ok", true}});
             }));

  // Refusals that cpp-httplib makes itself (no such path, a body over the limit) get a JSON body too.
  const size_t limit = settings_.maxBodyBytes;
  http_->set_error_handler([limit](const httplib::Request&, httplib::Response& res) {
    // The library calls this for error answers from the handlers as well. Those already have a
    // body, and without this test their specific reason would be replaced by a general one.
    if (!res.body.empty()) return;
    const std::string message = res.status == 404   ? "no such path"
                                : res.status == 413 ? "the body is over " + std::to_string(limit) + " bytes"
                                : res.status == 400
                                    ? "the request is malformed"
                                    : "the request was refused (HTTP " + std::to_string(res.status) + ")";
    reply(res, res.status, {{"error", message}});
  });
}

}  // namespace tf::board
