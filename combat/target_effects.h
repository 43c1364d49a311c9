#pragma once
// What the destructible targets and the flower's leaves share: the random sound picks, the kill's
// points and the kill reverb on the player's camera object.
#include <vector>

#include "engine/audio/audio_clip.h"

namespace tf {

class Component;
class GameObject;

// The name of the player's camera object, which carries the match controller and the reverb.
inline constexpr const char* kPlayerCamera = "CenterEyeAnchor";
inline constexpr const char* kBulletTag = "Bullet";

inline constexpr float kKillReverb = -1000;  // mB, for a moment after each kill
inline constexpr float kDryReverb = -10000;  // mB, no reverb

// Plays one clip of `clips`, picked at random, once on the audio source of `owner`'s object.
// An empty list is a scene error naming `field`.
void playRandomClip(Component& owner, const std::vector<AudioClipRef>& clips, const char* field);

// The kill's points: the 32-bit product of multiplier and base points, wrapping like the game's
// integers always have.
int killPoints(int scoreBonus, int score);

// A kill is felt: a strong haptic pulse on both controllers.
inline constexpr float kKillPulseAmplitude = 0.8f;  // 0..1
inline constexpr float kKillPulseTime = 0.08f;      // s
void killPulse(Component& target);                  // called by the killed target

// Sets the room level of the reverb filter on the player's camera object `cam`.
void setReverb(GameObject& cam, float roomLevel);

}  // namespace tf
