#pragma once
// The reversible scrambling layer of read-only model files (first byte 0xFE):
// a keystream from a 16-bit Galois shift register swaps and masks bytes in
// place. The length never changes.

#include <cstddef>

void descrambleBuffer(unsigned char *bytes, std::size_t n);
void scrambleBuffer(unsigned char *bytes, std::size_t n);
