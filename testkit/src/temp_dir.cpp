/*
 * Holds the byte-level file helpers and a temporary folder for tests built on them. The folder
 * exists from construction to destruction, and its read and write calls join a relative name to
 * its path and pass the work to the free functions. Those throw when a file cannot be opened or
 * written.
 */
#include "testkit/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace testkit {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    // The call rewrites the template in place, which is why it needs a writable string and why
    // path_ is set after it.
    if (::mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    // A destructor must not throw, so each step reports into ec and removal is still tried after
    // an earlier failure.
    std::error_code ec;
    // Folders made read-only by a test are opened again so they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(std::string_view name, std::string_view bytes) const { write_file(path_ / name, bytes); }

std::string TempDir::read(std::string_view name) const {
    auto bytes = read_file(path_ / name);
    return std::string(bytes.begin(), bytes.end());
}

// An error while looking, such as a folder that may not be searched, counts as not existing.
bool TempDir::exists(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::exists(path_ / name, ec);
}

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // A bare file name has no parent, and create_directories would be handed an empty path.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void write_file(const std::filesystem::path& path, std::string_view text) {
    // Viewing the text as bytes sends both overloads through one writer, with no line ending
    // changed.
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    write_file(path, std::span<const std::uint8_t>(p, text.size()));
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    // The stream buffer iterators take every byte, white space included; an empty file gives an
    // empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testkit
