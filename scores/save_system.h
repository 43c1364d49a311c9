#pragma once
// The game's key/value store: named integers, floats, flags, texts, 2-vectors, vectors and
// colours, kept as text pairs in an in-memory record and written to the profile file in the
// persistent data folder.
//
// One store per world, which lives as long as the process: SaveSystem::of(world). The first
// Initialize reads the file; later ones change nothing. Sets change only the record; nothing
// reaches the file before SaveToDisk. Everything runs on the frame thread.
//
// One game writes a data folder at a time (data_folder_lock.h): a second game on the same folder
// reads the profile, plays, and saves nothing, saying so in the log, so that neither overwrites
// the other's better result.
//
// Value texts, before they are scrambled with Crypt (numbers in the current locale, value_text.h):
//   integer  42, -7            float  0.5, 1.234568E+07      flag  "1" on, "0" off
//   text     itself            2-vector, vector, colour: float texts joined by "|"
// Keys match by the current locale's comparison (case-sensitive; for keys of letters and digits,
// exact equality).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/system.h"
#include "scores/data_folder_lock.h"
#include "scores/save_data.h"
#include "scores/serializator_binary.h"

namespace tf {

class World;

// The store takes no frame step; it is a system so that the world keeps it for its lifetime.
class SaveSystem : public System {
 public:
  // The world's store, made on first use.
  static SaveSystem& of(World& world);
  explicit SaveSystem(World& world) : world_(world) {}

  // After every component has heard of a pause or the quit, values that a component stored in its
  // own handler after the setup component had already saved are written too: the store saves
  // once more when the record changed since the last save.
  void applicationPause(World& world, bool paused) override;
  void applicationQuit(World& world) override;

  // The first call wins: later calls change neither the file name nor the record. A name that is
  // not a plain file name (a path separator, "..", empty) is refused with an error line and
  // "Profile.bin" is used. Takes the data folder's lock; with it, clears the temporary files that a
  // save cut short left behind (the file name, ".tmp-" and six characters). A file that cannot be
  // read is moved aside under a new name beside it (by the game that holds the lock) and the store
  // starts empty, so that gets and sets work as usual.
  void Initialize(std::u16string_view fileName);

  bool HasKey(std::u16string_view name) const;

  // An empty name stores nothing.
  void SetInt(std::u16string_view name, int val);
  void SetFloat(std::u16string_view name, float val);
  void SetBool(std::u16string_view name, bool val);
  void SetString(std::u16string_view name, std::u16string_view val);
  void SetVector2(std::u16string_view name, Vec2 val);
  void SetVector3(std::u16string_view name, Vec3 val);
  void SetColor(std::u16string_view name, Color val);

  // A key that is not stored, or an empty name, gives the default: the given one, or 0, off, the
  // empty text, (0, 0), (0, 0, 0) and white. A stored number that does not read gives 0; a vector
  // or colour text with the wrong number of pieces gives the default.
  int GetInt(std::u16string_view name) const { return GetInt(name, 0); }
  int GetInt(std::u16string_view name, int defaultValue) const;
  float GetFloat(std::u16string_view name) const { return GetFloat(name, 0.0f); }
  float GetFloat(std::u16string_view name, float defaultValue) const;
  bool GetBool(std::u16string_view name) const { return GetBool(name, false); }
  bool GetBool(std::u16string_view name, bool defaultValue) const;
  std::u16string GetString(std::u16string_view name) const { return GetString(name, u""); }
  std::u16string GetString(std::u16string_view name, std::u16string_view defaultValue) const;
  Vec2 GetVector2(std::u16string_view name) const { return GetVector2(name, Vec2(0.0f)); }
  Vec2 GetVector2(std::u16string_view name, Vec2 defaultValue) const;
  Vec3 GetVector3(std::u16string_view name) const { return GetVector3(name, Vec3(0.0f)); }
  Vec3 GetVector3(std::u16string_view name, Vec3 defaultValue) const;
  Color GetColor(std::u16string_view name) const { return GetColor(name, Color{}); }
  Color GetColor(std::u16string_view name, Color defaultValue) const;

  // Writes the record to the profile file, replacing it as one step, and logs
  // "[SaveGame] --> Save game data: " and the path. A record without entries writes nothing.
  // Throws ProfileFileError when the file cannot be written, or when another game holds the data
  // folder: nothing is logged then, and the file on the disk and the record stay as they were.
  void SaveToDisk();

  // Why the last save failed while the record still holds what it could not write; "" when the
  // file has everything (or nothing was saved yet). The run's summary reads it after the quit.
  const std::string& unsavedReason() const { return changed_ ? saveError_ : kNoError; }

  // Scrambles a value text, and unscrambles it again: every 16-bit code XOR one fixed constant.
  static std::u16string Crypt(std::u16string_view text);

  // The data folder's path, "/", and the file name.
  std::string GetPath() const;
  const std::u16string& file() const { return file_; }
  bool loaded() const { return loaded_; }
  // Whether this game holds the data folder and so writes the profile.
  bool writes() const { return lock_ && lock_->held(); }
  const DataState& data() const { return data_; }

 private:
  void Load();
  void clearUnfinishedSaves();
  void ReplaceItem(std::u16string_view name, std::u16string_view item);
  const SaveData* entry(std::u16string_view name) const;  // the first entry whose key matches

  // Lookups: the unscrambled value of the first matching key, converted; else `defaultValue`.
  int iInt(std::u16string_view name, int defaultValue) const;
  float iFloat(std::u16string_view name, float defaultValue) const;
  bool iBool(std::u16string_view name, bool defaultValue) const;
  std::u16string iString(std::u16string_view name, std::u16string_view defaultValue) const;
  Vec2 iVector2(std::u16string_view name, Vec2 defaultValue) const;
  Vec3 iVector3(std::u16string_view name, Vec3 defaultValue) const;
  Color iColor(std::u16string_view name, Color defaultValue) const;

  void saveIfChanged();

  World& world_;
  std::u16string file_;
  bool loaded_ = false;
  bool changed_ = false;                // the record differs from what was last written
  std::optional<DataFolderLock> lock_;  // taken by the first Initialize
  std::string saveError_;               // the last failed save's reason
  static inline const std::string kNoError;
  DataState data_;
};

}  // namespace tf
