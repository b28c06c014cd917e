#pragma once
// Where the program runs from and where it keeps its files.
//
// The application-bundle test is a pure function of the executable's path: a bundle is
// <name>.app/Contents/MacOS/<program>. Only under a bundle is there a per-user player folder;
// from a shell the program keeps its files in the working folder or beside the executable.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace vorn_3d::paths {

namespace fs = std::filesystem;

// The bundle's Contents folder when `exe` lies in a bundle, else none. Pure: no file access.
std::optional<fs::path> bundle_contents_of(const fs::path& exe);

// The path of the running executable, made canonical when that works; none when it cannot be
// had.
std::optional<fs::path> executable();

// The bundle detection for the running executable.
std::optional<fs::path> bundle_contents();

// Does the running executable lie in a bundle?
bool is_app();

// Under a bundle: Contents/Resources/<name> (whether or not it exists); otherwise none.
std::optional<fs::path> shipped(std::string_view name);
std::optional<fs::path> shipped_in(const std::optional<fs::path>& contents, std::string_view name);

// The player folder for a bundle's Contents folder and a home folder: none unless both are
// given; else <home>/Library/Application Support/Kelvor3D, created if missing. A failure to
// create it is logged and the path still returned.
std::optional<fs::path> player_dir_for(const std::optional<fs::path>& contents,
                                       const std::optional<fs::path>& home);

// The player folder of this run (bundle and HOME).
std::optional<fs::path> player_dir();

// The folders in which the program looks for its files. Tests build their own.
struct Places {
    std::optional<fs::path> player_dir;
    fs::path work_dir;  // empty: relative to the working folder
    std::optional<fs::path> exe_dir;

    // The places of this run.
    static Places current();
};

// A file found like the settings file: with a player folder only <player_dir>/<name>; else
// <work_dir>/<name>, then <exe_dir>/<name>. The first existing regular file; else none.
std::optional<fs::path> find_file(const Places& places, std::string_view name);

// The folder of the files kept per player (caches, lookup lists): the player folder, else the
// working folder.
fs::path files_dir(const Places& places);

// The whole file as bytes, or the system's error.
std::expected<std::string, std::error_code> read_file(const fs::path& path);

// What writing a file does with a file already at its path.
enum class Existing {
    Replace,  // the new file takes its place
    Keep,     // the existing file stays and the write fails ("File exists")
};

// Writes `bytes` to a temporary file beside `target` (permissions 0666 before the umask) and,
// once all of it is written and closed, renames it onto `target`: a reader never sees a
// half-written file, and a write that fails (a full disk, a file-size limit, a read-only
// folder) leaves whatever was at `target` before. On failure the temporary file is removed and
// the system's error text returned. Writers of the same target at once each use a temporary
// name of their own.
std::expected<void, std::string> write_replacing(const fs::path& target, std::string_view bytes,
                                                 Existing existing = Existing::Replace);
std::expected<void, std::string> write_replacing(const fs::path& target,
                                                 std::span<const std::uint8_t> bytes,
                                                 Existing existing = Existing::Replace);

}  // namespace vorn_3d::paths
