#pragma once
// The scene context: what every loader and scene receives. It bundles the sound, the GPU layer,
// the texture cache and the data source, and decides how long textures live: leaving a scene
// frees every texture the scene loaded that was not kept.

#include "assets/texture.hpp"
#include "data/data.hpp"
#include "gfx/gfx.hpp"
#include "sound/sound.hpp"

#include <expected>
#include <string>

namespace vorn_3d {

class Ctx {
public:
    // A silent sound on a second handle of `data`, the renderer and an empty texture cache.
    Ctx(data::DataDir data, gfx::Gfx gfx);

    // Frees the textures of the scene being left: every cache entry not kept goes (failed ones
    // too, so their names are tried again), and the log tells what was freed and what is left.
    void end_scene();

    // Replaces the silent sound with one on the default output device (still silent, with the
    // warning "no sound output: {}", when it cannot open). The window does this once it exists.
    void open_sound();

    sound::Sound sound;
    gfx::Gfx gfx;
    texture::Textures textures;
    data::DataDir data;
};

}  // namespace vorn_3d

namespace vorn_3d::gfx {

// A scene context without a window: the windowless device, a renderer drawing 8-bit RGBA and
// the context over `data`. The error, beginning "a graphics adapter" or "a graphics device",
// says what could not be had.
std::expected<Ctx, std::string> headless_ctx(data::DataDir data);

}  // namespace vorn_3d::gfx
