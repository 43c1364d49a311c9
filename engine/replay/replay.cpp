/*
 * Turns a Replay into compressed bytes and back, and reads and writes those bytes as files.
 * Encoding lays each frame out as a row of whole numbers, writes the rows column by column as
 * differences through Writer, adds the headset events and deflates the result. Decoding runs the
 * same steps backwards through Reader, checks counts and ranges before it uses them and throws
 * ReplayError at the first thing that does not fit. Both directions must agree on the order of
 * header values, columns and events; a change to one needs the same change in the other.
 */
#include "engine/replay/replay.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace tf {

namespace {

constexpr char kMagic[8] = {'T', 'F', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint8_t kVersion = 1;
constexpr size_t kMaxBodyBytes = 64 << 20;  // inflated; a long match needs a few megabytes
constexpr size_t kMaxBuildIdBytes = 256;
constexpr size_t kMaxEventsPerFrame = 64;

// Little-endian unsigned LEB128 varints; signed values zigzagged first.
class Writer {
 public:
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02.
  void unsignedValue(uint64_t v) {
    while (v >= 0x80) {
      bytes.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    bytes.push_back(static_cast<char>(v));
  }
  // Zigzag puts the sign in the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3. The shift by 63 gives all ones for a negative v and zero otherwise.
  void signedValue(int64_t v) { unsignedValue((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  void text(std::string_view t) {
    unsignedValue(t.size());
    bytes.append(t);
  }
  std::string bytes;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint64_t unsignedValue() {
    uint64_t v = 0;
    // Shifts 0, 7 ... 63 allow ten bytes, enough for 64 bits; a tenth byte that still asks for
    // more is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= bytes_.size()) throw ReplayError("the replay ends early");
      const auto b = static_cast<uint8_t>(bytes_[at_++]);
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    throw ReplayError("the replay holds a malformed number");
  }
  int64_t signedValue() {
    const uint64_t v = unsignedValue();
    // Undoes the zigzag: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  std::string text(size_t maxBytes) {
    const uint64_t n = unsignedValue();
    // The length is compared with the bytes that remain, not added to at_, so a huge n cannot wrap
    // around. at_ never passes the size, so the subtraction cannot either.
    if (n > maxBytes || n > bytes_.size() - at_) throw ReplayError("the replay holds a malformed text");
    std::string t(bytes_.substr(at_, n));
    at_ += n;
    return t;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Rounds to the nearest step, halves away from zero: 0.5 gives 2048, and 0.0001 (0.41 of a step)
// gives 0. The product is taken in double, where a float times 4096 is exact.
int64_t steps(float v) { return std::llround(static_cast<double>(v) * kReplayStep); }
float fromSteps(int64_t s) { return static_cast<float>(static_cast<double>(s) / kReplayStep); }

uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float floatOf(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Bit 0 is start, bit 1 is back and key k is bit 2 + k, so kKeyCount may be at most 30. frameOf
// unpacks the same layout.
uint32_t buttonsOf(const RawInput& in) {
  uint32_t b = (in.start ? 1u : 0u) | (in.back ? 2u : 0u);
  for (int k = 0; k < kKeyCount; ++k)
    if (in.keys[static_cast<size_t>(k)]) b |= 1u << (2 + k);
  return b;
}

// The recorded values of one frame, as whole numbers, in column order. A pose is tracked,
// position x y z, rotation w x y z.
constexpr int kPoseValues = 8;
// Comes to 30: the frame time, two triggers, the buttons, mouse x and y, and three poses of 8. The
// poses start at column 6, so the left hand's begin at 14 and the right hand's at 22.
constexpr int kValues = 1 + 2 + 1 + 2 + 3 * kPoseValues;

// Fills kValues numbers at v; frameOf must read them at the same indexes. Headset events are not
// among them, since their number varies from frame to frame; encodeReplay writes them after the
// columns.
void valuesOf(const ReplayFrame& f, int64_t* v) {
  v[0] = bitsOf(f.realDelta);  // kept exactly: the real frame time is what it was
  v[1] = steps(f.input.indexTrigger[0]);
  v[2] = steps(f.input.indexTrigger[1]);
  v[3] = buttonsOf(f.input);
  v[4] = steps(f.input.mouse.x);
  v[5] = steps(f.input.mouse.y);
  const TrackedPose* poses[3] = {&f.headset.head, &f.headset.leftHand, &f.headset.rightHand};
  for (int p = 0; p < 3; ++p) {
    int64_t* o = v + 6 + p * kPoseValues;
    const TrackedPose& pose = *poses[p];
    o[0] = pose.tracked ? 1 : 0;
    o[1] = steps(pose.position.x), o[2] = steps(pose.position.y), o[3] = steps(pose.position.z);
    o[4] = steps(pose.rotation.w), o[5] = steps(pose.rotation.x), o[6] = steps(pose.rotation.y),
    o[7] = steps(pose.rotation.z);
  }
}

void frameOf(const int64_t* v, ReplayFrame& f) {
  f.realDelta = floatOf(static_cast<uint32_t>(v[0]));
  // Written as a negated >= so that NaN, for which every comparison is false, is refused too.
  if (!(f.realDelta >= 0) || f.realDelta > 10) throw ReplayError("the replay holds a frame time outside 0..10 s");
  f.input.indexTrigger[0] = fromSteps(v[1]);
  f.input.indexTrigger[1] = fromSteps(v[2]);
  const auto b = static_cast<uint32_t>(v[3]);
  f.input.start = b & 1u;
  f.input.back = b & 2u;
  for (int k = 0; k < kKeyCount; ++k) f.input.keys[static_cast<size_t>(k)] = b & (1u << (2 + k));
  f.input.mouse = {fromSteps(v[4]), fromSteps(v[5])};
  TrackedPose* poses[3] = {&f.headset.head, &f.headset.leftHand, &f.headset.rightHand};
  for (int p = 0; p < 3; ++p) {
    const int64_t* o = v + 6 + p * kPoseValues;
    TrackedPose& pose = *poses[p];
    pose.tracked = o[0] != 0;
    pose.position = {fromSteps(o[1]), fromSteps(o[2]), fromSteps(o[3])};
    pose.rotation = Quat(fromSteps(o[4]), fromSteps(o[5]), fromSteps(o[6]), fromSteps(o[7]));
  }
}

// Recorded values stay far inside this (positions within a kilometre or so).
constexpr int64_t kMaxValue = int64_t{1} << 40;

std::string deflateAll(const std::string& body) {
  // compressBound gives the largest size the output can need. compress2 then sets size to the
  // bytes it really wrote, and the string is cut to that.
  uLongf size = compressBound(body.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.data()), body.size(),
                Z_BEST_COMPRESSION) != Z_OK)
    throw ReplayError("the replay could not be compressed");
  out.resize(size);
  return out;
}

// Inflates in 64 KiB chunks because the packed data does not tell the body's size in advance.
// Every way out, by return or throw, calls inflateEnd first, since z has no destructor to free
// zlib's state.
std::string inflateAll(std::string_view packed) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw ReplayError("zlib could not start");
  std::string out;
  char chunk[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      throw ReplayError("the replay's compressed body is damaged");
    }
    out.append(chunk, sizeof chunk - z.avail_out);
    // Checked after each chunk, so a small input that inflates enormously is stopped at most one
    // chunk past the limit.
    if (out.size() > kMaxBodyBytes) {
      inflateEnd(&z);
      throw ReplayError("the replay's body is over " + std::to_string(kMaxBodyBytes) + " bytes");
    }
    // Input used up with room left in the chunk means that the stream stops before its end mark. A
    // full chunk proves nothing yet, as zlib may still hold output for the next round.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      throw ReplayError("the replay ends early");
    }
  }
  const bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (trailing) throw ReplayError("the replay has bytes after its end");
  return out;
}

}  // namespace

float quantizeReplayValue(float value) { return fromSteps(steps(value)); }

// Starts from a copy so that fields other than position and rotation, such as tracked, pass
// through. The rotation is not normalized again: that would move its components off the steps.
TrackedPose quantizeReplayPose(const TrackedPose& pose) {
  TrackedPose q = pose;
  q.position = {quantizeReplayValue(pose.position.x), quantizeReplayValue(pose.position.y),
                quantizeReplayValue(pose.position.z)};
  q.rotation = Quat(quantizeReplayValue(pose.rotation.w), quantizeReplayValue(pose.rotation.x),
                    quantizeReplayValue(pose.rotation.y), quantizeReplayValue(pose.rotation.z));
  return q;
}

std::string encodeReplay(const Replay& replay) {
  Writer w;
  w.text(replay.buildId);
  w.unsignedValue(replay.seed);
  w.unsignedValue(replay.quick ? 1 : 0);
  w.signedValue(replay.score);
  w.unsignedValue(replay.frames.size());
  // Column by column, each value as the change from the frame before.
  std::vector<int64_t> values(replay.frames.size() * kValues);
  for (size_t f = 0; f < replay.frames.size(); ++f) valuesOf(replay.frames[f], values.data() + f * kValues);
  for (int c = 0; c < kValues; ++c) {
    // Each column starts from 0, so its first entry is the value itself: 10, 10, 12 is written as
    // 10, 0, 2. A value that holds still costs one zero byte a frame before compression.
    int64_t previous = 0;
    for (size_t f = 0; f < replay.frames.size(); ++f) {
      const int64_t v = values[f * kValues + static_cast<size_t>(c)];
      w.signedValue(v - previous);
      previous = v;
    }
  }
  // Headset events: how many frames since the last frame with events, then the events.
  size_t last = 0;
  for (size_t f = 0; f < replay.frames.size(); ++f) {
    const auto& events = replay.frames[f].headset.events;
    if (events.empty()) continue;
    // The added 1 keeps 0 free as the end mark. Events in frames 3 and 5 give the steps 4 and 3;
    // events in frame 0 give 1.
    w.unsignedValue(f - last + 1);
    w.unsignedValue(events.size());
    for (HeadsetEvent e : events) w.unsignedValue(static_cast<uint64_t>(e));
    last = f;
  }
  w.unsignedValue(0);  // no further frame with events

  std::string file(kMagic, sizeof kMagic);
  file.push_back(static_cast<char>(kVersion));
  return file + deflateAll(w.bytes);
}

Replay decodeReplay(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic + 1 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    throw ReplayError("not a Tidefire replay");
  if (static_cast<uint8_t>(bytes[sizeof kMagic]) != kVersion)
    throw ReplayError("a replay of format " + std::to_string(static_cast<uint8_t>(bytes[sizeof kMagic])) +
                      "; this build reads format " + std::to_string(kVersion));
  const std::string body = inflateAll(bytes.substr(sizeof kMagic + 1));
  Reader r(body);
  Replay replay;
  replay.buildId = r.text(kMaxBuildIdBytes);
  replay.seed = r.unsignedValue();
  replay.quick = r.unsignedValue() != 0;
  replay.score = r.signedValue();
  const uint64_t frames = r.unsignedValue();
  // Comes before the multiplication below, which therefore cannot overflow.
  if (frames > kMaxReplayFrames)
    throw ReplayError("the replay has more than " + std::to_string(kMaxReplayFrames) + " frames");
  // Each frame takes at least one byte per column: a count beyond the body is a lie.
  if (frames * kValues > body.size()) throw ReplayError("the replay ends early");
  std::vector<int64_t> values(frames * kValues);
  for (int c = 0; c < kValues; ++c) {
    int64_t v = 0;
    for (size_t f = 0; f < frames; ++f) {
      const int64_t delta = r.signedValue();
      // Limiting both the change and the running sum to 2^40 keeps the addition below within 2^41,
      // far from overflowing int64_t.
      if (delta > kMaxValue || delta < -kMaxValue) throw ReplayError("the replay holds a value out of range");
      v += delta;
      if (v > kMaxValue || v < -kMaxValue) throw ReplayError("the replay holds a value out of range");
      values[f * kValues + static_cast<size_t>(c)] = v;
    }
  }
  replay.frames.resize(frames);
  for (size_t f = 0; f < frames; ++f) frameOf(values.data() + f * kValues, replay.frames[f]);
  size_t at = 0;
  for (uint64_t step = r.unsignedValue(); step != 0; step = r.unsignedValue()) {
    // at + step - 1 must be below the frame count; comparing with what is left avoids an overflow
    // for a huge step. With no frames, nothing is left and any event is refused. Steps 4 and 3
    // lead to frames 3 and 5.
    if (step - 1 >= frames - at) throw ReplayError("the replay has events past its last frame");
    at += step - 1;
    const uint64_t count = r.unsignedValue();
    if (count == 0 || count > kMaxEventsPerFrame) throw ReplayError("the replay holds a malformed event list");
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t e = r.unsignedValue();
      // FocusLost has to stay the highest HeadsetEvent value; an event numbered above it would be
      // refused here.
      if (e > static_cast<uint64_t>(HeadsetEvent::FocusLost))
        throw ReplayError("the replay holds an unknown headset event");
      replay.frames[at].headset.events.push_back(static_cast<HeadsetEvent>(e));
    }
  }
  if (!r.atEnd()) throw ReplayError("the replay has bytes after its end");
  return replay;
}

// Writes beside the target and renames afterwards, so a failed write leaves an earlier replay of
// that name as it was. The inner block closes the stream before the rename.
void writeReplayFile(const std::filesystem::path& file, const Replay& replay) {
  const std::string bytes = encodeReplay(replay);
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw ReplayError("cannot write " + temp.string());
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) throw ReplayError("cannot write " + file.string() + ": " + ec.message());
}

Replay readReplayFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ReplayError("cannot open " + file.string());
  std::string bytes;
  char chunk[1 << 16];
  // The last read usually comes up short and fails the stream, though it did deliver bytes;
  // gcount() keeps those.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxReplayFileBytes) throw ReplayError(file.string() + " is too large for a replay");
  }
  try {
    return decodeReplay(bytes);
  } catch (const ReplayError& e) {
    throw ReplayError(file.string() + ": " + e.what());
  }
}

}  // namespace tf
