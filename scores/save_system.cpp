/*
 * Keeps key/value texts in memory and moves them to and from one file. Initialize has to come
 * first: it settles the file name, takes the folder lock and loads the record, and a record with
 * entries cannot be saved before it. Typed sets turn a value into text and pass it to ReplaceItem,
 * which scrambles it and marks the record changed; typed gets find the entry, unscramble it and
 * parse it. A successful SaveToDisk clears the mark, and the store's own pause and quit handlers
 * save only while it is set.
 */
#include "scores/save_system.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <locale>
#include <memory>

#include "engine/core/world.h"
#include "scores/utf16.h"
#include "scores/value_text.h"

namespace tf {

namespace {

constexpr char16_t kScramble = 0x5A;  // any fixed non-zero 8-bit value; files depend on it
constexpr std::u16string_view kDefaultFileName = u"Profile.bin";
constexpr char16_t kSeparator = u'|';

// The current locale's comparison, which for identical texts is always a match.
bool keysMatch(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  const auto& collate = std::use_facet<std::collate<wchar_t>>(std::locale());
  // Each 16-bit code becomes one wchar_t, so a surrogate pair is compared as two units.
  const std::wstring wa(a.begin(), a.end()), wb(b.begin(), b.end());
  return collate.compare(wa.data(), wa.data() + wa.size(), wb.data(), wb.data() + wb.size()) == 0;
}

// The file stays inside the data folder: no separators, no way up, not the folder itself.
bool isPlainFileName(std::u16string_view name) {
  // The length 3 is given so that the null character is among the refused ones; a view of the bare
  // literal would end before it. A name like "a..b" is refused too.
  return !name.empty() && name != u"." && name.find(u"..") == std::u16string_view::npos &&
         name.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

std::u16string joined(const float* values, int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text.push_back(kSeparator);
    text += floatText(values[i]);
  }
  return text;
}

// Splits at every "|", keeping empty pieces; false unless there are exactly `count` of them.
bool readPieces(std::u16string_view text, float* out, int count) {
  // Counted before anything is written: with count 2, "0.5||1" has three pieces and is refused
  // with out untouched.
  int pieces = 1;
  for (char16_t c : text) pieces += c == kSeparator;
  if (pieces != count) return false;
  for (int i = 0; i < count; ++i) {
    // The last piece has no separator after it; min turns the npos from find into the rest of the
    // text.
    const size_t end = std::min(text.find(kSeparator), text.size());
    out[i] = floatParse(text.substr(0, end));
    // For "0.5|2" this first removes 4 characters, leaving "2"; then end + 1 would be 2, and the
    // cap keeps it at 1.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

// Beside the unreadable file, under a name that is not taken yet.
std::string moveAside(const std::string& path, std::string& error) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = path + ".unreadable" + (n > 1 ? "-" + std::to_string(n) : "");
    // symlink_status looks at the link itself, so a dangling link also counts as a taken name and
    // is not replaced by the rename.
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
    // Keeps the unreadable bytes, which the next save would otherwise replace.
    std::filesystem::rename(path, aside, ec);
    if (ec) break;
    return aside;
  }
  error = ec ? ec.message() : "no free name beside it";
  return {};
}

}  // namespace

SaveSystem& SaveSystem::of(World& world) {
  if (SaveSystem* store = world.system<SaveSystem>()) return *store;
  return world.addSystem(std::make_unique<SaveSystem>(world));
}

void SaveSystem::Initialize(std::u16string_view fileName) {
  if (loaded_) return;
  if (isPlainFileName(fileName)) {
    file_ = fileName;
  } else {
    world_.log().error("[SaveGame] --> \"" + toUtf8(fileName) + "\" is not a plain file name; using " +
                       toUtf8(kDefaultFileName));
    file_ = kDefaultFileName;
  }
  const std::string path = GetPath();
  // Taken before the load, since writes() depends on it both for the clearing here and for moving
  // a bad file aside below.
  lock_.emplace(world_.dataDir());
  // Without the lock, a temporary file found here may belong to a save that the other game is
  // still writing.
  if (writes())
    clearUnfinishedSaves();
  else
    world_.log().error("[SaveGame] --> " + lock_->why() + "; this game plays without saving the profile");
  std::error_code ec;
  data_ = DataState();
  if (std::filesystem::exists(path, ec)) {
    try {
      Load();
    } catch (const std::exception& e) {
      data_ = DataState();
      std::string what = "could not be moved aside: another game holds the data folder";
      if (writes()) {
        std::string moveError;
        const std::string aside = moveAside(path, moveError);
        what = aside.empty() ? "it could not be moved aside: " + moveError : "moved aside to " + aside;
      }
      world_.log().error(std::string("[SaveGame] --> The save file could not be read (") + e.what() + "); " + what +
                         "; starting with an empty record");
    }
  }
  // Set even after a failed load, so that a second Initialize cannot replace what has been stored
  // since.
  loaded_ = true;
}

void SaveSystem::clearUnfinishedSaves() {
  // mkstemp's six characters: letters and digits.
  const std::string prefix = toUtf8(file_) + ".tmp-";
  // For Profile.bin this accepts "Profile.bin.tmp-a1B2c3", but neither "Profile.bin.tmp-a1" nor
  // the profile itself.
  const auto isTemporary = [&](const std::string& name) {
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
  };
  std::error_code ec;
  int cleared = 0;
  // An error ends the walk without a log line: a folder that cannot be listed does not keep the
  // profile from loading.
  for (auto it = std::filesystem::directory_iterator(world_.dataDir(), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code entryError;
    if (it->is_symlink(entryError) || !it->is_regular_file(entryError)) continue;
    if (isTemporary(it->path().filename().string()) && std::filesystem::remove(it->path(), entryError)) ++cleared;
  }
  if (cleared > 0)
    world_.log().info("[SaveGame] --> Cleared " + std::to_string(cleared) + " unfinished save file(s) in " +
                      world_.dataDir());
}

std::string SaveSystem::GetPath() const { return world_.dataDir() + "/" + toUtf8(file_); }

void SaveSystem::Load() {
  data_ = SerializatorBinary::LoadBinary(GetPath());
  world_.log().info("[SaveGame] --> Loading the save file: " + GetPath());
}

void SaveSystem::SaveToDisk() {
  // Comes before the lock check, so a game without the lock and with nothing stored gets no error.
  if (data_.items.empty()) return;
  try {
    if (!writes())
      throw ProfileFileError(GetPath() + ": not written: " + (lock_ ? lock_->why() : "the profile was not opened"));
    SerializatorBinary::SaveBinary(data_, GetPath());
  } catch (const ProfileFileError& e) {
    // Kept for unsavedReason. changed_ stays as it was, so unsaved sets are tried again at the
    // next pause or quit.
    saveError_ = e.what();
    throw;
  }
  changed_ = false;
  saveError_.clear();
  world_.log().info("[SaveGame] --> Save game data: " + GetPath());
}

void SaveSystem::applicationPause(World&, bool paused) {
  if (paused) saveIfChanged();
}

void SaveSystem::applicationQuit(World&) { saveIfChanged(); }

void SaveSystem::saveIfChanged() {
  // Skips the write when SaveSystemSetup has just saved and nothing was set afterwards.
  if (!loaded_ || !changed_) return;
  try {
    SaveToDisk();
  } catch (const ProfileFileError& e) {
    world_.log().error(std::string("[SaveGame] --> The save game data could not be written: ") + e.what());
  }
}

// XOR undoes itself, so one function serves both directions: '1' (0x31) becomes 0x6B, and 0x6B
// becomes 0x31 again.
std::u16string SaveSystem::Crypt(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = static_cast<char16_t>(c ^ kScramble);
  return out;
}

// Overwrites the first matching entry in place, which keeps its position and the key as first
// stored; an unknown key is added at the end.
void SaveSystem::ReplaceItem(std::u16string_view name, std::u16string_view item) {
  // Set without comparing values, so storing the same value again still leads to a write.
  changed_ = true;
  for (SaveData& d : data_.items)
    if (keysMatch(d.Key, name)) {
      d.Value = Crypt(item);
      return;
    }
  data_.AddItem(SaveData(std::u16string(name), Crypt(item)));
}

// The pointer leads into data_.items, so it must not be kept past a set that adds an entry, or
// past a load.
const SaveData* SaveSystem::entry(std::u16string_view name) const {
  for (const SaveData& d : data_.items)
    if (keysMatch(d.Key, name)) return &d;
  return nullptr;
}

// A loaded file could hold an empty key; the name check keeps it out of reach here, as the sets
// and gets do.
bool SaveSystem::HasKey(std::u16string_view name) const { return !name.empty() && entry(name); }

// ---- Sets ----

void SaveSystem::SetInt(std::u16string_view name, int val) {
  if (!name.empty()) ReplaceItem(name, intText(val));
}
void SaveSystem::SetFloat(std::u16string_view name, float val) {
  if (!name.empty()) ReplaceItem(name, floatText(val));
}
void SaveSystem::SetBool(std::u16string_view name, bool val) {
  if (!name.empty()) ReplaceItem(name, val ? u"1" : u"0");
}
void SaveSystem::SetString(std::u16string_view name, std::u16string_view val) {
  if (!name.empty()) ReplaceItem(name, val);
}
void SaveSystem::SetVector2(std::u16string_view name, Vec2 val) {
  const float parts[] = {val.x, val.y};
  if (!name.empty()) ReplaceItem(name, joined(parts, 2));
}
void SaveSystem::SetVector3(std::u16string_view name, Vec3 val) {
  const float parts[] = {val.x, val.y, val.z};
  if (!name.empty()) ReplaceItem(name, joined(parts, 3));
}
void SaveSystem::SetColor(std::u16string_view name, Color val) {
  const float parts[] = {val.r, val.g, val.b, val.a};
  if (!name.empty()) ReplaceItem(name, joined(parts, 4));
}

// ---- Gets ----

int SaveSystem::GetInt(std::u16string_view name, int defaultValue) const {
  return name.empty() ? defaultValue : iInt(name, defaultValue);
}
float SaveSystem::GetFloat(std::u16string_view name, float defaultValue) const {
  return name.empty() ? defaultValue : iFloat(name, defaultValue);
}
bool SaveSystem::GetBool(std::u16string_view name, bool defaultValue) const {
  return name.empty() ? defaultValue : iBool(name, defaultValue);
}
std::u16string SaveSystem::GetString(std::u16string_view name, std::u16string_view defaultValue) const {
  return name.empty() ? std::u16string(defaultValue) : iString(name, defaultValue);
}
Vec2 SaveSystem::GetVector2(std::u16string_view name, Vec2 defaultValue) const {
  return name.empty() ? defaultValue : iVector2(name, defaultValue);
}
Vec3 SaveSystem::GetVector3(std::u16string_view name, Vec3 defaultValue) const {
  return name.empty() ? defaultValue : iVector3(name, defaultValue);
}
Color SaveSystem::GetColor(std::u16string_view name, Color defaultValue) const {
  return name.empty() ? defaultValue : iColor(name, defaultValue);
}

// ---- Lookups ----

int SaveSystem::iInt(std::u16string_view name, int defaultValue) const {
  const SaveData* d = entry(name);
  // The default covers a missing key only; a text stored under the key goes to intParse even when
  // it is no number.
  return d ? intParse(Crypt(d->Value)) : defaultValue;
}
float SaveSystem::iFloat(std::u16string_view name, float defaultValue) const {
  const SaveData* d = entry(name);
  return d ? floatParse(Crypt(d->Value)) : defaultValue;
}
bool SaveSystem::iBool(std::u16string_view name, bool defaultValue) const {
  const SaveData* d = entry(name);
  // A stored text that does not match "1" reads as off, not as the default.
  return d ? keysMatch(Crypt(d->Value), u"1") : defaultValue;
}
std::u16string SaveSystem::iString(std::u16string_view name, std::u16string_view defaultValue) const {
  const SaveData* d = entry(name);
  return d ? Crypt(d->Value) : std::u16string(defaultValue);
}
Vec2 SaveSystem::iVector2(std::u16string_view name, Vec2 defaultValue) const {
  const SaveData* d = entry(name);
  float v[2];
  // v is read only after readPieces has filled it. A value stored by SetVector3 has three pieces,
  // so it gives the default here.
  return d && readPieces(Crypt(d->Value), v, 2) ? Vec2(v[0], v[1]) : defaultValue;
}
Vec3 SaveSystem::iVector3(std::u16string_view name, Vec3 defaultValue) const {
  const SaveData* d = entry(name);
  float v[3];
  return d && readPieces(Crypt(d->Value), v, 3) ? Vec3(v[0], v[1], v[2]) : defaultValue;
}
Color SaveSystem::iColor(std::u16string_view name, Color defaultValue) const {
  const SaveData* d = entry(name);
  float c[4];
  // The pieces come back in the order SetColor joined them; changing one side alone would swap
  // channels in existing profiles.
  return d && readPieces(Crypt(d->Value), c, 4) ? Color{c[0], c[1], c[2], c[3]} : defaultValue;
}

}  // namespace tf
