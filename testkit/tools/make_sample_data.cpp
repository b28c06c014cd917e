// make_sample_data FOLDER: writes the test kit's sample world there (terrain and scenery,
// figures, monsters, companions, effects, interface pictures, sounds and tables in the game's
// own formats), so the program can be started without the game's own data.
// make_sample_data --offline-args: prints the arguments of the offline start on that world, one
// a line.
#include "testkit/sample_data.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 2) {
        fmt::print(stderr, "usage: make_sample_data FOLDER | --offline-args\n");
        return 2;
    }
    if (std::string_view(argv[1]) == "--offline-args") {
        for (const std::string& arg : testkit::sample_offline_args())
            fmt::print("{}\n", arg);
        return 0;
    }
    if (auto written = testkit::write_sample_world(argv[1]); !written) {
        fmt::print(stderr, "make_sample_data: {}\n", written.error());
        return 1;
    }
    return 0;
}
