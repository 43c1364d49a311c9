/*
 * Makes and compares the secrets and ids of players with libsodium. newToken() gives the text for
 * the player, tokenHash() the form to keep, and sameHash() compares two such forms.
 */
#include "board/tokens.h"

#include <sodium.h>

#include <stdexcept>

namespace tf::board {

void initCrypto() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string newToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // The length includes the closing zero byte: 43 characters + 1 = 44.
  char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sodium_memzero(bytes, sizeof bytes);
  return text;
}

std::string tokenHash(std::string_view token) {
  unsigned char hash[32];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

bool sameHash(std::string_view a, std::string_view b) {
  // sodium_memcmp() needs equal lengths, so the sizes are compared first.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

uint64_t newPlayerId() {
  uint64_t id = 0;
  while (id == 0) {
    randombytes_buf(&id, sizeof id);
    // Clearing bit 63 keeps the id positive when signed; a draw of 0 is repeated.
    id &= ~(uint64_t{1} << 63);
  }
  return id;
}

}  // namespace tf::board
