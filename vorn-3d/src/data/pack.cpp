/*
 * Pulls single members out of a ZIP archive stored under an offset-addressed keystream.
 * `Archive::open` deciphers the file's tail, finds the end record there, then deciphers and parses
 * the central directory into a map of entries. `Archive::read` takes one entry, steps over its
 * local header, and deciphers, decodes and checks the data. Each read passes the same absolute
 * offset to the file and to `seal`, because a mismatch would turn the bytes into noise. Bad files
 * come back as error texts, while a failing cipher library ends the process.
 */
#include "data/pack.hpp"

#include "data/text.hpp"

#include <fmt/format.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn_3d::data::pack {

namespace {

// Takes the error number as an argument, so a caller can save `errno` before a cleanup call
// changes it.
std::string os_text(int err) {
    return std::error_code(err, std::system_category()).message();
}

// Little-endian and without a bounds check: the caller makes sure that `at + 1` lies inside `b`.
// Bytes 50 4B read as 0x4B50.
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::size_t at) {
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never
    // passes through a signed int.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// ZIP signatures as little-endian words: this one lies on disk as the bytes 50 4B 05 06.
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
// Lengths of the fixed part of a central record and of a local header; the variable-length name
// and extra field follow it.
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

// Aborts instead of reporting: `seal` returns nothing, so carrying on would hand still enciphered
// bytes to the caller as if they were plain.
[[noreturn]] void cipher_failure() {
    std::fputs("vorn-3d: the ChaCha20 keystream is unavailable\n", stderr);
    std::abort();
}

const EVP_CIPHER* chacha20() {
    // Fetched once: implicit fetching on every init costs more than a small read.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "ChaCha20", nullptr);
    if (cipher == nullptr)
        cipher_failure();
    return cipher;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Starts the thread's cipher context at a key and IV. The cipher is bound on first use only;
// later starts just load the key and IV, which is much cheaper for small reads.
EVP_CIPHER_CTX* start_cipher(const std::uint8_t* key, const std::uint8_t* iv) {
    // One context per thread, so parallel reads share no cipher state. The thread keeps ownership
    // of the returned pointer, and the next start on that thread resets its keystream position.
    thread_local std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    thread_local bool bound = false;
    if (!ctx)
        cipher_failure();
    // A null cipher tells OpenSSL to keep the one already set in the context. `bound` turns true
    // only after a start has succeeded.
    if (EVP_EncryptInit_ex2(ctx.get(), bound ? nullptr : chacha20(), key, iv, nullptr) != 1) {
        cipher_failure();
    }
    bound = true;
    return ctx.get();
}

// Written byte by byte, so the layout is little-endian whatever the host's byte order.
void put_le32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

// ---------------------------------------------------------------- file

std::expected<File, std::string> File::open(const std::filesystem::path& path) {
    // A FIFO or a device would block the open or the reads for good: only a regular file is
    // opened, and the open itself never waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::unexpected(os_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since `close` may overwrite `errno`.
        const int err = errno;
        ::close(fd);
        return std::unexpected(os_text(err));
    }
    // Tested on the open descriptor rather than the path, so the answer concerns the very file
    // that will be read.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::unexpected(std::string(kNotRegular));
    }
    // The size is taken once, and later range checks use this value. If the file shrinks
    // afterwards, `read_exact` meets the end and reports a short read.
    return File(fd, static_cast<std::uint64_t>(st.st_size));
}

File::File(File&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    // Ownership of the descriptor moves; without this both objects would close the same number.
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    // Without this test a self-move would close the descriptor and lose it.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::expected<void, std::string> File::read_exact(std::uint64_t offset,
                                                  std::span<std::uint8_t> out) const {
    // `pread` may deliver fewer bytes than asked, so the loop goes on from `done` until the span
    // is full. An empty span succeeds without a system call.
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        // `pread` takes a signed offset; a larger value would turn negative in the cast.
        if (at > static_cast<std::uint64_t>(LLONG_MAX))
            return std::unexpected(std::string(kShortRead));
        const std::size_t want = std::min<std::size_t>(out.size() - done, 1u << 30);
        const ssize_t got = ::pread(fd_, out.data() + done, want, static_cast<off_t>(at));
        if (got < 0) {
            // A signal arrived before any byte was read: `done` is unchanged, so the same request
            // is repeated.
            if (errno == EINTR)
                continue;
            return std::unexpected(os_text(errno));
        }
        // Zero means the end of the file. Without this exit the loop would never finish.
        if (got == 0)
            return std::unexpected(std::string(kShortRead));
        done += static_cast<std::size_t>(got);
    }
    return {};
}

