#include "engine/core/json_text.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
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

// Reads the plainest JSON text straight into the tree: no comments, and strings of printable ASCII
// with the short escapes. What it takes, nlohmann's parser takes too and makes the same tree of;
// anything else, every fault among it, it leaves to that parser, which then builds the tree or
// says what is wrong and where.
class PlainReader {
  // The bytes a string holds as they are: printable ASCII but the quote and the backslash.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
  }();

 public:
  explicit PlainReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool read(Json& out) {
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    return at_ == end_;
  }

 private:
  void skipSpace() {
    while (at_ != end_ && static_cast<unsigned char>(*at_) <= ' ' &&
           (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
      ++at_;
  }
  bool take(char c) {
    skipSpace();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }

  bool value(Json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': return word("true", out, true);
      case 'f': return word("false", out, false);
      case 'n': return word("null", out, nullptr);
      default: return number(out);
    }
  }

  bool object(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    if (take('}')) return true;
    do {
      skipSpace();
      std::string key;
      if (at_ == end_ || *at_ != '"' || !string(key) || !take(':')) return false;
      skipSpace();
      if (!value(members[std::move(key)], depth)) return false;  // a later namesake wins, as there
    } while (take(','));
    return take('}');
  }

  bool array(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++at_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    if (take(']')) return true;
    do {
      skipSpace();
      if (!value(items.emplace_back(), depth)) return false;
    } while (take(','));
    return take(']');
  }

  bool string(std::string& out) {
    const char* run = ++at_;
    for (; at_ != end_; ++at_) {
      const auto c = static_cast<unsigned char>(*at_);
      if (kPlain[c]) continue;
      if (c == '"') {
        out.append(run, at_++);
        return true;
      }
      if (c != '\\') return false;  // a control character or a byte beyond ASCII
      out.append(run, at_);
      if (++at_ == end_) return false;
      switch (*at_) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return false;  // \u and what is no escape
      }
      run = at_ + 1;
    }
    return false;
  }

  template <class V>
  bool word(std::string_view w, Json& out, V v) {
    if (static_cast<size_t>(end_ - at_) < w.size() || std::string_view(at_, w.size()) != w) return false;
    at_ += w.size();
    out = v;
    return true;
  }

  // As nlohmann reads numbers: without a fraction or exponent an unsigned integer, or a signed one
  // after a minus, as long as it fits; else a double.
  bool number(Json& out) {
    const char* start = at_;
    const bool minus = at_ != end_ && *at_ == '-';
    if (minus) ++at_;
    if (at_ == end_ || !isDigit(*at_)) return false;
    if (*at_++ != '0') skipDigits();
    bool integer = true;
    if (at_ != end_ && *at_ == '.') {
      ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      skipDigits();
      integer = false;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      skipDigits();
      integer = false;
    }
    if (integer && !minus) {
      Json::number_unsigned_t u = 0;
      if (std::from_chars(start, at_, u).ec == std::errc()) return out = u, true;
    } else if (integer) {
      Json::number_integer_t i = 0;
      if (std::from_chars(start, at_, i).ec == std::errc()) return out = i, true;
    }
    double d = 0;
    if (std::from_chars(start, at_, d).ec != std::errc() || !std::isfinite(d)) return false;
    out = d;
    return true;
  }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  void skipDigits() {
    while (at_ != end_ && isDigit(*at_)) ++at_;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

Json parseJsonText(std::string_view text, const std::string& fileName, bool comments) {
  Json root;
  if (!comments && PlainReader(text).read(root)) return root;
  root = Json();
  BoundedBuilder builder(root);
  if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true, comments))
    throw DataError(fileName, builder.place(), builder.what());
  return root;
}

Json readJsonFile(const std::string& path, bool comments) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw DataError(path, "", "cannot open the file");
  std::string text;
  char block[1 << 16];
  // A read that fails part way (a folder, say) leaves what came so far, which then does not parse.
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
  std::fclose(file);
  return parseJsonText(text, path, comments);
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
