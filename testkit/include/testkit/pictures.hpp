#pragma once
// Where tests leave pictures and videos for a person to look at: build/pictures, beside the
// build folder of the test program.

#include <filesystem>

namespace testkit {

// The folder (made when missing).
std::filesystem::path pictures_dir();

// Copies `file` into it as `name`, replacing an older copy.
void keep_picture(const std::filesystem::path& file, const std::filesystem::path& name);

}  // namespace testkit
