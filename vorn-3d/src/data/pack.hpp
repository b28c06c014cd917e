#pragma once
// The packed data file: a ZIP archive of the data folder, enciphered as a whole with a
// ChaCha20 keystream addressed by absolute file offset, so any stretch of the file can be read
// and deciphered on its own. Only stored and deflated members are read; no ZIP64, no ZIP
// encryption, no multi-disk archives.

#include "data/keys.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn_3d::data::pack {

// One member, as its central directory record gives it.
struct Entry {
    std::uint64_t offset = 0;  // of the local header
    std::uint32_t compressed_size = 0;
    std::uint32_t plain_size = 0;
    std::uint32_t crc32 = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflated

    friend bool operator==(const Entry&, const Entry&) = default;
};

// Lower-cased member name to its entry.
using MemberMap = std::unordered_map<std::string, Entry>;

// The fields of the end of central directory record that the reader uses.
struct EndRecord {
    std::uint16_t entries = 0;
    std::uint32_t directory_size = 0;
    std::uint32_t directory_offset = 0;
};

// The longest tail that can hold the end record: 22 bytes plus the longest comment.
inline constexpr std::uint64_t kEndSearch = 22 + 65535;

// The text for a path that is neither a folder nor a regular file (a FIFO, socket or device).
inline constexpr std::string_view kNotRegular = "not a folder or a regular file";

// A read-only regular file with positioned reads; errors are the operating system's texts, or
// `kNotRegular`. Opening never blocks.
class File {
public:
    static std::expected<File, std::string> open(const std::filesystem::path& path);
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    std::uint64_t size() const { return size_; }
    // Reads exactly `out.size()` bytes at `offset`; a read past the end is an error.
    std::expected<void, std::string> read_exact(std::uint64_t offset,
                                                std::span<std::uint8_t> out) const;

private:
    File(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The text of a read that runs past the end of the file.
inline constexpr std::string_view kShortRead = "unexpected end of file";

// XORs `bytes`, read at absolute file `offset`, with the keystream from that offset on.
// Applying it twice restores the input, so the same step enciphers.
void seal(std::span<std::uint8_t> bytes, std::uint64_t offset, const PackKey& key);

// Reads exactly `length` bytes at `offset` and deciphers them. The range is checked against
// the file's size before anything is allocated.
std::expected<std::vector<std::uint8_t>, std::string> read_at(const File& file,
                                                              std::uint64_t offset,
                                                              std::uint64_t length,
                                                              const PackKey& key);

// Finds the end record in the deciphered tail of a file of `file_size` bytes and checks that
// the central directory it names lies inside the file.
std::expected<EndRecord, std::string> locate_directory(std::span<const std::uint8_t> tail,
                                                       std::uint64_t file_size);

// Parses `entries` records of the deciphered central directory that starts at file offset
// `directory_offset`.
std::expected<MemberMap, std::string> read_directory(std::span<const std::uint8_t> directory,
                                                     std::uint16_t entries,
                                                     std::uint64_t directory_offset);

// Turns a member's raw data into its plain bytes: inflates a deflated member (never producing
// more than one byte beyond its plain size) and checks the length and CRC-32.
std::expected<std::vector<std::uint8_t>, std::string> decode_member(const Entry& entry,
                                                                    std::vector<std::uint8_t> data);

// An opened pack: the file, its key and its member map.
class Archive {
public:
    static std::expected<std::unique_ptr<Archive>, std::string> open(
        const std::filesystem::path& path, const PackKey& key);

    const MemberMap& members() const { return members_; }
    std::uint64_t file_size() const { return file_.size(); }

    // Reads one member's plain bytes. Safe on several threads at once: the file is read with
    // positioned reads, which share no file position, so reads need no lock and members are
    // read and decoded side by side.
    std::expected<std::vector<std::uint8_t>, std::string> read(const Entry& entry) const;

    Archive(File file, const PackKey& key, MemberMap members)
        : file_(std::move(file)), key_(key), members_(std::move(members)) {}

private:
    File file_;
    PackKey key_;
    MemberMap members_;
};

}  // namespace vorn_3d::data::pack
