/*
 * Sets two glibc malloc thresholds, trying the second even if the first is refused.
 */
#include "start/heap.hpp"

#include <malloc.h>

namespace vorn_3d::startup {

bool keep_heap() {
    const bool trim = mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD) == 1;
    return trim && mmap;
}

}  // namespace vorn_3d::startup
