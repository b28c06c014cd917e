#pragma once
// A model of n boxes, one mesh each with its own texture, so the draw commands of a body hook
// tell which meshes each pass drew; and a body context over it.

#include "objects/objects.hpp"
#include "terrain/terrain.hpp"

#include <testkit/frame_listing.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace hook_test {

struct Meshes {
    explicit Meshes(std::size_t n, std::size_t bones = 1) {
        testkit::ModelBuilder b("Boxes");
        b.action(1);
        for (std::size_t k = 0; k < bones; ++k)
            b.bone(k == 0 ? -1 : 0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto m = b.mesh(fmt::format("m{}.jpg", i), static_cast<std::int16_t>(i));
            const float x = static_cast<float>(i) * 30.0f;
            b.box(m, {x, 0, 0}, {x + 20, 20, 20});
        }
        model = vorn_3d::model::Model::with_textures(b.build(), slots, "", 1, 0);
        for (std::size_t i = 0; i < n; ++i)
            ids.push_back(*slots.id_of(fmt::format("m{}.jpg", i)));
        chrome = slots.add("chrome", false);
        tower = slots.add("tower", false);
    }

    // A body context with a plain textured draw; `rng` and the pools when given.
    vorn_3d::objects::BodyCtx body(vorn_3d::gfx::Frame& frame, float time,
                                   std::uint32_t* rng = nullptr,
                                   vorn_3d::effects::Effects* effects = nullptr) {
        model.transform_inflated(posed, glm::vec3(0.0f), false, 1.0f, 1.0f);
        draw = vorn_3d::model::Draw{};
        draw.flags = vorn_3d::model::DrawFlags::TEXTURED;
        light = glm::vec3(1.0f);
        vorn_3d::objects::BodyCtx c{frame, posed, draw, light, std::nullopt, 2, terrain, time};
        c.rng = rng;
        c.effects = effects;
        return c;
    }

    // The mesh each draw command drew (-1 the chrome texture, -2 the tower texture, -3 other).
    std::vector<int> drawn(const vorn_3d::gfx::Frame& frame) const {
        std::vector<int> out;
        for (const auto& cmd : testkit::commands(frame)) {
            int m = cmd.tex == chrome ? -1 : cmd.tex == tower ? -2 : -3;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == cmd.tex)
                    m = static_cast<int>(i);
            out.push_back(m);
        }
        return out;
    }

    testkit::TextureSlots slots;
    vorn_3d::model::Model model;
    std::vector<vorn_3d::gfx::TexId> ids;
    vorn_3d::gfx::TexId chrome{};
    vorn_3d::gfx::TexId tower{};
    vorn_3d::model::Posed posed;
    vorn_3d::model::Draw draw;
    glm::vec3 light{1.0f};
    vorn_3d::terrain::Terrain terrain;
};

}  // namespace hook_test
