/*
 * Both directions build the same key table and make one swap and mask per byte; scrambling undoes
 * descrambling by taking the steps in reverse.
 */
#include "fileformat/scramble.h"

#include <cstdint>
#include <vector>

namespace {
constexpr std::uint16_t seed = 0x3D97;
// Galois form of x^16 + x^14 + x^13 + x^11 + 1.
constexpr std::uint16_t tapMask = 0xB400;

// Key word i is the register before step i; the table repeats every 65536 bytes.
std::vector<std::uint16_t> keyTable(std::size_t n) {
  // The register's period is 65535, so a full table ends on the seed again; running on instead of
  // restarting would change later bytes.
  const std::size_t count = n < 65536 ? n : 65536;
  std::vector<std::uint16_t> table(count);
  std::uint16_t reg = seed;
  for (std::size_t i = 0; i < count; ++i) {
    table[i] = reg;
    // Taken before the shift drops it: 0x3D97 shifts to 0x1ECB, then becomes 0xAACB.
    const bool out = reg & 1u;
    reg = std::uint16_t(reg >> 1);
    if (out)
      reg ^= tapMask;
  }
  return table;
}
} // namespace

void descrambleBuffer(unsigned char *b, std::size_t n) {
  if (n == 0)
    return;
  const std::vector<std::uint16_t> keys = keyTable(n);
  const std::uint32_t len = std::uint32_t(n);
  for (std::uint32_t j = 0; j < len; ++j) {
    const std::uint16_t k = keys[j % 65536u];
    const std::uint32_t t = (j + k) % len;
    const unsigned char x = b[t] ^ (k & 0xFF);
    b[t] = b[j];
    b[j] = x;
  }
}

void scrambleBuffer(unsigned char *b, std::size_t n) {
  if (n == 0)
    return;
  const std::vector<std::uint16_t> keys = keyTable(n);
  const std::uint32_t len = std::uint32_t(n);
  // Last step first, because swaps overlap and later ones may have moved bytes that earlier ones
  // placed.
  for (std::uint32_t j = len; j-- > 0;) {
    const std::uint16_t k = keys[j % 65536u];
    const std::uint32_t t = (j + k) % len;
    const unsigned char c = b[j];
    b[j] = b[t];
    b[t] = c ^ (k & 0xFF);
  }
}