// ---------------------------------------------------------------- keystream

void seal(std::span<std::uint8_t> bytes, std::uint64_t offset, const PackKey& key) {
    // One cipher start per stretch: the keystream position is kept by the cipher, so a long
    // read needs no buffer of its own. A stretch never crosses a point where the low counter
    // word wraps (every 2^38 bytes) and stays below the cipher call's int length.
    constexpr std::uint64_t kWrap = std::uint64_t{1} << 38;
    constexpr std::size_t kMaxCall = std::size_t{1} << 30;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint64_t at = offset + done;
        // With `at` 100 bytes before a wrap and 300 bytes to do, the first piece is 100 bytes. The
        // next starts on the wrap, where the remainder is 0 and the distance a full 2^38, so it
        // takes the other 200.
        const std::uint64_t to_wrap = kWrap - (at % kWrap);
        const std::size_t piece = static_cast<std::size_t>(
            std::min<std::uint64_t>({bytes.size() - done, to_wrap, kMaxCall}));
        // ChaCha20 makes its keystream in blocks of 64 bytes, so the block number is the cipher's
        // counter.
        const std::uint64_t block = at / 64;
        std::uint8_t iv[16];
        // The 16 IV bytes fill state words 12 to 15: the block counter, low word first, then the
        // stream id. At offset 2^38 the block is 2^32, which gives a low word of 0 and a high word
        // of 1.
        put_le32(iv, static_cast<std::uint32_t>(block));
        put_le32(iv + 4, static_cast<std::uint32_t>(block >> 32));
        put_le32(iv + 8, key.stream_low);
        put_le32(iv + 12, key.stream_high);
        EVP_CIPHER_CTX* ctx = start_cipher(key.key.data(), iv);
        int out_len = 0;
        // The cipher can only start at a block's first byte, so the keystream before `at` is drawn
        // into `scratch` and dropped. For offset 130 the block is 2 and `skip` is 2, and the first
        // data byte then meets keystream byte 130.
        const int skip = static_cast<int>(at % 64);
        if (skip > 0) {
            std::uint8_t scratch[64] = {};
            if (EVP_EncryptUpdate(ctx, scratch, &out_len, scratch, skip) != 1)
                cipher_failure();
        }
        std::uint8_t* p = bytes.data() + done;
        if (EVP_EncryptUpdate(ctx, p, &out_len, p, static_cast<int>(piece)) != 1) {
            cipher_failure();
        }
        done += piece;
    }
}

namespace {

bool in_file(const File& file, std::uint64_t offset, std::uint64_t length) {
    // Compared by subtraction because `offset + length` could wrap around. The first test must
    // come first: it keeps `file.size() - offset` from going below zero.
    return offset <= file.size() && length <= file.size() - offset;
}

// Fills `out` from `offset`, still enciphered; the range is checked first.
std::expected<void, std::string> read_raw_into(const File& file, std::uint64_t offset,
                                               std::span<std::uint8_t> out) {
    if (!in_file(file, offset, out.size()))
        return std::unexpected(std::string(kShortRead));
    return file.read_exact(offset, out);
}

// Reads exactly `length` bytes at `offset`, still enciphered; the range is checked before
// anything is allocated.
std::expected<std::vector<std::uint8_t>, std::string> read_raw(const File& file,
                                                               std::uint64_t offset,
                                                               std::uint64_t length) {
    if (!in_file(file, offset, length))
        return std::unexpected(std::string(kShortRead));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length));
    if (auto r = file.read_exact(offset, out); !r)
        return std::unexpected(r.error());
    return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_at(const File& file,
                                                              std::uint64_t offset,
                                                              std::uint64_t length,
                                                              const PackKey& key) {
    auto out = read_raw(file, offset, length);
    // The keystream position is the file offset just read from, not an index into `out`.
    if (out)
        seal(*out, offset, key);
    return out;
}

