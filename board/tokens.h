#pragma once
// Player tokens: 32 random bytes, handed to the player once in URL-safe base64 (43 characters).
// The board keeps only their BLAKE2b hash; a token is random enough that a fast hash serves (a
// slow password hash would only cost every write its time).
#include <cstdint>
#include <string>
#include <string_view>

namespace tf::board {

void initCrypto();  // once, before anything below; throws when libsodium cannot start

std::string newToken();
// The hash kept in Redis, hex. Also what the rate limit counts requests under.
std::string tokenHash(std::string_view token);
// Compares two hashes in constant time.
bool sameHash(std::string_view a, std::string_view b);
// A player id: random, 1 .. 2^63 - 1, so that it reads the same as a signed or unsigned 64-bit number.
uint64_t newPlayerId();

}  // namespace tf::board
