#pragma once
// What the login backdrop and the character screen draw beyond the sample world: the logo
// model, the two sand overlays, the character screen's effect texture and the pictures of the
// character bar and the message window. Written into a folder the sample world is in.

#include <expected>
#include <filesystem>
#include <string>

namespace testkit {

std::expected<void, std::string> write_front_extras(const std::filesystem::path& root);

}  // namespace testkit
