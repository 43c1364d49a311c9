#include "engine/online/sqlite_online_backend.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>

namespace tf {

namespace {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// One prepared statement; values only ever enter through bound parameters.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Makes the statement ready for a new run; call before binding.
  Statement& start() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
  }
  Statement& bind(int index, int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& bind(int index, const std::string& value) {
    check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
  }
  // True while there is a row to read.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DatabaseError(sqlite3_errmsg(db_));
  }
  void run() {
    while (step()) {}
  }
  // Ends a run before its last row: until then the statement holds its read transaction open,
  // and another game's writes to the database wait on it.
  void finish() { sqlite3_reset(stmt_); }
  int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::optional<std::string> text(int column) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!t) return std::nullopt;
    return std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  void check(int rc) const {
    if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

uint64_t randomUserId() {
  std::random_device device;
  uint64_t id = 0;
  while (id == 0) id = (static_cast<uint64_t>(device()) << 32) | device();
  return id;
}

// The leaderboards' tables, made where they are missing.
void applySchema(sqlite3* db) {
  // Readers and the writer do not block each other; a second game on the folder reads and
  // posts alongside this one. The mode is kept in the file.
  Statement(db, "PRAGMA journal_mode = WAL").run();
  Statement(db,
            "CREATE TABLE IF NOT EXISTS users ("
            " id INTEGER PRIMARY KEY,"
            " name TEXT NOT NULL UNIQUE)")
      .run();
  // `reached` counts writes, so that of two equal scores the one reached first ranks higher.
  Statement(db,
            "CREATE TABLE IF NOT EXISTS entries ("
            " leaderboard TEXT NOT NULL,"
            " user_id INTEGER NOT NULL,"
            " score INTEGER NOT NULL,"
            " reached INTEGER NOT NULL,"
            " PRIMARY KEY (leaderboard, user_id))")
      .run();
  Statement(db, "CREATE INDEX IF NOT EXISTS entries_by_rank ON entries (leaderboard, score DESC, reached)").run();
}

bool flush(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  close(fd);
  return flushed;
}

// Makes the database at `path` where there is none: whole, under a name of its own, flushed once,
// then linked into its place, so that a game stopped half way (or a power cut) never leaves a
// half-made database there, and another game that made it first keeps its own. Made in place,
// SQLite's journal would flush the new file five times before the first answer. Where this does
// not work out (a folder without links, say) nothing is left behind and the caller makes the
// database in place as before.
void makeWholeDatabase(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec) || ec) return;
  // Made with the permissions SQLite gives a database it makes.
  const std::string made = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(randomUserId());
  const int fd = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  close(fd);
  bool whole = false;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(made.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    try {
      Statement(raw, "PRAGMA synchronous = OFF").run();  // the one flush is ours, below
      applySchema(raw);
      whole = true;
    } catch (const DatabaseError&) {}
  }
  whole = sqlite3_close(raw) == SQLITE_OK && whole && flush(made, O_RDONLY);
  if (whole && link(made.c_str(), path.c_str()) == 0)
    flush(std::filesystem::path(path).parent_path().string(), O_RDONLY | O_DIRECTORY);
  unlink(made.c_str());
}

}  // namespace

// SQLite keeps ids as signed 64-bit integers: user ids are stored with the same bits.
class SqliteOnlineBackend::Database {
 public:
  Database(const std::string& path, const std::string& userName) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    makeWholeDatabase(path);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    connection_.reset(raw);
    if (rc != SQLITE_OK) throw DatabaseError(path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(raw, 2000);  // ms: another copy of the game may be writing
    // In WAL mode a commit reaches the disk at the next checkpoint rather than with a flush of its
    // own: the database stays whole whatever happens, a crash of the game loses nothing, a power
    // cut at most the latest posts (the profile, flushed on every save, keeps the best score),
    // and no frame of a headless run waits on the disk.
    applySchema(raw);
    Statement(raw, "PRAGMA synchronous = NORMAL").run();

    findUser_.emplace(raw, "SELECT id FROM users WHERE name = ?1");
    addUser_.emplace(raw, "INSERT OR IGNORE INTO users (id, name) VALUES (?1, ?2)");
    readEntries_.emplace(raw,
                         "SELECT e.score, u.name FROM entries AS e LEFT JOIN users AS u ON u.id = e.user_id"
                         " WHERE e.leaderboard = ?1 ORDER BY e.score DESC, e.reached ASC LIMIT ?2");
    writeEntry_.emplace(raw,
                        "INSERT INTO entries (leaderboard, user_id, score, reached)"
                        " VALUES (?1, ?2, ?3, (SELECT IFNULL(MAX(reached), 0) + 1 FROM entries))"
                        " ON CONFLICT (leaderboard, user_id) DO UPDATE"
                        " SET score = excluded.score, reached = excluded.reached"
                        " WHERE ?4 OR excluded.score > entries.score");
    user_ = {userIdOf(userName), userName};
  }

