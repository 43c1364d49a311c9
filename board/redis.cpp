/*
 * Talks to Redis over hiredis and turns its C replies, error codes and handles into owned objects
 * and exceptions. A caller leases a connection from the pool, and command() and script() both go
 * through send(), which marks the connection broken when no reply comes. The end of the lease
 * hands the connection to giveBack(), which keeps it for the next lease unless it is broken. An
 * error reply leaves the connection usable, so only a lost one is dropped.
 */
#include "board/redis.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>

namespace tf::board {

namespace {
constexpr timeval kConnectTimeout{2, 0};  // s
constexpr timeval kCommandTimeout{5, 0};  // s: a Redis that stops answering is treated as gone
}  // namespace

bool parseRedisAddress(std::string_view text, RedisAddress& out) {
  const size_t colon = text.rfind(':');
  RedisAddress a;
  // Without a colon substr() takes the whole text and the default port stands. "cache:6380" gives
  // both parts, while "cache:" fails because the port has no digits.
  a.host = std::string(text.substr(0, colon));
  if (colon != std::string_view::npos) {
    const std::string_view port = text.substr(colon + 1);
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), a.port);
    if (ec != std::errc() || end != port.data() + port.size() || a.port < 1 || a.port > 65535) return false;
  }
  if (a.host.empty()) return false;
  // `out` is written only on success, so a refused text leaves the caller's address as it was.
  out = a;
  return true;
}

Reply::~Reply() {
  // A moved-from Reply holds null and an element view is not owned, so the tree is freed once, by
  // the Reply that holds its root.
  if (owned_ && reply_) freeReplyObject(reply_);
}
bool Reply::isNil() const { return !reply_ || reply_->type == REDIS_REPLY_NIL; }
bool Reply::isArray() const { return reply_ && reply_->type == REDIS_REPLY_ARRAY; }
int64_t Reply::integer() const {
  if (reply_ && reply_->type == REDIS_REPLY_INTEGER) return reply_->integer;
  throw RedisError("expected an integer reply");
}
std::string Reply::text() const {
  if (isNil()) return {};
  if (reply_->type == REDIS_REPLY_STRING || reply_->type == REDIS_REPLY_STATUS) return {reply_->str, reply_->len};
  if (reply_->type == REDIS_REPLY_INTEGER) return std::to_string(reply_->integer);
  throw RedisError("expected a text reply");
}
size_t Reply::size() const { return isArray() ? reply_->elements : 0; }
Reply Reply::operator[](size_t i) const {
  if (i >= size()) throw RedisError("reply has no element " + std::to_string(i));
  // The element belongs to this Reply's tree, so the view must not outlive the Reply it came from.
  return Reply(reply_->element[i], false);
}

RedisConnection::RedisConnection(const RedisAddress& address) {
  context_ = redisConnectWithTimeout(address.host.c_str(), address.port, kConnectTimeout);
  if (!context_ || context_->err) {
    // errstr lies inside the context, so it is copied before redisFree().
    const std::string why = context_ ? context_->errstr : "out of memory";
    if (context_) redisFree(context_);
    // The destructor does not run when a constructor throws, so the context has to be freed here.
    context_ = nullptr;
    throw RedisUnavailable("Redis at " + address.host + ":" + std::to_string(address.port) + ": " + why);
  }
  redisSetTimeout(context_, kCommandTimeout);
}

RedisConnection::~RedisConnection() {
  if (context_) redisFree(context_);
}

redisReply* RedisConnection::send(const std::vector<std::string_view>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  argv.reserve(args.size());
  lengths.reserve(args.size());
  for (std::string_view a : args) {
    // A string_view need not end in a zero byte; the separate lengths mark where each argument
    // stops and let it hold any bytes.
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  auto* reply =
      static_cast<redisReply*>(redisCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
  if (!reply) {
    broken_ = true;
    throw RedisUnavailable(std::string("Redis connection lost: ") + context_->errstr);
  }
  return reply;
}

Reply RedisConnection::command(const std::vector<std::string_view>& args) {
  redisReply* raw = send(args);
  if (raw->type == REDIS_REPLY_ERROR) {
    // The text is copied out before the reply that holds it is freed.
    std::string why(raw->str, raw->len);
    freeReplyObject(raw);
    throw RedisError(why);
  }
  return Reply(raw);
}

Reply RedisConnection::script(const std::string& source, const std::vector<std::string_view>& keys,
                              const std::vector<std::string_view>& args) {
  // Digests are kept per connection and looked up by the full source text, so each new connection
  // loads a script once itself.
  auto known = std::find_if(digests_.begin(), digests_.end(), [&](const auto& d) { return d.first == source; });
  if (known == digests_.end()) {
    digests_.emplace_back(source, command({"SCRIPT", "LOAD", source}).text());
    known = digests_.end() - 1;
  }
  const std::string keyCount = std::to_string(keys.size());
  // The layout is EVALSHA, digest, key count, keys, arguments: two keys and one argument give "2
  // k1 k2 a1" after the digest. The views point into known->second and keyCount, which must stay
  // in place during the call.
  std::vector<std::string_view> call{"EVALSHA", known->second, keyCount};
  call.insert(call.end(), keys.begin(), keys.end());
  call.insert(call.end(), args.begin(), args.end());
  try {
    return command(call);
  } catch (const RedisError& e) {
    // NOSCRIPT means that nothing ran, so a second call cannot apply the script twice. Other
    // errors, the script's own included, go to the caller.
    if (std::string_view(e.what()).substr(0, 8) != "NOSCRIPT") throw;
  }
  // Redis restarted or its scripts were flushed: load the script again and retry once.
  known->second = command({"SCRIPT", "LOAD", source}).text();
  // The old view pointed into the string just replaced.
  call[1] = known->second;
  return command(call);
}

RedisPool::Lease RedisPool::lease() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      std::unique_ptr<RedisConnection> c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
  }
  // Connecting can take up to kConnectTimeout, so it happens outside the lock and other threads
  // can lease and give back meanwhile.
  return Lease(*this, std::make_unique<RedisConnection>(address_));
}

void RedisPool::giveBack(std::unique_ptr<RedisConnection> connection) {
  if (!connection || connection->broken()) return;
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
}

}  // namespace tf::board
