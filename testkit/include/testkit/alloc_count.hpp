#pragma once
// Counts the program's own heap allocations (the GL driver allocates with malloc and is not
// counted). Linking this in replaces the global operator new of the program that calls it.

#include <cstdint>

namespace testkit {

// Allocations made through operator new since the program started.
std::uint64_t allocation_count();

}  // namespace testkit