// ---------------------------------------------------------------- directory

std::expected<EndRecord, std::string> locate_directory(std::span<const std::uint8_t> tail,
                                                       std::uint64_t file_size) {
    // Guards the subtraction below, which would wrap for a shorter tail.
    if (tail.size() < 4)
        return std::unexpected(std::string("not a zip archive"));
    // The match nearest the end of the file is taken, whatever lies before it.
    std::size_t at = tail.size() - 4;
    // The signature is tested before the `at == 0` exit, so a record at the very start of the tail
    // is still found. For a bare 22-byte archive `at` runs from 18 down to 0.
    while (u32_at(tail, at) != kEndSignature) {
        if (at == 0)
            return std::unexpected(std::string("not a zip archive"));
        --at;
    }
    // The fixed record has 18 bytes after its signature, and the fields read below end at `at +
    // 19`, so they stay inside the tail.
    if (tail.size() - at - 4 < 18)
        return std::unexpected(std::string("not a zip archive"));
    EndRecord end{
        .entries = u16_at(tail, at + 10),
        .directory_size = u32_at(tail, at + 12),
        .directory_offset = u32_at(tail, at + 16),
    };
    // These all-ones values are ZIP's marker that the real number stands in a ZIP64 record.
    if (end.entries == 0xFFFF || end.directory_offset == 0xFFFFFFFF) {
        return std::unexpected(std::string("a zip64 archive"));
    }
    // Widened to 64 bits before adding, so two large 32-bit fields cannot wrap to a small sum.
    if (std::uint64_t{end.directory_offset} + end.directory_size > file_size) {
        return std::unexpected(std::string("a broken central directory"));
    }
    return end;
}

std::expected<MemberMap, std::string> read_directory(std::span<const std::uint8_t> directory,
                                                     std::uint16_t entries,
                                                     std::uint64_t directory_offset) {
    const std::string broken = "a broken central directory";
    MemberMap members;
    // The directory's own length bounds the reservation, so an overstated entry count costs no
    // memory.
    members.reserve(std::min<std::size_t>(entries, directory.size() / kCentralSize));
    std::uint64_t at = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        // `at` may already lie past the end, because the extra and comment lengths are added below
        // without a check. `left` is then 0 and the next record is refused.
        const std::uint64_t left = at < directory.size() ? directory.size() - at : 0;
        if (left < kCentralSize)
            return std::unexpected(broken);
        const auto rec = directory.subspan(static_cast<std::size_t>(at));
        if (u32_at(rec, 0) != kCentralSignature)
            return std::unexpected(broken);
        const std::uint16_t name_len = u16_at(rec, 28);
        const std::uint16_t extra_len = u16_at(rec, 30);
        const std::uint16_t comment_len = u16_at(rec, 32);
        // Only the name needs this check, since the extra field and the comment are skipped
        // unread.
        if (left < kCentralSize + name_len)
            return std::unexpected(broken);
        const std::string_view raw(reinterpret_cast<const char*>(rec.data()) + kCentralSize,
                                   name_len);
        // This is the map key, so lookups must use a lower-cased name too.
        std::string name = ascii_lower(utf8_lossy(raw));
        const std::uint16_t flags = u16_at(rec, 8);
        // Bit 0 is ZIP's encryption flag. One such record fails the whole directory.
        if (flags & 1)
            return std::unexpected(fmt::format("{}: encrypted", name));
        // Advanced before the folder test, so that `continue` also moves on to the next record. A
        // name of 10 and an extra field of 4 bytes give a step of 60.
        at += kCentralSize + name_len + extra_len + comment_len;
        if (name.ends_with('/'))
            continue;
        const Entry entry{
            .offset = u32_at(rec, 42),
            .compressed_size = u32_at(rec, 20),
            .plain_size = u32_at(rec, 24),
            .crc32 = u32_at(rec, 16),
            .method = u16_at(rec, 10),
        };
        // After this check 0 and 8 are the only methods in the map, so `Archive::read` need only
        // tell 0 from the rest.
        if (entry.method != 0 && entry.method != 8) {
            return std::unexpected(fmt::format("{}: compression method {}", name, entry.method));
        }
        // `offset` is 64 bits wide, so the sum cannot wrap.
        if (entry.offset + entry.compressed_size > directory_offset) {
            return std::unexpected(fmt::format("{}: past the end of the files", name));
        }
        // Of two records whose names are equal after lower-casing, the later one wins.
        members.insert_or_assign(std::move(name), entry);
    }
    return members;
}

