/*
 * Moves values between the world's SaveSystem and the component's own fields. The fields are
 * filled before the first frame, and storeProfileValues hands the six profile values back on pause
 * and on quit. The best result takes its own path: SaveCube and Reset write it at once, and the
 * write-back leaves it out, so a pause after Reset does not restore the old best.
 */
#include "scores/test_save_game.h"

#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "scores/gameinfo.h"
#include "scores/save_system.h"

namespace tf {

namespace {
constexpr std::u16string_view kBestKey = u"cubeCount";
}

void TestSaveGame::beforeFirstFrame() {
  SaveSystem& store = SaveSystem::of(world());
  cubeIntCount = store.GetInt(kBestKey);
  countIntText->text = std::to_string(cubeIntCount);
  floatCount = store.GetFloat(u"float");
  saveBool = store.GetBool(u"bool");
  vect2 = store.GetVector2(u"vect2");
  vect3 = store.GetVector3(u"vect3");
  color = store.GetColor(u"color");
  stringSave = store.GetString(u"string");
}

// Rounds down, so 12.9 points count as 12 and a result must reach the next whole point to beat the
// best.
void TestSaveGame::everyFrame() { cubeIntCountTosave = static_cast<int>(std::floor(scorefrom->shownPoints())); }

void TestSaveGame::SaveCube() {
  if (cubeIntCountTosave <= cubeIntCount) return;
  SaveSystem& store = SaveSystem::of(world());
  store.SetInt(kBestKey, cubeIntCountTosave);
  // Setscoreint takes no argument, so the new result has to be in Bestresult before the call.
  leadBoard->Bestresult = cubeIntCountTosave;
  leadBoard->Setscoreint();
  // Raising cubeIntCount also makes a repeated SaveCube with the same result stop at the first
  // check.
  cubeIntCount = store.GetInt(kBestKey);
  countIntText->text = std::to_string(cubeIntCount);
}

void TestSaveGame::Reset() { SaveSystem::of(world()).SetInt(kBestKey, 0); }

void TestSaveGame::applicationPause(bool paused) {
  if (paused) storeProfileValues();
}

void TestSaveGame::applicationQuit() { storeProfileValues(); }

void TestSaveGame::storeProfileValues() {
  SaveSystem& store = SaveSystem::of(world());
  store.SetFloat(u"float", floatCount);
  store.SetBool(u"bool", saveBool);
  store.SetVector2(u"vect2", vect2);
  store.SetVector3(u"vect3", vect3);
  store.SetColor(u"color", color);
  store.SetString(u"string", stringSave);
}

void describeTestSaveGame(Registry& types) {
  // stringSave is a 16-bit text of the profile, read from the store alone, never from scene data.
  types.type<TestSaveGame>("TestSaveGame")
      .TF_FIELD(countIntText)
      .TF_FIELD(cubeIntCount)
      .TF_FIELD(cubeIntCountTosave)
      .TF_FIELD(scorefrom)
      .TF_FIELD(floatCount)
      .TF_FIELD(vect2)
      .TF_FIELD(vect3)
      .TF_FIELD(color)
      .TF_FIELD(saveBool)
      .TF_FIELD(leadBoard)
      .TF_OP(SaveCube)
      .TF_OP(Reset);
}

}  // namespace tf