  OnlineAnswer answer(const OnlineRequest& request) {
    OnlineAnswer a;
    a.ticket = request.ticket;
    switch (request.kind) {
      case OnlineRequestKind::Initialize: break;
      case OnlineRequestKind::LoggedInUser: a.user = user_; break;
      case OnlineRequestKind::ReadEntries: {
        Statement& read = readEntries_->start();
        read.bind(1, request.leaderboard).bind(2, std::max<int64_t>(0, request.maxEntries));  // LIMIT -1 is no limit
        while (read.step())
          a.entries.push_back({static_cast<int>(a.entries.size()) + 1, read.integer(0), read.text(1)});
        break;
      }
      case OnlineRequestKind::WriteEntry:
        writeEntry_->start()
            .bind(1, request.leaderboard)
            .bind(2, static_cast<int64_t>(user_.id))
            .bind(3, request.score)
            .bind(4, int64_t{request.forceUpdate})
            .run();
        break;
    }
    return a;
  }

 private:
  uint64_t userIdOf(const std::string& name) {
    for (;;) {
      Statement& find = findUser_->start();
      find.bind(1, name);
      if (find.step()) {
        const auto id = static_cast<uint64_t>(find.integer(0));
        find.finish();
        return id;
      }
      // A new name gets a random id. Should the id be taken already, the insert is ignored and the
      // next round draws another.
      addUser_->start().bind(1, static_cast<int64_t>(randomUserId())).bind(2, name).run();
    }
  }

  std::unique_ptr<sqlite3, CloseConnection> connection_;  // first: the statements go before it
  std::optional<Statement> findUser_, addUser_, readEntries_, writeEntry_;
  OnlineUser user_;
};

std::string SqliteOnlineBackend::databasePathIn(const std::string& dataDir) { return dataDir + "/Online.sqlite"; }

std::string loginName() {
  char buffer[256];
  if (getlogin_r(buffer, sizeof buffer) == 0 && buffer[0]) return buffer;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && pw->pw_name[0]) return pw->pw_name;
  return "player";
}

namespace {
SqliteOnlineSettings withUserName(SqliteOnlineSettings s) {
  if (s.userName.empty()) s.userName = loginName();
  return s;
}
}  // namespace

SqliteOnlineBackend::SqliteOnlineBackend(SqliteOnlineSettings settings)
    : settings_(withUserName(std::move(settings))),
      worker_([this](const OnlineRequest& r) { return answer(r); }, settings_.answerInNextFrame) {}

SqliteOnlineBackend::~SqliteOnlineBackend() = default;

void SqliteOnlineBackend::submit(const OnlineRequest& request, int64_t) { worker_.submit(request); }

void SqliteOnlineBackend::collect(int64_t, std::vector<OnlineAnswer>& out) { worker_.collect(out); }

OnlineAnswer SqliteOnlineBackend::answer(const OnlineRequest& request) {
  if (!database_ && request.kind == OnlineRequestKind::Initialize) {
    try {
      database_ = std::make_unique<Database>(settings_.databasePath, settings_.userName);
    } catch (const std::exception& e) {
      openError_ = e.what();
    }
  }
  if (!database_) {
    OnlineAnswer a;
    a.error = "the online database could not be opened: " + openError_;
    return a;
  }
  return database_->answer(request);
}

}  // namespace tf