// ---------------------------------------------------------------- members

namespace {

// Deflate cannot expand a byte of input into more than 1032 bytes of output; bounding the
// buffer by it keeps a lying plain size from reserving memory the data cannot fill.
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::expected<std::vector<std::uint8_t>, std::string> inflate_raw(std::span<const std::uint8_t> in,
                                                                  std::uint64_t limit) {
    // Ten bytes of input allow at most 10 * 1032 + 1024 = 11344 bytes of output, even if `limit`
    // is far larger.
    const std::uint64_t cap =
        std::min<std::uint64_t>(limit, std::uint64_t{in.size()} * kMaxInflateRatio + 1024);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cap));
    z_stream zs{};
    // Negative window bits select raw deflate without a zlib header or checksum, the form ZIP
    // members use.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        return std::unexpected(std::string(zs.msg ? zs.msg : "inflate unavailable"));
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    std::uint64_t produced = 0;
    std::string error;
    for (;;) {
        // Also true on the first pass, as `zs` starts zeroed, so this block both sets up and
        // renews the output window. Windows are capped at 1 GiB to fit zlib's `uInt`.
        if (zs.avail_out == 0) {
            if (produced == cap)
                break;  // full: a longer stream is cut here
            zs.next_out = out.data() + produced;
            zs.avail_out = static_cast<uInt>(std::min<std::uint64_t>(cap - produced, 1u << 30));
        }
        const uInt before = zs.avail_out;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (ret == Z_STREAM_END)
            break;
        if (ret == Z_OK)
            continue;
        // Only the output window was full: the top of the loop gives more room, or stops at `cap`.
        if (ret == Z_BUF_ERROR && zs.avail_out == 0)
            continue;
        // Output room was left, so the input ran out before the stream's end.
        if (ret == Z_BUF_ERROR) {
            error = "unexpected end of deflate data";
        } else {
            error = zs.msg ? zs.msg : fmt::format("inflate error {}", ret);
        }
        break;
    }
    inflateEnd(&zs);
    if (!error.empty())
        return std::unexpected(std::move(error));
    out.resize(static_cast<std::size_t>(produced));
    return out;
}

}  // namespace

namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Whole-buffer inflate into at most `limit` bytes (bounded as `inflate_raw` is). None when the
// data is bad or longer than the room: the stream decoder then says why, or cuts it as it does.
std::optional<std::vector<std::uint8_t>> inflate_whole(std::span<const std::uint8_t> in,
                                                       std::uint64_t limit) {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    // Not fatal: the caller falls back to `inflate_raw`, as it does for bad data.
    if (!decompressor)
        return std::nullopt;
    const std::uint64_t cap =
        std::min<std::uint64_t>(limit, std::uint64_t{in.size()} * kMaxInflateRatio + 1024);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(cap));
    std::size_t produced = 0;
    // Passing `produced` lets libdeflate accept a stream shorter than the buffer; with a null
    // pointer it would demand an exact fill.
    const auto result = libdeflate_deflate_decompress(decompressor.get(), in.data(), in.size(),
                                                      out.data(), out.size(), &produced);
    if (result != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    out.resize(produced);
    return out;
}

