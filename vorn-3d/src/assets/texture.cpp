#include "assets/texture.hpp"

#include "data/text.hpp"

#include <vorn_client/log.hpp>

#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <fmt/format.h>
#include <memory>

namespace vorn_3d::texture {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::texture");
}

constexpr std::size_t OZJ_WRAPPER = 24;
constexpr std::size_t OZT_WRAPPER = 4;
constexpr std::size_t TGA_HEADER = 18;

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool side_ok(std::uint64_t side) {
    return side > 0 && side <= MAX_SIDE;
}

struct TjFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

// The decoder's last error, or the library's own when the handle could not be made.
std::string tj_error(tjhandle handle) {
    return handle ? tjGetErrorStr2(handle) : tjGetErrorStr2(nullptr);
}

// Warnings (corrupt data the decoder would paper over) end the decoding as errors do: a
// damaged picture is not shown half decoded. Progressive files may not loop over scans.
constexpr int kDecodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS | TJFLAG_ACCURATEDCT;

std::optional<Image> decode_jpeg(std::string_view name, std::span<const std::uint8_t> file) {
    if (file.size() < OZJ_WRAPPER)
        return std::nullopt;
    const auto jpeg = file.subspan(OZJ_WRAPPER);
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg.size() > ULONG_MAX)
        return std::nullopt;
    // One decoder per thread: making one allocates, and textures load one after another. A
    // decoder that failed is not trusted with the next file: it is replaced.
    thread_local TjHandle decoder;
    if (!decoder)
        decoder.reset(tjInitDecompress());
    if (!decoder) {
        log().debug("{}: {}", name, tj_error(nullptr));
        return std::nullopt;
    }
    const auto len = static_cast<unsigned long>(jpeg.size());
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    // The header alone says how much the picture would take; refuse oversized ones unread.
    if (tjDecompressHeader3(decoder.get(), jpeg.data(), len, &w, &h, &subsampling, &colorspace) !=
        0) {
        log().debug("{}: {}", name, tj_error(decoder.get()));
        decoder.reset();
        return std::nullopt;
    }
    if (!side_ok(static_cast<std::uint64_t>(std::max(w, 0))) ||
        !side_ok(static_cast<std::uint64_t>(std::max(h, 0))))
        return std::nullopt;
    // Every 8 x 8 block of the full-resolution component costs the file at least one bit, so a
    // header that claims more blocks than the file has bits is refused before the picture's
    // memory is taken: a few bytes cannot make the reader allocate hundreds of megabytes.
    const std::uint64_t blocks = ((static_cast<std::uint64_t>(w) + 7) / 8) *
                                 ((static_cast<std::uint64_t>(h) + 7) / 8);
    if (blocks > std::uint64_t{len} * 8) {
        log().debug("{}: {} x {} does not fit in {} bytes", name, w, h, len);
        return std::nullopt;
    }
    Image image;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    image.alpha = false;
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    if (tjDecompress2(decoder.get(), jpeg.data(), len, image.pixels.data(), w, w * 4, h, TJPF_RGBA,
                      kDecodeFlags) != 0) {
        log().debug("{}: {}", name, tj_error(decoder.get()));
        decoder.reset();
        return std::nullopt;
    }
    return image;
}

// Only width, height and pixel depth of the TGA header are read; the pixels follow the header
// directly, uncompressed BGRA, bottom row first.
std::optional<Image> decode_tga(std::span<const std::uint8_t> file) {
    if (file.size() < OZT_WRAPPER + TGA_HEADER)
        return std::nullopt;
    const std::uint32_t w = le16(file, OZT_WRAPPER + 12);
    const std::uint32_t h = le16(file, OZT_WRAPPER + 14);
    const std::uint8_t depth = file[OZT_WRAPPER + 16];
    if (depth != 32 || w == 0 || h == 0)
        return std::nullopt;
    // 65535 × 65535 × 4 does not fit 32 bits; the size check must not wrap.
    const std::uint64_t row = std::uint64_t{w} * 4;
    if (file.size() < OZT_WRAPPER + TGA_HEADER + row * h || !side_ok(w) || !side_ok(h))
        return std::nullopt;
    Image image;
    image.width = w;
    image.height = h;
    image.alpha = true;
    image.pixels.resize(row * h);
    const std::uint8_t* stored = file.data() + OZT_WRAPPER + TGA_HEADER;
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* src = stored + (h - 1 - r) * row;
        std::uint8_t* dst = image.pixels.data() + r * row;
        for (std::uint64_t x = 0; x < row; x += 4) {
            dst[x] = src[x + 2];
            dst[x + 1] = src[x + 1];
            dst[x + 2] = src[x];
            dst[x + 3] = src[x + 3];
        }
    }
    return image;
}

}  // namespace

