// make_sample_data FOLDER: writes the test kit's sample world there (terrain and scenery,
// figures, monsters, companions, effects, interface pictures, sounds and tables in the game's
// own formats), so the program can be started without the game's own data.
#include "testkit/sample_data.hpp"

#include <fmt/format.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        fmt::print(stderr, "usage: make_sample_data FOLDER\n");
        return 2;
    }
    if (auto written = testkit::write_sample_world(argv[1]); !written) {
        fmt::print(stderr, "make_sample_data: {}\n", written.error());
        return 1;
    }
    return 0;
}
