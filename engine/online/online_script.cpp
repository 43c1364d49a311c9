/*
 * Reads a JSON script, checks it strictly and builds the ScriptedOnlineBackend that plays it. The
 * file overload parses the text and hands it to the JSON overload, where a ScriptReader descends
 * from the whole script to each read and each entry. Every step receives the path of its value and
 * extends it for its children, so the first misfit throws an error that names the exact place.
 * Nothing is built from a script that fails partway.
 */
#include "engine/online/online_script.h"

#include <fstream>
#include <sstream>

#include "engine/core/data_error.h"

namespace tf {

namespace {

class ScriptReader {
 public:
  explicit ScriptReader(std::string_view source) : source_(source) {}

  // Joins source, path and reason, as in "demo.json: /reads/1/entries/0/score: expected a 64-bit
  // integer"; an empty path stands for the root and prints as "/".
  [[noreturn]] void fail(const std::string& place, const std::string& what) const {
    throw OnlineScriptError(source_ + ": " + (place.empty() ? "/" : place) + ": " + what);
  }

  // Refusing unknown keys turns a misspelt optional key into an error instead of a silent default.
  // It also proves that the value is an object, which the key lookups of the callers rely on.
  void onlyKeys(const Json& object, const std::string& place, std::initializer_list<const char*> keys) const {
    if (!object.is_object()) fail(place, "expected an object");
    for (auto& [key, value] : object.items()) {
      bool known = false;
      for (const char* k : keys) known = known || key == k;
      if (!known) fail(place + "/" + key, "unknown key");
    }
  }

  int frames(const Json& object, const char* key, const std::string& place) const {
    if (!object.contains(key)) return 0;
    const Json& v = object[key];
    int n = 0;
    if (!readJsonInt(v, n) || n < 0) fail(place + "/" + key, "expected a number of frames (0 or more)");
    return n;
  }

  std::string text(const Json& v, const std::string& place) const {
    if (!v.is_string()) fail(place, "expected a string");
    return v.get<std::string>();
  }

  OnlineUser user(const Json& v, const std::string& place) const {
    onlyKeys(v, place, {"id", "name"});
    OnlineUser u;
    // The presence test has to come first: indexing a const Json with a missing key is undefined.
    if (!v.contains("id") || !v["id"].is_number_unsigned()) fail(place + "/id", "expected an unsigned 64-bit integer");
    u.id = v["id"].get<uint64_t>();
    if (!v.contains("name")) fail(place + "/name", "expected a string");
    u.name = text(v["name"], place + "/name");
    return u;
  }

  LeaderboardEntry entry(const Json& v, const std::string& place, int position) const {
    onlyKeys(v, place, {"rank", "score", "user"});
    LeaderboardEntry e;
    // The place in the list counts from 0 and ranks from 1, so the third entry without a "rank"
    // gets 3.
    e.rank = position + 1;
    if (v.contains("rank")) {
      if (!readJsonInt(v["rank"], e.rank)) fail(place + "/rank", "expected a 32-bit integer");
    }
    const Json* score = v.contains("score") ? &v["score"] : nullptr;
    // An unsigned value above INT64_MAX still counts as an integer and would turn negative in the
    // int64_t conversion, so it is refused here.
    if (!score || !score->is_number_integer() || (score->is_number_unsigned() && score->get<uint64_t>() > INT64_MAX))
      fail(place + "/score", "expected a 64-bit integer");
    e.score = score->get<int64_t>();
    if (v.contains("user")) e.userName = text(v["user"], place + "/user");
    return e;
  }

  ScriptedRead read(const Json& v, const std::string& place) const {
    onlyKeys(v, place, {"entries", "error", "delayFrames"});
    ScriptedRead r;
    // Taken before the error branch returns, so that a failing read can be delayed too.
    r.delayFrames = frames(v, "delayFrames", place);
    if (v.contains("error")) {
      if (v.contains("entries")) fail(place, "a read holds either entries or an error");
      r.error = text(v["error"], place + "/error");
      return r;
    }
    // An empty list is accepted and gives a successful read with no entries.
    if (!v.contains("entries") || !v["entries"].is_array()) fail(place + "/entries", "expected a list of entries");
    const Json& list = v["entries"];
    for (size_t i = 0; i < list.size(); ++i)
      r.entries.push_back(entry(list[i], place + "/entries/" + std::to_string(i), static_cast<int>(i)));
    return r;
  }

  OnlineScript script(const Json& v) const {
    onlyKeys(v, "", {"readyAfterFrames", "initError", "user", "delayFrames", "reads"});
    OnlineScript s;
    s.readyAfterFrames = frames(v, "readyAfterFrames", "");
    s.delayFrames = frames(v, "delayFrames", "");
    if (v.contains("initError")) s.initError = text(v["initError"], "/initError");
    if (v.contains("user") && !v["user"].is_null()) s.user = user(v["user"], "/user");
    if (v.contains("reads")) {
      const Json& list = v["reads"];
      if (!list.is_array()) fail("/reads", "expected a list of reads");
      for (size_t i = 0; i < list.size(); ++i) s.reads.push_back(read(list[i], "/reads/" + std::to_string(i)));
    }
    return s;
  }

 private:
  std::string source_;
};

}  // namespace

std::unique_ptr<ScriptedOnlineBackend> loadOnlineScript(const Json& script, std::string_view source) {
  return std::make_unique<ScriptedOnlineBackend>(ScriptReader(source).script(script));
}

std::unique_ptr<ScriptedOnlineBackend> loadOnlineScript(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw OnlineScriptError(file.string() + ": cannot be opened");
  std::stringstream text;
  text << in.rdbuf();
  Json script;
  try {
    script = parseJsonText(text.str(), file.string(), /*comments=*/true);
  } catch (const DataError& e) {
    // Callers then have one exception type to catch, whether the text fails to parse or its
    // content does not fit.
    throw OnlineScriptError(e.what());
  }
  return loadOnlineScript(script, file.string());
}

}  // namespace tf