std::optional<Image> decode_bytes(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (name.size() < 4)
        return std::nullopt;
    const std::string ending = data::ascii_lower(name.substr(name.size() - 4));
    if (ending == ".jpg" || ending == ".ozj")
        return decode_jpeg(name, bytes);
    if (ending == ".tga" || ending == ".ozt")
        return decode_tga(bytes);
    return std::nullopt;
}

std::optional<Image> decode(const data::DataDir& data, std::string_view name) {
    const auto bytes = data.read(name);
    if (!bytes)
        return std::nullopt;
    return decode_bytes(name, *bytes);
}

std::uint32_t storage_side(std::uint32_t side) {
    return std::bit_ceil(std::max<std::uint32_t>(side, 1));
}

std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(
    std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, int quality) {
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE)
        return std::unexpected(fmt::format("jpeg: {} × {} is not a picture size", width, height));
    if (rgba.size() != std::size_t{width} * height * 4) {
        return std::unexpected(fmt::format("jpeg: {} bytes for a {} × {} picture", rgba.size(),
                                           width, height));
    }
    if (quality < 1 || quality > 100)
        return std::unexpected(fmt::format("jpeg: quality {} is not in 1..=100", quality));
    const TjHandle encoder(tjInitCompress());
    if (!encoder)
        return std::unexpected("jpeg: " + tj_error(nullptr));
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // Full-resolution colour: at the top quality a screenshot keeps its sharp text edges.
    const int sampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    const int failed = tjCompress2(encoder.get(), rgba.data(), w, w * 4, h, TJPF_RGBA, &out, &size,
                                   sampling, quality, TJFLAG_ACCURATEDCT);
    const std::unique_ptr<unsigned char, decltype(&tjFree)> owned(out, &tjFree);
    if (failed != 0)
        return std::unexpected("jpeg: " + tj_error(encoder.get()));
    return std::vector<std::uint8_t>(out, out + size);
}

gfx::TexId upload(gfx::Gfx& gfx, const Image& image, gfx::Filter filter, gfx::Wrap wrap) {
    const std::uint32_t sw = storage_side(image.width);
    const std::uint32_t sh = storage_side(image.height);
    if (sw == image.width && sh == image.height)
        return gfx.create_texture(sw, sh, sw, sh, image.pixels, image.alpha, filter, wrap);

    std::vector<std::uint8_t> canvas(std::size_t{sw} * sh * 4, 0);
    const std::size_t row = std::size_t{image.width} * 4;
    const std::size_t rows =
        std::min<std::size_t>(image.height, row ? image.pixels.size() / row : 0);
    for (std::size_t r = 0; r < rows; ++r)
        std::memcpy(canvas.data() + r * sw * 4, image.pixels.data() + r * row, row);
    return gfx.create_texture(sw, sh, image.width, image.height, canvas, image.alpha, filter, wrap);
}

std::string Textures::load_key(std::string_view name) {
    std::string key = data::ascii_lower(name);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

std::string Textures::made_key(std::string_view name) {
    return data::ascii_lower(name);
}

std::optional<gfx::TexId> Textures::load(gfx::Gfx& gfx, const data::DataDir& data,
                                         std::string_view name, gfx::Filter filter,
                                         gfx::Wrap wrap) {
    auto key = load_key(name);
    if (const auto found = entries.find(key); found != entries.end()) {
        if (keep)
            found->second.kept = true;
        if (!found->second.live)
            return std::nullopt;
        return found->second.id;
    }
    const auto image = decode(data, name);
    if (!image) {
        log().warn("texture not loaded: {}", name);
        entries.emplace(std::move(key), Entry{false, gfx::WHITE, keep});
        return std::nullopt;
    }
    const gfx::TexId id = upload(gfx, *image, filter, wrap);
    entries.emplace(std::move(key), Entry{true, id, keep});
    return id;
}

gfx::TexId Textures::made(gfx::Gfx& gfx, std::string_view name, const Image& image,
                          gfx::Filter filter, gfx::Wrap wrap) {
    const gfx::TexId id = upload(gfx, image, filter, wrap);
    auto& entry = entries[made_key(name)];
    if (entry.live)
        gfx.free_texture(entry.id);
    entry = Entry{true, id, keep};
    return id;
}

}  // namespace vorn_3d::texture
