// glibc's srand/rand sequence (random_r's TYPE_3 additive feedback generator), so that the
// browser build, whose C library has another rand, makes the desktop's mazes for the same second.
#pragma once

// The names the two functions are defined under: the C library's own in the browser build, where
// they take the place of its srand and rand; a host test defines others to set them beside glibc's.
#ifndef GLIBC_SRAND
#define GLIBC_SRAND srand
#define GLIBC_RAND rand
#endif

extern "C" {
// Starts the sequence from a seed as glibc's srand does (0 seeds as 1). Called by the maze generator.
void GLIBC_SRAND(unsigned int seed);
// The next number of the sequence, from 0 to 2^31 - 1; before any seeding, as after seeding with 1.
int GLIBC_RAND(void);
}
