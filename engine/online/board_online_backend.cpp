/*
 * Answers leaderboard requests by talking HTTP to a score server. submit hands a request to
 * worker_, which calls answer() for it, and collect brings back the finished answers and the log
 * lines gathered meanwhile. The player's account is looked up or registered on first need and
 * replaced at most once if the server no longer knows it. replays_ and lines_ are shared between
 * the two sides and are touched only under mutex_. Trouble with the server becomes an error in the
 * answer, and an outage is logged once when it starts and once when it ends.
 */
#include "engine/online/board_online_backend.h"

#include <httplib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/online/sqlite_online_backend.h"

namespace tf {

namespace {

using Json = nlohmann::json;

constexpr int kMaxRead = 100;  // the server's cap on a read from the top

// The server could not be reached or did not do what was asked: the answer's error.
struct ServerTrouble : std::runtime_error {
  explicit ServerTrouble(const std::string& what, int status = 0) : std::runtime_error(what), status(status) {}
  int status;  // the HTTP status of a refusal; 0 when there was no answer
};

// Board names are put into the request path as they are, so only characters that need no escaping
// there are let through; an empty name fails too.
bool boardName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

constexpr size_t kMaxAnswerBytes = 1 << 20;  // far beyond any answer of the server's

// One request and its answer's JSON body, when the server did what was asked. The body is read
// up to kMaxAnswerBytes: a server that sends more is refused rather than let fill the memory.
Json exchange(httplib::Client& http, const std::string& url, const char* method, const std::string& path,
              httplib::Headers headers = {}, std::string body = {}) {
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.headers = std::move(headers);
  if (!body.empty()) {
    req.body = std::move(body);
    req.set_header("Content-Type", "application/json");
  }
  std::string answer;
  bool tooLong = false;
  // The receiver gets the body piece by piece, and returning false breaks off the transfer. The
  // size is tested before the append, so `answer` never grows past the limit.
  req.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    if (answer.size() + length > kMaxAnswerBytes) return tooLong = true, false;
    answer.append(data, length);
    return true;
  };
  const httplib::Result r = http.send(req);
  // Tested before the result, because a transfer broken off by the receiver also comes back as a
  // failed one and would read as an unreachable server.
  if (tooLong)
    throw ServerTrouble("the score server " + url + " answered more than " + std::to_string(kMaxAnswerBytes) +
                        " bytes");
  if (!r)
    throw ServerTrouble("the score server " + url + " cannot be reached (" + httplib::to_string(r.error()) + " error)");
  // Parsing does not throw, so a refusal with a plain text or empty body still gets a message: its
  // status, such as "HTTP 503".
  Json parsed = Json::parse(answer, nullptr, false);
  if (r->status < 200 || r->status > 299) {
    const std::string why = parsed.is_object() && parsed.contains("error") && parsed["error"].is_string()
                                ? parsed["error"].get<std::string>()
                                : "HTTP " + std::to_string(r->status);
    throw ServerTrouble("the score server " + url + " refused: " + why, r->status);
  }
  if (!parsed.is_object()) throw ServerTrouble("the score server " + url + " answered something that is not JSON");
  return parsed;
}

}  // namespace

// Packs three bytes into 24 bits and writes them as four digits of 6 bits, with '=' for digits
// that have no byte behind them. "Ma" gives the digits 19, 22 and 4 and one '=', so "TWE=".
std::string BoardOnlineBackend::base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    // The cast to uint8_t matters where char is signed: a byte from 0x80 up would otherwise spread
    // its sign bit over the higher bits.
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (n > 1) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (n > 2) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += n > 1 ? kDigits[(v >> 6) & 63] : '=';
    out += n > 2 ? kDigits[v & 63] : '=';
  }
  return out;
}

BoardOnlineBackend::BoardOnlineBackend(BoardOnlineSettings settings)
    : settings_(std::move(settings)),
      accounts_(settings_.accountsPath),
      worker_([this](const OnlineRequest& r) { return answer(r); }, settings_.answerInNextFrame) {}

BoardOnlineBackend::~BoardOnlineBackend() = default;

void BoardOnlineBackend::submit(const OnlineRequest& request, int64_t) {
  // The replay is stored before the request is handed over, so it is already there when answer()
  // looks for the ticket. What is stored is a function; calling it and encoding its bytes is left
  // to answer().
  if (request.kind == OnlineRequestKind::WriteEntry && settings_.replayOfRun)
    if (auto replay = settings_.replayOfRun()) {
      std::lock_guard lock(mutex_);
      replays_.emplace_back(request.ticket, std::move(replay));
    }
  worker_.submit(request);
}

void BoardOnlineBackend::collect(int64_t, std::vector<OnlineAnswer>& out) {
  worker_.collect(out);
  std::vector<std::string> lines;
  {
    std::lock_guard lock(mutex_);
    // The lines are swapped out and logged after the lock is released, so a slow log does not hold
    // up answer(), and the log function is never called with the mutex held.
    lines.swap(lines_);
  }
  if (settings_.log)
    for (const std::string& line : lines) settings_.log(line);
}

// Tries memory, then the accounts file, then the server. Only the last needs the network, and it
// throws ServerTrouble when registration fails.
const BoardAccount& BoardOnlineBackend::account() {
  if (account_) return *account_;
  account_ = accounts_.find(settings_.url);
  if (account_) return *account_;
  return registerPlayer();
}

