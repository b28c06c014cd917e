/*
 * Gives a test its own folder under the system's temporary directory for as long as the object
 * lives. The constructor creates it, the file calls take names relative to it, and the destructor
 * removes the whole tree. Failing to create, write or open something throws, while the existence
 * check and the destructor work through error codes.
 */
#include "testkit/scratch_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testkit {

ScratchDir::ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    // mkdtemp fills in the X characters inside templ itself, so path_ can only be taken
    // afterwards.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

ScratchDir::~ScratchDir() {
    // The error_code overloads report failures here instead of throwing out of a destructor.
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

void ScratchDir::write(std::string_view name, std::string_view bytes) const {
    const auto p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

std::string ScratchDir::read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + (path_ / name).string());
    std::ostringstream s;
    // An empty file inserts nothing and sets the fail bit on s, but str() still returns an empty
    // string.
    s << in.rdbuf();
    return s.str();
}

bool ScratchDir::exists(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::exists(path_ / name, ec);
}

}  // namespace testkit
