/*
 * Turns the body of a write into typed values, or throws a Refusal at the first thing that does
 * not fit. Both readers go the same way: parseBody limits the nesting and parses, onlyFields turns
 * away unknown keys, then the fields are read one by one. No state is kept between calls.
 */
#include "board/board_requests.h"

#include <sodium.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "board/board_rules.h"

namespace tf::board {

namespace {

using Json = nlohmann::json;

constexpr int kMaxJsonDepth = 8;  // the API's bodies are flat objects

// Nesting deeper than the API ever uses is refused before the parser sees it.
bool shallow(const std::string& body) {
  // Brackets inside strings do not count, so {"name": "[[["} has depth 1; an escaped quote does
  // not end a string. Unbalanced brackets are left for the parser to refuse.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : body) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

Json parseBody(const std::string& text) {
  if (!shallow(text)) throw Refusal{400, "the body nests too deeply"};
  // The false turns parser exceptions off: bad text comes back as a discarded value, which becomes
  // a 400 here instead of a 500 in the server.
  Json body = Json::parse(text, nullptr, false);
  if (body.is_discarded()) throw Refusal{400, "the body is not JSON"};
  if (!body.is_object()) throw Refusal{400, "the body must be a JSON object"};
  return body;
}

void onlyFields(const Json& body, std::initializer_list<const char*> known) {
  for (auto it = body.begin(); it != body.end(); ++it)
    if (std::find_if(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }) == known.end())
      throw Refusal{400, "unknown field \"" + it.key() + "\""};
}

// A whole JSON number within [low, high].
int64_t wholeNumber(const Json& body, const char* field, int64_t low, int64_t high) {
  const auto it = body.find(field);
  if (it == body.end()) throw Refusal{400, std::string("\"") + field + "\" is missing"};
  // The test is on how the number is written: 5 passes, while 5.0 and 5e0 are parsed as floating
  // point and refused.
  const bool whole = it->is_number_integer();
  if (!whole) throw Refusal{400, std::string("\"") + field + "\" must be a whole number"};
  if (it->is_number_unsigned() ? it->get<uint64_t>() > static_cast<uint64_t>(high)
                               : it->get<int64_t>() < low || it->get<int64_t>() > high)
    throw Refusal{400,
                  std::string("\"") + field + "\" must be from " + std::to_string(low) + " to " + std::to_string(high)};
  return it->get<int64_t>();
}

std::string decodeReplay(const std::string& text) {
  // This is the exact base64 length of the largest replay: 1048576 / 3 * 4 + 4 = 1398104. Text
  // that long without padding would decode to 1048578 bytes, so the decoded size is checked again
  // below.
  if (text.size() > kMaxReplayBytes / 3 * 4 + 4)
    throw Refusal{413, "a replay is at most " + std::to_string(kMaxReplayBytes) + " bytes"};
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  // With no characters to ignore and no end pointer, a line break or trailing text fails the call;
  // this variant also requires the = padding.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    throw Refusal{400, "the replay is not base64"};
  bytes.resize(length);
  // An empty replay must not pass, because an empty ScoreWrite::replay means that none was sent.
  if (bytes.empty()) throw Refusal{400, "the replay is empty"};
  if (bytes.size() > kMaxReplayBytes)
    throw Refusal{413, "a replay is at most " + std::to_string(kMaxReplayBytes) + " bytes"};
  return bytes;
}

}  // namespace

Registration readRegistration(const std::string& text) {
  const Json body = parseBody(text);
  onlyFields(body, {"name"});
  const auto name = body.find("name");
  if (name == body.end() || !name->is_string()) throw Refusal{400, "\"name\" must be text"};
  Registration r{name->get<std::string>()};
  if (std::string why = checkPlayerName(r.name); !why.empty()) throw Refusal{400, why};
  return r;
}

ScoreWrite readScoreWrite(const std::string& text) {
  const Json body = parseBody(text);
  onlyFields(body, {"player", "score", "force", "replay"});
  ScoreWrite w;
  w.player = static_cast<uint64_t>(wholeNumber(body, "player", 1, INT64_MAX));
  w.score = wholeNumber(body, "score", 0, kMaxScore);
  // A missing "force" or "replay" keeps its default, but an explicit null is refused.
  if (const auto f = body.find("force"); f != body.end()) {
    if (!f->is_boolean()) throw Refusal{400, "\"force\" must be true or false"};
    w.force = f->get<bool>();
  }
  if (const auto r = body.find("replay"); r != body.end()) {
    if (!r->is_string()) throw Refusal{400, "\"replay\" must be base64 text"};
    w.replay = decodeReplay(r->get<std::string>());
  }
  return w;
}

}  // namespace tf::board
