/*
 * Decodes picture files into RGBA pixels, uploads them as textures and keeps a table of the
 * results by name. The name's ending picks the decoder, and both decoders refuse bad input with an
 * empty result. Uploads are padded to power-of-two storage. `Textures::load` remembers failures as
 * well as successes, so while an entry stays in the table its file is not read again;
 * `Textures::made` puts pictures built in memory into the same table.
 */
#include "texture.hpp"

#include "data/text.hpp"

#include <vorn_client/log.hpp>

#include <stb_image.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>

namespace vorn_3d::texture {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::texture");
}

constexpr std::size_t OZJ_WRAPPER = 24;
constexpr std::size_t OZT_WRAPPER = 4;
constexpr std::size_t TGA_HEADER = 18;

// Little-endian read without a bounds check: the caller makes sure that `at + 1` is inside the
// span. Bytes 0x00 0x01 give 256.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A negative `int` side turns into a huge unsigned value on the way in, so it fails the upper
// limit.
bool side_ok(std::uint64_t side) {
    return side > 0 && side <= MAX_SIDE;
}

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

std::optional<Image> decode_jpeg(std::span<const std::uint8_t> file) {
    // `subspan` past the end is undefined, so the length is tested before the wrapper is skipped.
    if (file.size() < OZJ_WRAPPER)
        return std::nullopt;
    const auto jpeg = file.subspan(OZJ_WRAPPER);
    // The image library guesses the format from the content; a JPEG starts with its SOI marker,
    // which no other format it knows shares, so this keeps the decoder to JPEG.
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg.size() > INT_MAX)
        return std::nullopt;
    const int len = static_cast<int>(jpeg.size());
    int w = 0, h = 0, channels = 0;
    // The header alone says how much the picture would take; refuse oversized ones unread.
    if (stbi_info_from_memory(jpeg.data(), len, &w, &h, &channels) == 0 || !side_ok(w) ||
        !side_ok(h))
        return std::nullopt;
    // The final 4 asks for RGBA output whatever the file holds; `channels` still receives the
    // file's own count and is not used. The sides are tested again afterwards because this call
    // writes `w` and `h` anew.
    std::unique_ptr<stbi_uc, StbFree> rgba(
        stbi_load_from_memory(jpeg.data(), len, &w, &h, &channels, 4));
    if (!rgba || !side_ok(w) || !side_ok(h))
        return std::nullopt;
    Image image;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    image.pixels.assign(rgba.get(), rgba.get() + std::size_t{image.width} * image.height * 4);
    image.alpha = false;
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
    // Bytes beyond the pixels are tolerated, missing ones are not: a 2 × 2 picture needs at least
    // 4 + 18 + 16 = 38 bytes. This runs before the resize, so a header claiming a huge picture
    // allocates nothing.
    if (file.size() < OZT_WRAPPER + TGA_HEADER + row * h || !side_ok(w) || !side_ok(h))
        return std::nullopt;
    Image image;
    image.width = w;
    image.height = h;
    image.alpha = true;
    image.pixels.resize(row * h);
    const std::uint8_t* stored = file.data() + OZT_WRAPPER + TGA_HEADER;
    for (std::uint32_t r = 0; r < h; ++r) {
        // Flips the picture to top row first: with h = 3, output rows 0, 1, 2 come from stored
        // rows 2, 1, 0.
        const std::uint8_t* src = stored + (h - 1 - r) * row;
        std::uint8_t* dst = image.pixels.data() + r * row;
        for (std::uint64_t x = 0; x < row; x += 4) {
            // Blue and red trade places, green and alpha stay.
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
    // Shorter names would make `size() - 4` wrap around.
    if (name.size() < 4)
        return std::nullopt;
    const std::string ending = data::ascii_lower(name.substr(name.size() - 4));
    // Both spellings go through the same decoder, so data under a .jpg name must carry the 24-byte
    // wrapper too; .tga and .ozt likewise share the 4-byte one.
    if (ending == ".jpg" || ending == ".ozj")
        return decode_jpeg(bytes);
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

// The next power of two at or above the side: 100 gives 128, 256 stays, and 0 counts as 1.
std::uint32_t storage_side(std::uint32_t side) {
    return std::bit_ceil(std::max<std::uint32_t>(side, 1));
}

gfx::TexId upload(gfx::Gfx& gfx, const Image& image, gfx::Filter filter, gfx::Wrap wrap) {
    const std::uint32_t sw = storage_side(image.width);
    const std::uint32_t sh = storage_side(image.height);
    if (sw == image.width && sh == image.height)
        return gfx.create_texture(sw, sh, sw, sh, image.pixels, image.alpha, filter, wrap);

    // The picture sits in the top-left corner and the padding stays zero: 100 × 50 goes into a 128
    // × 64 canvas.
    std::vector<std::uint8_t> canvas(std::size_t{sw} * sh * 4, 0);
    const std::size_t row = std::size_t{image.width} * 4;
    // Copies no more full rows than `pixels` really holds, and none for a zero width, which would
    // otherwise divide by zero.
    const std::size_t rows =
        std::min<std::size_t>(image.height, row ? image.pixels.size() / row : 0);
    for (std::size_t r = 0; r < rows; ++r)
        std::memcpy(canvas.data() + r * sw * 4, image.pixels.data() + r * row, row);
    return gfx.create_texture(sw, sh, image.width, image.height, canvas, image.alpha, filter, wrap);
}

// Case and slash direction don't matter here: "Logo/A.tga" and "logo\a.tga" share one entry.
std::string Textures::load_key(std::string_view name) {
    std::string key = data::ascii_lower(name);
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

// Slashes are kept, so a made name containing '/' can't collide with a loaded file; one without it
// can, and `load` then returns the made texture.
std::string Textures::made_key(std::string_view name) {
    return data::ascii_lower(name);
}

std::optional<gfx::TexId> Textures::load(gfx::Gfx& gfx, const data::DataDir& data,
                                         std::string_view name, gfx::Filter filter,
                                         gfx::Wrap wrap) {
    // Filter and wrap are not part of the key: the first load of a name settles them for later
    // calls.
    auto key = load_key(name);
    if (const auto found = entries.find(key); found != entries.end()) {
        // A hit can only switch `kept` on; loading again while `keep` is false doesn't clear it.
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
    // Replacing a live entry frees its texture, so ids handed out earlier under this name must no
    // longer be used.
    if (entry.live)
        gfx.free_texture(entry.id);
    entry = Entry{true, id, keep};
    return id;
}

}  // namespace vorn_3d::texture
