// make_sample_data [--numbered-texts] FOLDER: writes the test kit's sample world there (terrain
// and scenery, figures, monsters, companions, effects, interface pictures, sounds, music and
// tables in the game's own formats), so the program can be started without the game's own
// data. With --numbered-texts every game text reads "Text n", to show where a label comes from.
// make_sample_data --offline-args: prints the arguments of the offline start on that world, one
// a line.
#include "testkit/sample_data.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    const auto usage = [] {
        fmt::print(stderr, "usage: make_sample_data [--numbered-texts] FOLDER | --offline-args\n");
        return 2;
    };
    if (argc == 2 && std::string_view(argv[1]) == "--offline-args") {
        for (const std::string& arg : testkit::sample_offline_args())
            fmt::print("{}\n", arg);
        return 0;
    }
    testkit::SampleOptions options;
    const char* folder = nullptr;
    if (argc == 2 && !std::string_view(argv[1]).starts_with("--")) {
        folder = argv[1];
    } else if (argc == 3 && std::string_view(argv[1]) == "--numbered-texts") {
        options.numbered_texts = true;
        folder = argv[2];
    } else {
        return usage();
    }
    if (auto written = testkit::write_sample_world(folder, options); !written) {
        fmt::print(stderr, "make_sample_data: {}\n", written.error());
        return 1;
    }
    return 0;
}
