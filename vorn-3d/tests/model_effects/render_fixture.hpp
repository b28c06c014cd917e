#pragma once
// Shared pieces of the model-effect drawing tests: box models with a texture and a chain of
// bones, a slot placed by hand, and a scene that renders the pool into a CPU frame.

#include "base/game_random.hpp"
#include "fixture.hpp"
#include "model/model.hpp"

#include <testkit/frame_listing.hpp>
#include <testkit/model_builder.hpp>

#include <optional>

namespace me_test {

namespace gfx = vorn_3d::gfx;
namespace model = vorn_3d::model;

// A box of side 2 · `half` standing on bone 0, drawn with texture `texture`; bone k (k ≥ 1)
// sits `spacing` · k units along x from bone 0.
inline testkit::ModelBuilder box_builder(const std::string& texture, std::size_t bones,
                                         float half, float spacing) {
    testkit::ModelBuilder b("Box");
    b.action(1);
    b.bone(-1);
    for (std::size_t k = 1; k < bones; ++k) {
        b.bone(0);
        b.key(k, 0, 0, {spacing * static_cast<float>(k), 0.0f, 0.0f});
    }
    b.box(b.mesh(texture, 0), {-half, -half, 0.0f}, {half, half, 2.0f * half});
    return b;
}

// A 20-unit box drawn with `tex`, its bones 10 units apart.
inline model::Model box_model(gfx::TexId tex, std::size_t bones = 1, float half = 10.0f) {
    const testkit::ModelBuilder b = box_builder("box.jpg", bones, half, 10.0f);
    model::Model m;
    m.bmd = b.build();
    m.textures = {tex};
    m.alpha = {false};
    m.kinds = {model::TexKind::Plain};
    return m;
}

// A live unlit slot standing at `position`.
inline MadeSlot live_slot(std::uint16_t kind, std::int32_t sub_kind = 0,
                          glm::vec3 position = {5000.0f, 5000.0f, 100.0f}) {
    MadeSlot m = slot_of(kind, sub_kind);
    m.lit = 0;
    m.position = position;
    m.light = {0.2f, 0.1f, 0.0f};
    return m;
}

// A terrain at height 0 lit half-bright everywhere.
inline vorn_3d::terrain::Terrain half_lit_terrain() {
    vorn_3d::terrain::Terrain t = flat_terrain(0.0f);
    t.light.assign(256 * 256, glm::vec3(0.5f));
    t.base_light = t.light;
    return t;
}

struct Drawing {
    testkit::FakeTextures textures;
    Effects fx = Effects::load(textures, 1);
    ModelEffects pool;
    gfx::Frame frame;
    model::Posed pose;
    vorn_3d::terrain::Frustum2D frustum;  // no box matrix: everything is in view
    std::optional<vorn_3d::terrain::Terrain> ground;
    std::uint32_t rng = 7;
    const model::Model* item = nullptr;

    Drawing() { fx.recording.on = true; }

    void bitmap(std::uint32_t id, gfx::TexId tex) {
        fx.bitmaps.push_back({id, tex, {64.0f, 64.0f}, 1});
    }
    void render(std::uint32_t ticks = 1, float clock = 0.0f) {
        RenderEnv env{.frame = frame,
                      .pose = pose,
                      .terrain = ground ? &*ground : nullptr,
                      .frustum = frustum,
                      .effects = fx,
                      .item_model = [this](std::uint8_t, std::uint8_t) { return item; },
                      .clock = clock,
                      .rng = rng,
                      .ticks = ticks};
        pool.render(env);
    }
    void render_ground(float clock = 0.0f) {
        if (!ground)
            ground = half_lit_terrain();
        pool.render_ground(frame, *ground, frustum, fx, clock);
    }
    std::vector<testkit::Command> listing() const { return testkit::commands(frame); }
    std::vector<vorn_3d::effects::Sprite> sprites() const {
        std::vector<vorn_3d::effects::Sprite> out;
        for (const auto& s : fx.sprites)
            if (s.live != 0)
                out.push_back(s);
        return out;
    }
};

}  // namespace me_test