// Passing the previous result as `crc` continues the sum, so steps taken in order give the CRC of
// the whole.
std::uint32_t crc32_of(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0) {
    return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

// Deciphering and checking run over cache-sized steps, so the bytes are still in the cache
// when the CRC reads them.
constexpr std::size_t kStep = 64 * 1024;

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> decode_member(
    const Entry& entry, std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> plain;
    if (entry.method == 8) {
        // The spare byte exposes a stream that is too long. With a plain size of 100, a 150-byte
        // stream is cut at 101 and fails the length test; cut at 100, it could pass if its first
        // 100 bytes matched the CRC.
        const std::uint64_t limit = std::uint64_t{entry.plain_size} + 1;
        if (auto whole = inflate_whole(data, limit)) {
            plain = std::move(*whole);
        } else {
            // Damaged data: the stream decoder gives the reason.
            auto inflated = inflate_raw(data, limit);
            if (!inflated)
                return std::unexpected(std::move(inflated.error()));
            plain = std::move(*inflated);
        }
    } else {
        plain = std::move(data);
    }
    // The length is compared first, so a wrong size is refused without running the CRC.
    if (plain.size() != entry.plain_size || crc32_of(plain) != entry.crc32) {
        return std::unexpected(std::string("damaged"));
    }
    return plain;
}

std::expected<std::unique_ptr<Archive>, std::string> Archive::open(
    const std::filesystem::path& path, const PackKey& key) {
    auto file = File::open(path);
    if (!file)
        return std::unexpected(std::move(file.error()));
    const std::uint64_t size = file->size();
    // A file shorter than the search window is read whole: 100 bytes give a length of 100 at
    // offset 0. An empty file gives an empty tail, which `locate_directory` refuses.
    const std::uint64_t tail_len = std::min(size, kEndSearch);
    auto tail = read_at(*file, size - tail_len, tail_len, key);
    if (!tail)
        return std::unexpected(std::move(tail.error()));
    auto end = locate_directory(*tail, size);
    if (!end)
        return std::unexpected(std::move(end.error()));
    auto directory = read_at(*file, end->directory_offset, end->directory_size, key);
    if (!directory)
        return std::unexpected(std::move(directory.error()));
    auto members = read_directory(*directory, end->entries, end->directory_offset);
    // The error is copied, not moved: g++ 12 at -O3 takes the moved-from string's destruction
    // for the freeing of an object not on the heap (-Wfree-nonheap-object).
    if (!members)
        return std::unexpected(members.error());
    // The file is handed over last, after its final use here. On the earlier error returns the
    // local `File` closes the descriptor.
    return std::make_unique<Archive>(std::move(*file), key, std::move(*members));
}

std::expected<std::vector<std::uint8_t>, std::string> Archive::read(const Entry& entry) const {
    std::array<std::uint8_t, kLocalSize> header;
    if (auto r = read_raw_into(file_, entry.offset, header); !r)
        return std::unexpected(std::move(r.error()));
    seal(header, entry.offset, key_);
    // Checks both the entry's offset and the keystream before the lengths below are used.
    if (u32_at(header, 0) != kLocalSignature) {
        return std::unexpected(std::string("no local header"));
    }
    // The lengths come from the local header, whose extra field may differ in size from the
    // central one. Offset 1000 with a name of 12 and an extra field of 4 bytes puts the data at
    // 1046.
    const std::uint64_t start = entry.offset + kLocalSize + u16_at(header, 26) + u16_at(header, 28);
    if (entry.method != 0) {
        auto data = read_raw(file_, start, entry.compressed_size);
        if (!data)
            return std::unexpected(std::move(data.error()));
        seal(*data, start, key_);
        return decode_member(entry, std::move(*data));
    }
    // A stored member is read, deciphered and its CRC taken one step at a time, so each step is
    // still in the cache for the next pass over it.
    if (!in_file(file_, start, entry.compressed_size))
        return std::unexpected(std::string(kShortRead));
    // The range check above used the compressed size but the loop reads `plain_size` bytes, so the
    // two must agree. This also bounds the allocation by the file's size.
    if (entry.compressed_size != entry.plain_size)
        return std::unexpected(std::string("damaged"));
    std::vector<std::uint8_t> bytes(entry.plain_size);
    std::uint32_t crc = 0;
    // A member of 150000 bytes takes steps of 65536, 65536 and 18928. An empty one takes none and
    // keeps a CRC of 0, which is the CRC-32 of no data.
    for (std::size_t at = 0; at < bytes.size(); at += kStep) {
        const auto step = std::span(bytes).subspan(at, std::min(kStep, bytes.size() - at));
        if (auto r = file_.read_exact(start + at, step); !r)
            return std::unexpected(std::move(r.error()));
        // `start + at` need not be a multiple of 64; `seal` skips into the block itself.
        seal(step, start + at, key_);
        crc = crc32_of(step, crc);
    }
    if (crc != entry.crc32)
        return std::unexpected(std::string("damaged"));
    return bytes;
}

}  // namespace vorn_3d::data::pack
