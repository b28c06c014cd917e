#pragma once
// Monster models for a sample folder: the sample world carries none of its own.

#include <expected>
#include <filesystem>
#include <string>

namespace testkit {

// Writes two monster models into the sample folder at `root`: a low green beast for model 403
// (class 0) and a tall red one for model 405 (class 2), with their textures.
std::expected<void, std::string> write_sample_monsters(const std::filesystem::path& root);

}  // namespace testkit
