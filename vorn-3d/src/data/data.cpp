/*
 * Turns a game name into file bytes, from either a folder on disk or the packed archive.
 * DataDir::open picks the source kind once; read and exists then pass the name through
 * normalize_name and look it up in the archive's member table or, for a folder, through
 * Source::resolve. Copies of a DataDir share one source, so they also share its cached folder
 * listings, which a mutex guards. Expected failures come back as values: a ReadError from read, a
 * string from open.
 */
#include "data/data.hpp"

#include "data/text.hpp"

#include <fmt/format.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn_3d::data {

std::string normalize_name(std::string_view name) {
    std::string s = ascii_lower(name);
    for (char& c : s) {
        if (c == '\\')
            c = '/';
    }
    std::string_view rest = s;
    // Repeated prefixes all go: "data/data/local/text.bmd" becomes "local/text.bmd".
    while (rest.starts_with("data/"))
        rest.remove_prefix(5);
    std::string trimmed(rest);

    // The text is already lower case, so "JPG" matches too. In "object1/tree01.jpg" the dot is at
    // 14 and the three characters from 15 become "ozj". A final dot is dropped, and a dot in a
    // folder name gives an ending with a slash in it, which matches nothing.
    if (const auto dot = trimmed.rfind('.'); dot != std::string::npos) {
        const std::string_view ext = std::string_view(trimmed).substr(dot + 1);
        if (ext.empty()) {
            trimmed.erase(dot);
        } else if (ext == "jpg") {
            trimmed.replace(dot + 1, 3, "ozj");
        } else if (ext == "tga") {
            trimmed.replace(dot + 1, 3, "ozt");
        } else if (ext == "bmp") {
            trimmed.replace(dot + 1, 3, "ozb");
        }
    }

    std::string out;
    out.reserve(trimmed.size());
    std::size_t start = 0;
    // Rejoins the non-empty segments, so "a//b/" gives "a/b". Input of only slashes gives an empty
    // string, which callers treat as not found.
    while (start <= trimmed.size()) {
        std::size_t end = trimmed.find('/', start);
        if (end == std::string::npos)
            end = trimmed.size();
        if (end > start) {
            if (!out.empty())
                out += '/';
            out.append(trimmed, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

namespace {

// Maps lookup keys to the names on disk. A path that can't be listed, such as a plain file, gives
// an empty listing, so lookups below it simply miss.
Source::Folder::Listing list_folder(const std::filesystem::path& path) {
    Source::Folder::Listing listing;
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec)
        return listing;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::string on_disk = it->path().filename().native();
        // The value keeps the raw name, since the lower-cased key may not open on a case-sensitive
        // file system. If two entries differ only in case, the one listed last wins.
        listing.insert_or_assign(ascii_lower(utf8_lossy(on_disk)), on_disk);
    }
    return listing;
}

std::expected<std::vector<std::uint8_t>, ReadError> read_whole(const std::filesystem::path& path) {
    const auto os_error = [](int err) {
        const std::error_code code(err, std::system_category());
        return std::unexpected(ReadError{ErrorKind::Os, code, code.message()});
    };
    // Never blocks: a FIFO or device in the folder is refused once opened, before any read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return os_error(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is saved first because close may change it.
        const int err = errno;
        ::close(fd);
        return os_error(err);
    }
    // Opening a folder read-only succeeds on POSIX systems, so the error is raised here by hand.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return os_error(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(ReadError{ErrorKind::InvalidData, {},
                                         fmt::format("{}: {}", path.string(), pack::kNotRegular)});
    }
    std::vector<std::uint8_t> out;
    // The size is only a reservation hint; the loop below reads until end of file, whatever the
    // size said.
    if (st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return os_error(err);
        }
        if (got == 0)
            break;
        out.insert(out.end(), chunk, chunk + got);
    }
    ::close(fd);
    return out;
}

}  // namespace

// Walks the name one segment at a time. For "local/text.bmd" the root listing (key "") may give
// "Local", then the listing under key "local/" gives the file's own name.
std::optional<std::filesystem::path> Source::resolve(std::string_view normalized) const {
    const Folder* f = folder();
    if (f == nullptr || normalized.empty())
        return std::nullopt;
    std::filesystem::path path = f->root;
    std::string key;
    std::size_t start = 0;
    while (start < normalized.size()) {
        std::size_t end = normalized.find('/', start);
        if (end == std::string_view::npos)
            end = normalized.size();
        const std::string segment(normalized.substr(start, end - start));
        start = end + 1;
        std::string on_disk;
        {
            // The lock is held while listing, so threads don't list the same folder twice, and the
            // name is copied out before release. Listings are never refreshed: a file added after
            // its folder was listed stays unseen.
            std::lock_guard guard(f->lock);
            auto listing = f->listings.find(key);
            if (listing == f->listings.end()) {
                listing = f->listings.emplace(key, list_folder(path)).first;
            }
            // Directory iteration leaves out "." and "..", so a ".." segment finds no entry and
            // the lookup ends.
            const auto hit = listing->second.find(segment);
            if (hit == listing->second.end())
                return std::nullopt;
            on_disk = hit->second;
        }
        path /= on_disk;
        key += segment;
        key += '/';
    }
    return path;
}

std::expected<DataDir, std::string> DataDir::open(const std::filesystem::path& path,
                                                  const DataKeys& keys) {
    auto shared = std::make_shared<const DataKeys>(keys);
    // The type is read without opening: a FIFO, socket or device is refused here, unopened.
    struct stat st {};
    // A failed stat isn't reported here; the path goes on to the archive open, whose error is
    // returned with the path in front.
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return DataDir(std::make_shared<const Source>(path), std::move(shared));
        if (!S_ISREG(st.st_mode))
            return std::unexpected(fmt::format("{}: {}", path.string(), pack::kNotRegular));
    }
    auto archive = pack::Archive::open(path, keys.pack);
    if (!archive)
        return std::unexpected(fmt::format("{}: {}", path.string(), archive.error()));
    return DataDir(std::make_shared<const Source>(std::move(*archive)), std::move(shared));
}

std::expected<std::vector<std::uint8_t>, ReadError> DataDir::read(std::string_view name) const {
    const std::string normalized = normalize_name(name);
    const auto not_found = [&] {
        return std::unexpected(
            ReadError{ErrorKind::NotFound, {}, fmt::format("no such data file: {}", name)});
    };
    if (normalized.empty())
        return not_found();
    if (const Source::Pack* p = source_->pack()) {
        // The normalised name is used as the key directly, so only members stored under that form
        // are found.
        const auto hit = p->archive->members().find(normalized);
        if (hit == p->archive->members().end())
            return not_found();
        auto bytes = p->archive->read(hit->second);
        if (!bytes) {
            return std::unexpected(ReadError{
                ErrorKind::InvalidData, {}, fmt::format("{}: {}", normalized, bytes.error())});
        }
        return std::move(*bytes);
    }
    const auto path = source_->resolve(normalized);
    if (!path)
        return not_found();
    return read_whole(*path);
}

// True means the name was found, not that read will succeed: in a folder source a subfolder's name
// also resolves, and reading it gives an Os error.
bool DataDir::exists(std::string_view name) const {
    const std::string normalized = normalize_name(name);
    if (normalized.empty())
        return false;
    if (const Source::Pack* p = source_->pack())
        return p->archive->members().contains(normalized);
    return source_->resolve(normalized).has_value();
}

}  // namespace vorn_3d::data
