#pragma once
// Heap accounting for the memory figures: a binary that links this replaces
// operator new and delete with counting ones. Counting is off until asked, so
// timed runs pay nothing for it.

namespace bench::heap {

// Forgets what was counted and counts from now on.
void Contar();
// Stops counting.
void Parar();
// The most bytes in use at once since Contar().
long long Pico();

}  // namespace bench::heap
