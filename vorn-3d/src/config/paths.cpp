/*
 * Works out the program's folders from the path of its executable and the HOME variable, and reads
 * and replaces whole files through POSIX calls. `Places::current` gathers the folders, and
 * `find_file` and `files_dir` then work from that value alone, so they run on whatever set of
 * folders they are given. Writing goes through a temporary file in the target's own folder:
 * `write_all` fills and closes it, and `move_into_place` gives it the final name.
 */
#include "config/paths.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vorn_3d::paths {

// Tests the path from the inside out: /Apps/Game.app/Contents/MacOS/game gives
// /Apps/Game.app/Contents. Names are compared exactly, and a folder called just ".app" does not
// count, since such a name has no extension.
std::optional<fs::path> bundle_contents_of(const fs::path& exe) {
    const fs::path macos = exe.parent_path();
    if (macos.filename() != "MacOS")
        return std::nullopt;
    const fs::path contents = macos.parent_path();
    if (contents.filename() != "Contents")
        return std::nullopt;
    if (contents.parent_path().extension() != ".app")
        return std::nullopt;
    return contents;
}

std::optional<fs::path> executable() {
    std::error_code ec;
    // This link exists where the system has a Linux-style /proc; elsewhere the read fails and the
    // result is none.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return std::nullopt;
    // This can fail after the link was read, for example when the executable was deleted while
    // running; the link's own text is then used.
    fs::path canonical = fs::canonical(exe, ec);
    if (!ec)
        return canonical;
    return exe;
}

std::optional<fs::path> bundle_contents() {
    const auto exe = executable();
    if (!exe)
        return std::nullopt;
    return bundle_contents_of(*exe);
}

bool is_app() {
    return bundle_contents().has_value();
}

std::optional<fs::path> shipped(std::string_view name) {
    return shipped_in(bundle_contents(), name);
}

std::optional<fs::path> shipped_in(const std::optional<fs::path>& contents, std::string_view name) {
    if (!contents)
        return std::nullopt;
    return *contents / "Resources" / fs::path(name);
}

std::optional<fs::path> player_dir_for(const std::optional<fs::path>& contents,
                                       const std::optional<fs::path>& home) {
    if (!contents || !home)
        return std::nullopt;
    fs::path dir = *home / "Library/Application Support" / "Kelvor3D";
    std::error_code ec;
    // A folder that already exists sets no error here, so the warning below marks a real failure.
    fs::create_directories(dir, ec);
    if (ec)
        vorn_client::log::logger("vorn_3d::paths").warn("{}: {}", dir.string(), ec.message());
    return dir;
}

std::optional<fs::path> player_dir() {
    const char* home = std::getenv("HOME");
    return player_dir_for(bundle_contents(), home ? std::optional<fs::path>(home) : std::nullopt);
}

Places Places::current() {
    Places places;
    places.player_dir = paths::player_dir();
    if (const auto exe = executable(); exe && !exe->parent_path().empty())
        places.exe_dir = exe->parent_path();
    return places;
}

std::optional<fs::path> find_file(const Places& places, std::string_view name) {
    auto is_file = [](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    };
    // With a player folder the search ends here, even when the working folder or the executable's
    // folder has a file of this name.
    if (places.player_dir) {
        fs::path p = *places.player_dir / fs::path(name);
        if (is_file(p))
            return p;
        return std::nullopt;
    }
    if (fs::path p = places.work_dir / fs::path(name); is_file(p))
        return p;
    if (places.exe_dir) {
        if (fs::path p = *places.exe_dir / fs::path(name); is_file(p))
            return p;
    }
    return std::nullopt;
}

fs::path files_dir(const Places& places) {
    return places.player_dir ? *places.player_dir : places.work_dir;
}

std::expected<std::string, std::error_code> read_file(const fs::path& path) {
    // A folder can be opened this way too, but the first read then fails, so it is reported as an
    // error and not as an empty file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(std::error_code(errno, std::system_category()));
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal arrived before any data was read; the same read is tried again.
            if (errno == EINTR)
                continue;
            // The error is kept before `close`, which may overwrite `errno`.
            const std::error_code ec(errno, std::system_category());
            ::close(fd);
            return std::unexpected(ec);
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

namespace {

std::string os_error(int error) {
    return std::error_code(error, std::system_category()).message();
}

// Writes all of `bytes` to `fd` and closes it; the system's error, if any.
int write_all(int fd, std::string_view bytes) {
    // `write` may take fewer bytes than asked, so the loop continues from the count already
    // written.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return error;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so this result counts as a write
    // error and keeps the file from being moved into place.
    if (::close(fd) != 0)
        return errno;
    return 0;
}

// Moves `temp` onto `target`; with `Keep` only where nothing is at `target` yet. A file system
// that cannot rename without replacing makes the new name a second link instead, which fails
// the same way on an existing file.
int move_into_place(const fs::path& temp, const fs::path& target, Existing existing) {
    if (existing == Existing::Replace)
        return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two errors mean that the file system or the kernel lacks the no-replace rename.
    // Others, such as "File exists", are final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(temp.c_str(), target.c_str()) != 0)
        return errno;
    ::unlink(temp.c_str());
    return 0;
}

}  // namespace

std::expected<void, std::string> write_replacing(const fs::path& target, std::string_view bytes,
                                                 Existing existing) {
    static std::atomic<unsigned> counter{0};
    fs::path temp = target;
    // Process id and counter keep names apart between processes and between threads, as in
    // settings.toml.4321-0.new. Staying in the target's folder keeps the rename within one file
    // system.
    temp += fmt::format(".{}-{}.new", ::getpid(), counter++);
    // `O_EXCL` makes a leftover file of the same name an error instead of writing into it. On that
    // failure nothing is removed, since the file is not this call's own.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::unexpected(os_error(errno));
    int error = write_all(fd, bytes);
    if (error == 0)
        error = move_into_place(temp, target, existing);
    if (error == 0)
        return {};
    ::unlink(temp.c_str());
    return std::unexpected(os_error(error));
}

std::expected<void, std::string> write_replacing(const fs::path& target,
                                                 std::span<const std::uint8_t> bytes,
                                                 Existing existing) {
    return write_replacing(
        target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        existing);
}

}  // namespace vorn_3d::paths