// Replaces account_ with a newly registered player, in memory and in the file. It uses http_, so
// it can run only after answer() has made the client.
const BoardAccount& BoardOnlineBackend::registerPlayer() {
  const std::string name = settings_.userName.empty() ? loginName() : settings_.userName;
  const Json body = exchange(*http_, settings_.url, "POST", "/v1/players", {}, Json{{"name", name}}.dump());
  if (!body.contains("id") || !body["id"].is_number_unsigned() || !body.contains("token") || !body["token"].is_string())
    throw ServerTrouble("the score server " + settings_.url + " answered a registration without an id and token");
  account_ = BoardAccount{body["id"].get<uint64_t>(), name, body["token"].get<std::string>()};
  // A failed save does not fail the request: the account in memory goes on serving this backend,
  // and the log line says it will not be found next time.
  if (std::string error = accounts_.save(settings_.url, *account_); !error.empty()) {
    std::lock_guard lock(mutex_);
    lines_.push_back("the score server account is kept for this run only: " + error);
  }
  return *account_;
}

// Tells whether a refusal means that the server has lost the player, so that registering again
// makes sense. It says yes once in the backend's life, which keeps a server that refuses every
// account from being sent one registration after another.
bool BoardOnlineBackend::accountLost(int status) {
  if (registeredAgain_ || (status != 401 && status != 404)) return false;
  if (status == 404) {  // an unknown board answers 404 too: is it the player that is unknown?
    try {
      exchange(*http_, settings_.url, "GET", "/v1/players/" + std::to_string(account_->id));
      return false;
    } catch (const ServerTrouble& t) {
      // Only a 404 for the player itself proves the loss. A timeout (status 0) or a server error
      // says nothing about the player, so the account is kept.
      if (t.status != 404) return false;
    }
  }
  registeredAgain_ = true;
  return true;
}

OnlineAnswer BoardOnlineBackend::answer(const OnlineRequest& r) {
  if (!http_) {
    http_ = std::make_unique<httplib::Client>(settings_.url);
    http_->set_connection_timeout(settings_.timeoutSeconds, 0);
    http_->set_read_timeout(settings_.timeoutSeconds, 0);
    http_->set_write_timeout(settings_.timeoutSeconds, 0);
    http_->enable_server_certificate_verification(true);
    http_->set_tcp_nodelay(true);
  }
  std::function<std::string()> replay;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(replays_.begin(), replays_.end(), [&](const auto& p) { return p.first == r.ticket; });
    if (it != replays_.end()) {
      // The replay is taken out whether or not the request succeeds later, so none is left behind
      // for a ticket already handled. It is called further down, outside the lock.
      replay = std::move(it->second);
      replays_.erase(it);
    }
  }
  OnlineAnswer a;
  try {
    switch (r.kind) {
      case OnlineRequestKind::Initialize: return a;  // nothing to start: requests find the server as they go
      case OnlineRequestKind::LoggedInUser: {
        const BoardAccount& me = account();
        a.user = {me.id, me.name};
        return a;  // a saved account answers without the server: the outage goes on unseen
      }
      case OnlineRequestKind::ReadEntries: {
        // This is not a ServerTrouble, so the catch below lets it through: a bad board name does
        // not count as an outage.
        if (!boardName(r.leaderboard)) throw std::runtime_error("\"" + r.leaderboard + "\" is not a board name");
        if (r.maxEntries <= 0) return a;
        // A request for 250 entries asks for 100 and gets no more than one read can give; there is
        // no second read for the rest.
        const std::string path =
            "/v1/boards/" + r.leaderboard + "/top?count=" + std::to_string(std::min(r.maxEntries, kMaxRead));
        const Json body = exchange(*http_, settings_.url, "GET", path);
        for (const Json& e : body.value("entries", Json::array())) {
          LeaderboardEntry entry;
          entry.rank = e.value("rank", 0);
          entry.score = e.value("score", int64_t{0});
          if (e.contains("name") && e["name"].is_string()) entry.userName = e["name"].get<std::string>();
          a.entries.push_back(std::move(entry));
        }
        break;
      }
      case OnlineRequestKind::WriteEntry: {
        if (!boardName(r.leaderboard)) throw std::runtime_error("\"" + r.leaderboard + "\" is not a board name");
        // Made once, ahead of the lambda, because post may run twice and both tries send the same
        // replay.
        const std::string replayText = replay ? base64(replay()) : std::string();
        auto post = [&](const BoardAccount& me) {
          Json body = {{"player", me.id}, {"score", r.score}, {"force", r.forceUpdate}};
          if (!replayText.empty()) body["replay"] = replayText;
          exchange(*http_, settings_.url, "POST", "/v1/boards/" + r.leaderboard + "/scores",
                   {{"Authorization", "Bearer " + me.token}}, body.dump());
        };
        try {
          post(account());
        } catch (const ServerTrouble& t) {
          if (!accountLost(t.status)) throw;
          // Copied now, since registerPlayer overwrites account_ and the log line needs the old
          // id.
          const uint64_t lost = account_->id;
          const BoardAccount& again = registerPlayer();
          {
            std::lock_guard lock(mutex_);
            lines_.push_back("the score server " + settings_.url + " no longer knows player " + std::to_string(lost) +
                             "; registered again as player " + std::to_string(again.id));
          }
          // The second try stands outside the inner try block, so its failure goes to the outer
          // catch and is not tried again.
          post(again);
        }
        break;
      }
    }
    // Reached only when the server did what was asked; the early returns above skip it. After
    // three failures and a success the log holds two lines, one from the first failure and one
    // from here.
    if (outage_) {
      outage_ = false;
      std::lock_guard lock(mutex_);
      lines_.push_back("the score server " + settings_.url + " answers again");
    }
  } catch (const ServerTrouble& t) {
    a.error = t.what();
    if (!outage_) {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::string(t.what()) + "; playing on without it");
    }
    outage_ = true;
    a.reported = true;
  }
  return a;
}

}  // namespace tf
