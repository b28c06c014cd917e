/*
 * Finds or creates the folder that keeps test pictures and copies files into it, replacing earlier
 * ones.
 */
#include "testkit/pictures.hpp"

namespace testkit {

namespace fs = std::filesystem;

fs::path pictures_dir() {
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    // A program /b/bin/t gives /b/pictures; if the link cannot be read, the working directory
    // replaces /b/bin.
    const fs::path dir = (ec ? fs::current_path() : program.parent_path()).parent_path() / "pictures";
    fs::create_directories(dir);
    return dir;
}

void keep_picture(const fs::path& file, const fs::path& name) {
    fs::copy_file(file, pictures_dir() / name, fs::copy_options::overwrite_existing);
}

}  // namespace testkit
