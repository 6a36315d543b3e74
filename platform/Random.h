#pragma once
// One process-wide pseudo-random generator with C-library semantics and 15-bit output.
// glibc's rand() yields 31 bits; the sound design assumes 0..32767 (RAND_MAX of 32767),
// so every random draw of the product goes through here.

namespace zarn {

constexpr int kRandomMax = 32767;

// Next value in 0..kRandomMax. Any thread, lock-free: concurrent draws take successive
// values of the one sequence.
int randomInt();

// Restart the sequence from a seed (srand semantics).
void seedRandom(unsigned seed);

// Reseed from the wall clock in whole seconds, unless a test pinned the seed.
void seedRandomFromClock();

// Tests: make seedRandomFromClock() use this seed until unpinRandomSeed().
void pinRandomSeed(unsigned seed);
void unpinRandomSeed();

} // namespace zarn
