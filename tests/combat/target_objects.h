#pragma once
// Scene-data objects for the targets the combat tests shoot at, as JSON text for CombatScene::open.
#include <string>

#include "engine/core/math.h"

namespace tf {

// A creature "NAME" (an Explosions target: trigger box of 3 units, kick clips "Kick1" and "Kick2",
// explosion clip "Boom", hit effect "Puff", kill animation "ScoreText") inside its nest "NAME Nest"
// at `at`, with its points text "NAME Points" beside it in the nest. ParentOther1 is the nest,
// ParentOther the points text.
std::string creature(const std::string& name, Vec3 at);

// A flower "Flower" at `at`: its head 4 units to the +x side (NumJbjs `numJbjs`, kick clip
// "Kick2"), the plane "Plane", the stem "Stem" whose RotateObject (off) turns it at 90 degrees per
// second, and `leaves` leaves "Leaf0"... one behind the other along +z, `spacing` apart (kick clip
// "Kick1", explosion clip "Boom", white, grey once killed, red flash).
std::string flower(int leaves, float numJbjs, Vec3 at = {2, 0, 40}, float spacing = 2);

// A bonus sphere "Bonus" at `at`: an Explosions target with Life 10, multiplier 2, green start
// colour and blue end colour, and a SphereLogic with yellow bonus colour, multiplier 4 and scor 30.
std::string bonusSphere(Vec3 at = {2, 0, 50});

}  // namespace tf
