#pragma once
// Texture files and the texture cache. The game's pictures come as wrapped JPEG (ozj) and TGA
// (ozt) files; `decode` unwraps and decodes one to RGBA, `upload` puts it on a power-of-two
// canvas in the GPU layer, and `Textures` makes sure every name is read at most once per scene.

#include "data/data.hpp"
#include "gfx/gfx.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn_3d::texture {

// A decoded picture.
struct Image {
    std::vector<std::uint8_t> pixels;  // 8-bit RGBA, rows top to bottom, width × height × 4 bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool alpha = false;  // the file carried its own alpha channel (TGA), not JPEG
};

// The longest side a picture may have: every GPU takes textures this large, and it bounds the
// memory a small compressed file can make us allocate.
inline constexpr std::uint32_t MAX_SIDE = 8192;

// Reads one texture file through the data source and decodes it by its name's ending (JPEG
// through libjpeg-turbo, which refuses damaged data, warnings included; TGA by our own reader):
// ".jpg"/".ozj" a 24-byte wrapper then JPEG, ".tga"/".ozt" a 4-byte wrapper then an
// uncompressed 32-bit TGA. Any other ending, a read failure or a bad file gives none.
std::optional<Image> decode(const data::DataDir& data, std::string_view name);
// The decoding step of `decode`, on bytes already read.
std::optional<Image> decode_bytes(std::string_view name, std::span<const std::uint8_t> bytes);

// Writes a picture (8-bit RGBA, rows top to bottom, alpha dropped) as a baseline JPEG of the
// given quality (1..=100); an error text for a bad size, pixel count or quality. Safe to call
// from several threads.
std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(std::span<const std::uint8_t> rgba,
                                                                  std::uint32_t width,
                                                                  std::uint32_t height, int quality);

// The storage side of a picture side: the smallest power of two not below it (1 for 0 and 1).
std::uint32_t storage_side(std::uint32_t side);

// Creates the texture of a picture. A picture whose sides are not both powers of two goes on a
// transparent black canvas of the storage size, in its top-left corner; the texture keeps the
// picture's size as its used size.
gfx::TexId upload(gfx::Gfx& gfx, const Image& image, gfx::Filter filter, gfx::Wrap wrap);

// One entry of the cache.
struct Entry {
    bool live = false;           // a texture exists; false for a name that failed to load
    gfx::TexId id = gfx::WHITE;  // meaningful when live
    bool kept = false;           // survives `Ctx::end_scene`
};

// The texture cache of the scene context.
struct Textures {
    // One entry per name loaded or made and not yet released, by key.
    std::unordered_map<std::string, Entry> entries;
    // While set, every entry created or found is marked kept.
    bool keep = false;

    // The texture of a data file, read and uploaded the first time its name is asked for.
    // `filter` and `wrap` apply only when this call creates the texture. A name that failed
    // logs "texture not loaded: {}" once and keeps failing, unread, until its entry goes.
    std::optional<gfx::TexId> load(gfx::Gfx& gfx, const data::DataDir& data, std::string_view name,
                                   gfx::Filter filter, gfx::Wrap wrap);
    // Registers a picture the program built, replacing (and freeing) an earlier one of the name.
    gfx::TexId made(gfx::Gfx& gfx, std::string_view name, const Image& image, gfx::Filter filter,
                    gfx::Wrap wrap);

    // The key of a data file name: "/" becomes "\", ASCII letters lowered.
    static std::string load_key(std::string_view name);
    // The key of a made picture: ASCII letters lowered.
    static std::string made_key(std::string_view name);
};

}  // namespace vorn_3d::texture
