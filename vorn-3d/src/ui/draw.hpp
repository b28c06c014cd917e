#pragma once
// What every interface window draws with: loaded pictures, the two views (window points and the
// fixed 640 × 480 layout), the text-size ladder, the writer the texts go through, and the
// interface's text, number, tooltip and text-button helpers with the game texts' templates.

#include "gfx/frame.hpp"
#include "gfx/state.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn_3d {
class Ctx;
namespace text {
class Text;
}
namespace texts {
class Texts;
}
}  // namespace vorn_3d

namespace vorn_3d::gfx {

// A loaded interface picture; absent (no texture) when its file did not load, and then silently
// not drawn.
struct Pic {
    std::optional<TexId> tex;
    std::uint32_t width = 0;  // storage size in texels
    std::uint32_t height = 0;
    std::uint32_t used_width = 0;
    std::uint32_t used_height = 0;
    bool alpha = false;

    bool loaded() const { return tex.has_value(); }
    // Loads `name` through the scene's texture cache, nearest and clamped.
    static Pic load(Ctx& ctx, std::string_view name);
};

}  // namespace vorn_3d::gfx

namespace vorn_3d::ui {

// What the interface draws its texts with: the text renderer in the program, a fake of fixed
// advances in tests.
class Writer {
public:
    virtual ~Writer() = default;
    virtual float width(std::string_view text, float size) const = 0;
    virtual float draw(gfx::Frame& frame, std::string_view text, glm::vec4 colour, bool bold,
                       float x, float y, float size) = 0;
    virtual float scale() const = 0;
    virtual bool has_bold() const = 0;
};

// The writer over the program's text renderer.
class TextWriter final : public Writer {
public:
    explicit TextWriter(text::Text& text) : text_(text) {}
    float width(std::string_view text, float size) const override;
    float draw(gfx::Frame& frame, std::string_view text, glm::vec4 colour, bool bold, float x,
               float y, float size) override;
    float scale() const override;
    bool has_bold() const override;

private:
    text::Text& text_;
};

namespace state {
inline constexpr gfx::state::State PICTURE_ALPHA{true, false, true, false, gfx::state::BLEND_ALPHA};
inline constexpr gfx::state::State OPAQUE{false, false, true, true, gfx::state::BLEND_NONE};
inline constexpr gfx::state::State FLAT{false, false, false, false, gfx::state::BLEND_ALPHA};
inline constexpr gfx::state::State GLOW{false, false, false, false, gfx::state::BLEND_ADD};
// The state a picture draws with: alpha-tested and blended when it has alpha, else opaque.
inline constexpr gfx::state::State picture(bool alpha) {
    return alpha ? PICTURE_ALPHA : OPAQUE;
}
}  // namespace state

inline constexpr glm::vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};

// The text-size ladder, by the frame's width truncated to an integer.
float small_size(float width);
float big_size(float width);

// A window-point view over the whole target (x' = 2x/w − 1, y' = 1 − 2y/h, z' = 0.5 − 0.5z).
void pixel_view(gfx::Frame& frame);
// The same for the 640 × 480 interface space.
void layout_view(gfx::Frame& frame);

// The top-left pw × ph texels of `pic` at (x, y); nothing when it is absent.
void picture(gfx::Frame& frame, const gfx::Pic& pic, float x, float y, float pw, float ph);
// A box of plain colour from (x0, y0) to (x1, y1).
void plain_box(gfx::Frame& frame, float x0, float y0, float x1, float y1, glm::vec4 colour);
// Where a text of `text_width` starts when centred in `box` from `left`: halves away from zero.
float centred_x(float left, float box, float text_width);
// A game text by number; the empty text beyond the table's end.
std::string_view game_text(const texts::Texts& texts, std::size_t n);
// Every "%" followed by `code` (as in "%s") in `text` replaced by `with`.
std::string replace_all(std::string_view text, char code, std::string_view with);
// Columns of a text: 1 for a character below 128, 2 for any other.
std::size_t columns(std::string_view text);

}  // namespace vorn_3d::ui

namespace vorn_3d::ui::interface::draw {

enum class ButtonStyle : std::uint8_t { Disabled = 0, Pressed = 1, Normal = 2 };

float small_size(float width);
float big_size(float width);

// Fills "%d" and "%u" with the arguments in order; "%%" gives "%"; anything else is copied.
std::string format(std::string_view tmpl, std::span<const std::uint64_t> args);
// The digits of `value` from the numeral strip, centred on x; gives the x after the last digit.
float number(gfx::Frame& frame, std::optional<gfx::TexId> strip, std::uint32_t value,
             glm::vec4 colour, float x, float y, float w, float h);
// Texts at a layout point, at the small size; the layout view is current afterwards.
float text(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour,
           glm::vec4 background, float x, float y);
float bold_text(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour,
                glm::vec4 background, float x, float y);
void big_text(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour,
              glm::vec4 background, float x, float y);
void centred_text(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour,
                  glm::vec4 background, bool bold, float x, float y, float w);
void centred_on(Writer& writer, gfx::Frame& frame, std::string_view text, glm::vec4 colour,
                float cx, float y, float size);
float tip_text(Writer& writer, gfx::Frame& frame, std::string_view text, float x, float y);
float label_button(gfx::Frame& frame, Writer& writer, std::optional<gfx::TexId> picture,
                   glm::vec4 rect, std::string_view label, ButtonStyle style, float mouse_x,
                   float mouse_y);

}  // namespace vorn_3d::ui::interface::draw
