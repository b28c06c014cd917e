// The heap settings made at the program's start.

#include "start/heap.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

void* volatile kept = nullptr;  // keeps the compiler from leaving the allocation out

}  // namespace

TEST(Heap, LargeBlocksComeFromTheHeapAndItsFreedTopIsKept) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer brings its own allocator, which glibc's settings do not reach.
    GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
#endif
    ASSERT_TRUE(vorn_3d::startup::keep_heap());
    constexpr std::size_t BLOCK = 8 << 20;  // far above glibc's own mmap threshold
    const struct mallinfo2 before = mallinfo2();
    kept = std::malloc(BLOCK);
    ASSERT_NE(kept, nullptr);
    std::memset(kept, 1, BLOCK);
    const struct mallinfo2 held = mallinfo2();
    // Not a mapping of its own, which the free would unmap and the next one fault in again.
    EXPECT_EQ(held.hblkhd, before.hblkhd);
    EXPECT_GE(held.arena, before.arena + BLOCK);
    std::free(kept);
    kept = nullptr;
    // Freed at the top of the heap, it stays there for the next frame's blocks.
    EXPECT_EQ(mallinfo2().arena, held.arena);
}
