#pragma once
// A connection to Redis (hiredis) and a pool of them for the server's request threads.
//
// Values pass as separate arguments (redisCommandArgv), never spliced into a command text, so
// nothing a player sends can change what a command does. A connection that fails is dropped and
// the next lease opens a new one; Redis being away surfaces as RedisUnavailable.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace tf::board {

// Redis cannot be reached, or a connection broke mid-command.
class RedisUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Redis answered a command with an error reply (a script's own error among them).
class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
};
// "HOST:PORT" or "HOST" (port 6379); false for anything else.
bool parseRedisAddress(std::string_view text, RedisAddress& out);

// One reply, owned. Arrays hold their elements in place.
class Reply {
 public:
  explicit Reply(redisReply* reply, bool owned = true) : reply_(reply), owned_(owned) {}
  Reply(Reply&& other) noexcept : reply_(other.reply_), owned_(other.owned_) { other.reply_ = nullptr; }
  Reply& operator=(Reply&&) = delete;
  Reply(const Reply&) = delete;
  ~Reply();

  bool isNil() const;
  bool isArray() const;
  int64_t integer() const;           // an integer reply
  std::string text() const;          // a string or status reply; "" for nil
  size_t size() const;               // elements of an array reply
  Reply operator[](size_t i) const;  // a borrowed view of element i

 private:
  redisReply* reply_;
  bool owned_;
};

class RedisConnection {
 public:
  explicit RedisConnection(const RedisAddress& address);  // throws RedisUnavailable
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // Throws RedisUnavailable when the connection broke (it is then unusable) and RedisError for
  // an error reply.
  Reply command(const std::vector<std::string_view>& args);
  // Runs a Lua script by its digest, loading it into Redis first when Redis does not know it
  // (a fresh or restarted Redis).
  Reply script(const std::string& source, const std::vector<std::string_view>& keys,
               const std::vector<std::string_view>& args);
  bool broken() const { return broken_; }

 private:
  redisReply* send(const std::vector<std::string_view>& args);
  redisContext* context_ = nullptr;
  bool broken_ = false;
  std::vector<std::pair<std::string, std::string>> digests_;  // script source -> its SHA1 in Redis
};

// Connections shared by the request threads; each lease holds one connection alone.
class RedisPool {
 public:
  explicit RedisPool(RedisAddress address) : address_(std::move(address)) {}

  class Lease {
   public:
    Lease(RedisPool& pool, std::unique_ptr<RedisConnection> c) : pool_(pool), connection_(std::move(c)) {}
    ~Lease() { pool_.giveBack(std::move(connection_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    RedisConnection* operator->() { return connection_.get(); }
    RedisConnection& operator*() { return *connection_; }

   private:
    RedisPool& pool_;
    std::unique_ptr<RedisConnection> connection_;
  };

  Lease lease();  // throws RedisUnavailable when no connection can be opened
  const RedisAddress& address() const { return address_; }

 private:
  void giveBack(std::unique_ptr<RedisConnection> connection);

  RedisAddress address_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<RedisConnection>> idle_;
};

}  // namespace tf::board
