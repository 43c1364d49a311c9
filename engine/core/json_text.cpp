#include "engine/core/json_text.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/data_error.h"

namespace tf {

namespace {

// Builds the tree with nlohmann's own builder while keeping the JSON pointer of the place being
// read, so that a refusal can say where it is.
class BoundedBuilder {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

  explicit BoundedBuilder(Json& root) : dom_(root, /*allow_exceptions=*/false) {}

  bool null() { return value(dom_.null()); }
  bool boolean(bool v) { return value(dom_.boolean(v)); }
  bool number_integer(Json::number_integer_t v) { return value(dom_.number_integer(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return value(dom_.number_unsigned(v)); }
  bool number_float(Json::number_float_t v, const Json::string_t& text) { return value(dom_.number_float(v, text)); }
  bool string(Json::string_t& v) { return value(dom_.string(v)); }
  bool binary(Json::binary_t& v) { return value(dom_.binary(v)); }
  bool key(Json::string_t& k) {
    levels_.back().key = k;
    return dom_.key(k);
  }
  bool start_object(std::size_t n) { return open(false) && dom_.start_object(n); }
  bool end_object() { return close(dom_.end_object()); }
  bool start_array(std::size_t n) { return open(true) && dom_.start_array(n); }
  bool end_array() { return close(dom_.end_array()); }

  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& e) {
    if (dynamic_cast<const nlohmann::detail::out_of_range*>(&e)) {
      place_ = pointer();
      what_ = "expected a number within a double's range, not " + token;
    } else {
      // nlohmann's message reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
      what_ = e.what();
      if (auto at = what_.find("parse error"); at != std::string::npos) what_ = what_.substr(at);
    }
    return false;
  }

  const std::string& place() const { return place_; }
  const std::string& what() const { return what_; }

 private:
  struct Level {
    bool array;
    size_t index = 0;  // of the element being read, in an array
    std::string key;   // of the member being read, in an object
  };

  bool value(bool ok) {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().index;
    return ok;
  }
  bool open(bool array) {
    if (levels_.size() >= static_cast<size_t>(kMaxJsonDepth)) {
      place_ = pointer();
      what_ = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels of arrays and objects";
      return false;
    }
    levels_.push_back({array, 0, {}});
    return true;
  }
  bool close(bool ok) {
    levels_.pop_back();
    return value(ok);
  }
  std::string pointer() const {
    std::string out;
    for (const Level& l : levels_) {
      out += '/';
      if (l.array) {
        out += std::to_string(l.index);
        continue;
      }
      for (char c : l.key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    return out;
  }

  Base dom_;
  std::vector<Level> levels_;
  std::string place_, what_;
};

}  // namespace

Json parseJsonText(std::string_view text, const std::string& fileName, bool comments) {
  Json root;
  BoundedBuilder builder(root);
  if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true, comments))
    throw DataError(fileName, builder.place(), builder.what());
  return root;
}

Json readJsonFile(const std::string& path, bool comments) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError(path, "", "cannot open the file");
  std::stringstream text;
  text << in.rdbuf();
  return parseJsonText(text.str(), path, comments);
}

bool readJsonFloat(const Json& v, float& out) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

bool readJsonInt(const Json& v, int& out) {
  if (v.is_number_unsigned()) {
    if (v.get<Json::number_unsigned_t>() > static_cast<Json::number_unsigned_t>(INT_MAX)) return false;
  } else if (!v.is_number_integer() || v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX) {
    return false;
  }
  out = v.get<int>();
  return true;
}

}  // namespace tf
