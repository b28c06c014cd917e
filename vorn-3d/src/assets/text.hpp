#pragma once
// The text renderer. The game's texts are Chinese and the client ships no font, so `Text` finds
// one with CJK glyphs among the system's font collections (or takes the one `--font` names),
// rasterises glyphs on demand at the pixel size they are drawn at, packs them into one
// 2048 × 2048 atlas texture and draws strings as textured quads into the frame. New glyphs wait
// in a queue until `flush` writes them into the atlas, once a frame, before the frame is
// submitted.

#include "gfx/frame.hpp"
#include "gfx/gfx.hpp"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::text {

// The atlas is ATLAS × ATLAS pixels.
inline constexpr std::uint32_t ATLAS = 2048;

// The font collections searched when `--font` names no face, in order.
inline constexpr std::array<std::string_view, 3> CANDIDATES = {
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
};

// A glyph placed in the atlas.
struct Glyph {
    std::uint32_t x = 0, y = 0;           // atlas position
    std::uint32_t width = 0, height = 0;  // bitmap size in pixels
    float xmin = 0.0f;                    // bitmap's left edge from the pen
    float top = 0.0f;                     // bitmap's top edge from the baseline (negative is above)
    float advance = 0.0f;                 // pixels
    friend bool operator==(const Glyph&, const Glyph&) = default;
};

// A glyph bitmap placed in the atlas but not yet written to the GPU: white pixels whose alpha
// is the coverage, width × height × 4 bytes.
struct Upload {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// An explicit face choice "FILE#N" or "FILE#N,B": face N of FILE as regular, face B as bold.
struct FaceChoice {
    std::string file;
    std::uint32_t regular = 0;
    std::optional<std::uint32_t> bold;
    friend bool operator==(const FaceChoice&, const FaceChoice&) = default;
};

// Reads a `--font` value as an explicit face choice. FILE is everything before the last "#";
// N and B are unsigned 32-bit decimals with an optional "+". No choice when N is not such a
// number; a B that is not only leaves the bold face out.
std::optional<FaceChoice> parse_face_choice(std::string_view font);

// The integer pixel size that text of `size` points is rasterised at:
// round((size − 1) × scale), halves away from zero, at least 4.
std::uint32_t pixel_size(float size, float scale);

class Text {
public:
    // Chooses the faces for `font` (the `--font` value) and creates the atlas.
    Text(gfx::Gfx& gfx, const std::optional<std::string>& font, float scale);
    // The same, searching `candidates` in place of the system's collections.
    Text(gfx::Gfx& gfx, const std::optional<std::string>& font, float scale,
         std::span<const std::filesystem::path> candidates);
    ~Text();
    Text(Text&&) noexcept;
    Text& operator=(Text&&) noexcept;

    // The advance width of `text` (UTF-8) at `size`, in points, in the regular face; 0 with no
    // font.
    float width(std::string_view text, float size) const;
    // Draws `text` (UTF-8) with its top-left at (x, y) points, for the text view, and returns
    // its advance width in points. Characters with no face to draw them (bold text without a
    // bold face) are skipped.
    float draw(gfx::Frame& frame, std::string_view text, glm::vec4 color, bool bold, float x,
               float y, float size);
    // Writes the glyphs placed since the last flush into the atlas. Call once a frame, after
    // all of the frame's text and before it is submitted.
    void flush(gfx::Gfx& gfx);

    // Pixels per point.
    float scale() const;
    void set_scale(float scale);

    bool has_regular() const;
    bool has_bold() const;
    // The faces' names as the font reports them, when there are faces with names.
    std::optional<std::string> regular_name() const;
    std::optional<std::string> bold_name() const;

    gfx::TexId atlas() const;

    // The atlas's bookkeeping, for tests and diagnostics.
    glm::uvec2 cursor() const;
    std::uint32_t shelf() const;
    std::span<const Upload> pending() const;
    std::optional<Glyph> glyph(char32_t c, std::uint32_t px, bool bold) const;
    std::size_t glyph_count() const;
    std::uint64_t resets() const;  // times the atlas ran full and started afresh
    // While recording, every string drawn is kept (the first 4096 since the last take), so a
    // test can read what a screen says.
    void record_drawn(bool on);
    std::vector<std::string> take_drawn();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn_3d::text
