// The one place that holds the terrain files' built-in scrambling values.
#include "terrain/scramble.hpp"

namespace vorn_3d::terrain {

Scramble default_scramble() {
    return Scramble{
        .table = {0x5c, 0xe1, 0x0b, 0x92, 0x47, 0xad, 0x36, 0xf8, 0x1d, 0x64, 0xc3, 0x7a, 0x29,
                  0xbe, 0x80, 0x53},
        .start = 0x6e,
        .mask = {0xd4, 0x17, 0x9b},
    };
}

}  // namespace vorn_3d::terrain
