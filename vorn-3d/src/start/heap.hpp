#pragma once
// How the program's heap is kept. The frame's lists keep their storage from frame to frame, but
// the GL driver allocates and frees large blocks every frame: with glibc's defaults those come
// from fresh mappings, or the freed top of the heap is handed back to the system, and the next
// frame faults every page of them in again (hundreds of page faults a frame).

namespace vorn_3d::startup {

// The allocator's trim and mmap thresholds, set once before anything allocates much.
inline constexpr int TRIM_THRESHOLD = 128 << 20;  // the free heap top kept before trimming
inline constexpr int MMAP_THRESHOLD = 32 << 20;   // blocks this large and above are mapped

// Sets both thresholds; a fixed mmap threshold also stops glibc from moving it by itself.
// Returns false when the allocator refused one of them.
bool keep_heap();

}  // namespace vorn_3d::startup
