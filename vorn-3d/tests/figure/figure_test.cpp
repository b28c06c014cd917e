// Player figure drawing against a recorded frame and recorded effect pools: what is drawn where,
// which textures the body takes, and the glow effects of whole item sets.

#include "../character/fixture.hpp"
#include "character/figure.hpp"
#include "effects/effects.hpp"
#include "model_effects/model_effects.hpp"

#include <gtest/gtest.h>
#include <testkit/effects_fakes.hpp>
#include <testkit/frame_listing.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/render.hpp>
#include <testkit/texture_slots.hpp>

#include <algorithm>
#include <variant>

using namespace vorn_3d;
using character::Figure;
using character::FigureEffects;
using character::gear::Gear;
using character::gear::Worn;

namespace {

namespace gear = character::gear;

// The smallest model that can be drawn: one bone and one flat square from -1 to 1, which comes out
// as two triangles. Each drawn square thus adds 6 vertices, the unit the vertex counts in the
// tests are built on.
testkit::ModelBuilder square(const std::string& name, const std::string& texture) {
    testkit::ModelBuilder b(name);
    b.bone(-1);
    b.action(2);
    b.rectangle(b.mesh(texture, 0), -1, -1, 1, 1, 0);
    return b;
}

// Everything one figure draw needs, with recorders in place of real textures and effects. The
// frame and the recordings are not cleared between draws, so a test that compares cases makes a
// new Scene for each. `fake` must stay declared before `pools`, whose initializer uses it.
struct Scene {
    testkit::TextureSlots slots;
    character::PlayerModels models;
    model::Posed posed;
    gfx::Frame frame = testkit::blank_frame(64, 64);
    testkit::FakeTextures fake;
    effects::Effects pools = effects::Effects::load(fake, 0);
    model_effects::ModelEffects made;
    std::uint32_t rng = 7;
    model::Anim anim;
    Gear worn;

    Scene() {
        testkit::ModelBuilder p("Player");
        // 48 bones give indices 0 to 47, just enough for the highest one keyed below. None has a
        // parent, so each keyed position stands on its own and can be read straight off the drawn
        // vertices.
        for (int i = 0; i < 48; ++i)
            p.bone(-1);
        p.action(2);
        p.key(33, 0, 0, {50, 0, 0});
        p.key(47, 0, 0, {0, 0, 100});
        p.key(26, 0, 0, {0, 0, 150});
        models.player = model::Model::with_textures(p.build(), slots, "", 1, 0);
        models.shadow = model::Model::with_textures(square("Shadow", "shadow.jpg").build(), slots,
                                                    "", 1, 0);
        // All 25 pairs of kind and class get a part, but the texture name carries the kind alone,
        // so a test can tell which part was drawn, not for which class.
        for (std::uint8_t cls = 0; cls < 5; ++cls)
            for (std::uint8_t kind = 0; kind < 5; ++kind)
                models.parts.emplace(
                    std::pair{kind, cls},
                    model::Model::with_textures(
                        square("Part", "skin_part" + std::to_string(kind) + ".jpg").build(),
                        slots, "", 1, 0));
        // Skins fill indices 0 to 8, which leaves index 9 without one; the skin test relies on
        // that gap.
        for (std::size_t i = 0; i < 9; ++i)
            models.skins[i] = slots.add("skin" + std::to_string(i), false);
        // On before any draw, because the counting helpers and the tests read the recorded calls.
        pools.recording.on = true;
        made.recording.on = true;
    }

    // Registers a model for the worn pair (group, index), replacing an earlier one. Call it before
    // draw(); a worn pair never registered here stands for an item whose model is missing.
    void item(std::uint8_t group, std::uint8_t index, const std::string& texture) {
        models.items[{group, index}] =
            model::Model::with_textures(square("Item", texture).build(), slots, "", 1, 0);
    }
    // The name must already be in the slots, through the constructor or item(), since the result
    // is dereferenced unchecked.
    gfx::TexId tex(const std::string& name) const { return *slots.id_of(name); }

    // Stands away from the origin, so expected x and y values include 1000, while z starts at 0
    // and reads directly as height.
    Figure figure(float scale = 1.0f) {
        Figure f(anim, worn);
        f.position = {1000, 1000, 0};
        f.scale = scale;
        return f;
    }

    void draw(const Figure& f, std::uint8_t map, std::uint32_t ticks = 0, std::uint32_t tick = 0,
              bool picked = false) {
        // `ticks` is how many ticks the frame covers and `tick` is the current one. Both are plain
        // integers side by side, so swapping them would still compile.
        FigureEffects fx{pools, made, rng, 0.0f, ticks, tick, {}};
        character::render_figure(models, posed, frame, nullptr, map, picked, f, &fx);
    }

    // The first vertex of every command drawn with `tex`.
    std::vector<glm::vec3> drawn_at(gfx::TexId tex) const {
        std::vector<glm::vec3> out;
        // The position in this list is also the index command_vertices() takes, hence the loop by
        // index.
        const auto cmds = testkit::commands(frame);
        for (std::size_t i = 0; i < cmds.size(); ++i)
            if (cmds[i].tex == tex)
                out.push_back(testkit::command_vertices(frame, i)[0].pos);
        return out;
    }

    // Vertices drawn with `tex` (consecutive draws of one texture share a command).
    std::uint32_t vertices(gfx::TexId tex) const {
        std::uint32_t n = 0;
        for (const auto& c : testkit::commands(frame))
            n += c.tex == tex ? c.vertices : 0;
        return n;
    }

    // Colours are compared exactly, so a caller must pass the very values the drawing uses.
    // Recorded calls of another kind give a null pointer and are not counted.
    std::size_t particles(std::uint32_t type, glm::vec3 colour) const {
        return static_cast<std::size_t>(
            std::count_if(pools.recording.calls.begin(), pools.recording.calls.end(), [&](auto& c) {
                const auto* p = std::get_if<effects::recording::Particle>(&c);
                return p && p->type == type && p->colour == colour;
            }));
    }
    std::size_t sprites(std::uint32_t bitmap) const {
        return static_cast<std::size_t>(
            std::count_if(pools.recording.calls.begin(), pools.recording.calls.end(), [&](auto& c) {
                const auto* s = std::get_if<effects::recording::Sprite>(&c);
                return s && s->bitmap == bitmap;
            }));
    }
};

}  // namespace

TEST(Figure, WithoutThePlayerModelNothingIsDrawnOrMade) {
    Scene s;
    s.models.player.reset();
    s.worn[gear::RIGHT] = Worn{0, 0, 0, 0, 0};
    s.worn[gear::PET] = Worn{13, 1, 0, 0, 0};
    // The sword's model is registered so that an empty frame can only come from the absent player
    // model, not from an absent item.
    s.item(0, 0, "sword.jpg");
    s.draw(s.figure(), 0, 5, 100);
    EXPECT_TRUE(testkit::commands(s.frame).empty());
    EXPECT_TRUE(s.pools.recording.calls.empty());
    EXPECT_TRUE(s.made.recording.calls.empty());
}

TEST(Figure, ASwordInTheSafeZoneHangsOnTheBackExceptOnTheEventMaps) {
    // The figure is on safe ground in both cases, so the map number alone decides between back and
    // hand.
    for (const auto& [map, on_back] : {std::pair{0, true}, std::pair{12, false}}) {
        Scene s;
        s.item(0, 0, "sword.jpg");
        s.worn[gear::RIGHT] = Worn{0, 0, 0, 0, 0};
        Figure f = s.figure();
        f.safe = true;
        s.draw(f, static_cast<std::uint8_t>(map));
        const auto at = s.drawn_at(s.tex("sword.jpg"));
        // Exactly one command may use the sword's texture: it is drawn in one place, not in both,
        // and at[0] below exists.
        ASSERT_EQ(at.size(), 1u) << "map " << map;
        // Bone 47 stands at z 100, the right hand (bone 33) at x 50.
        if (on_back)
            EXPECT_GT(at[0].z, 1.0f + 90.0f) << "map " << map;
        else
            EXPECT_NEAR(at[0].x, 1000.0f + 50.0f, 1.5f) << "map " << map;
    }
}

TEST(Figure, SkinIndexNineTakesTheMeshesOwnTextures) {
    for (const auto& [class_byte, skinned] :
         {std::pair<std::uint8_t, bool>{0x00, true}, std::pair<std::uint8_t, bool>{0x90, false}}) {
        Scene s;
        Figure f = s.figure();
        f.class_byte = class_byte;
        s.draw(f, 0);
        // The two checks mirror each other: 0x00 must show skin0 and not the part's own texture,
        // 0x90 the part's own texture and not skin0.
        const bool own = !s.drawn_at(s.tex("skin_part1.jpg")).empty();
        EXPECT_EQ(own, !skinned) << int(class_byte);
        EXPECT_EQ(s.drawn_at(s.tex("skin0")).empty(), !skinned) << int(class_byte);
    }
}

TEST(Figure, AMissingArmourModelFallsBackToTheBareArmour) {
    Scene s;
    s.worn[gear::ARMOUR] = Worn{8, 0, 0, 0, 0};
    s.draw(s.figure(), 0);
    // The bare armour mesh is a skin mesh: drawn with the class skin, five parts in all.
    EXPECT_EQ(s.vertices(s.tex("skin0")), 5u * 6u);
    // With the armour's model present, one of the five squares changes texture: 4 × 6 = 24
    // vertices keep the skin and 6 take the armour's.
    Scene loaded;
    loaded.worn[gear::ARMOUR] = Worn{8, 0, 0, 0, 0};
    loaded.item(8, 0, "armour.jpg");
    loaded.draw(loaded.figure(), 0);
    EXPECT_EQ(loaded.vertices(loaded.tex("skin0")), 4u * 6u);
    EXPECT_EQ(loaded.vertices(loaded.tex("armour.jpg")), 6u);
}

TEST(Figure, TheHeadMarkKeepsItsSizeWhateverTheScale) {
    for (const float scale : {1.0f, 1.2f}) {
        Scene s;
        Figure f = s.figure(scale);
        f.head_mark = 777;
        s.draw(f, 0);
        const auto cmds = testkit::commands(s.frame);
        const auto it = std::find_if(cmds.begin(), cmds.end(),
                                     [](const auto& c) { return c.tex == 777; });
        ASSERT_NE(it, cmds.end());
        EXPECT_EQ(it->vertices, 6u);
        EXPECT_EQ(it->state, testkit::st(true, true, true, true, 1));
        const auto v = testkit::command_vertices(s.frame, std::size_t(it - cmds.begin()));
        // The distance between the first and last vertex stays 14 at scale 1.2 too; a mark that
        // grew with the figure would give 16.8.
        EXPECT_NEAR(glm::distance(v[0].pos, v[5].pos), 14.0f, 1e-3f) << scale;
    }
}

// The pieces are all level 13 but the pants, which take the case's level, so one weaker piece must
// be enough to dim the whole set. Flares are pinned to start between 8 and 9, the boot particles
// only somewhere between 9 and 13.
TEST(Figure, WholeSetGlowByLowestLevel) {
    struct Case {
        std::uint8_t lowest;
        std::size_t boot_particles;
        std::size_t flares;
    };
    for (const Case c : {Case{13, 3, 6}, Case{9, 0, 6}, Case{8, 0, 0}}) {
        Scene s;
        // The item group rises with the slot, from 7 at the helm. No model is registered for index
        // 30, so the glow has to come from the worn records alone.
        for (std::size_t slot = gear::HELM; slot <= gear::BOOTS; ++slot)
            s.worn[slot] = Worn{static_cast<std::uint8_t>(7 + slot - gear::HELM), 30, 13, 0, 0};
        s.worn[gear::PANTS]->level = c.lowest;
        s.draw(s.figure(), 0, 1, 7);
        EXPECT_EQ(s.particles(2302, {0.1f, 0.1f, 0.9f}), c.boot_particles) << int(c.lowest);
        EXPECT_EQ(s.sprites(1957), c.flares) << int(c.lowest);
    }
    Scene s;  // every tick of a frame
    for (std::size_t slot = gear::HELM; slot <= gear::BOOTS; ++slot)
        s.worn[slot] = Worn{static_cast<std::uint8_t>(7 + slot - gear::HELM), 30, 13, 0, 0};
    // Three ticks in one frame must give 3 × 3 = 9 particles, so the effect runs once per tick and
    // not once per frame.
    s.draw(s.figure(), 0, 3, 9);
    EXPECT_EQ(s.particles(2302, {0.1f, 0.1f, 0.9f}), 9u);
}

TEST(Figure, SetTimerRequestsTheSetEffectEveryHundredTicks) {
    Scene s;
    // From 98, three ticks reach 101; the timer passes 100 once, makes one request and is left at
    // 1. Nothing is worn, so the request depends on the timer alone.
    std::uint32_t timer = 98;
    Figure f = s.figure();
    f.set_timer = &timer;
    s.draw(f, 0, 3, 3);
    EXPECT_EQ(timer, 1u);
    ASSERT_EQ(s.made.recording.calls.size(), 1u);
    const auto& call = std::get<model_effects::recording::Create>(s.made.recording.calls[0]);
    EXPECT_EQ(call.made.kind, 1957);
    EXPECT_EQ(call.made.sub_kind, 3);
    EXPECT_FALSE(call.effects);
}

TEST(Figure, ShellsThinWithScaleOnlyOnTheAngelMaps) {
    // At the same scale of 2, the first shell stands out by 0.05 on map 20 and by 0.2 on map 0. In
    // both, the first shell is the larger of the two.
    const auto near = character::figure_shells(20, 2.0f);
    EXPECT_FLOAT_EQ(near[0].inflate, 1.05f);
    EXPECT_FLOAT_EQ(near[1].inflate, 1.02f);
    EXPECT_EQ(character::figure_shells(20, 1.0f)[0].colour, glm::vec3(0.1f, 0.01f, 0.0f));
    const auto plain = character::figure_shells(0, 2.0f);
    EXPECT_FLOAT_EQ(plain[0].inflate, 1.2f);
    EXPECT_FLOAT_EQ(plain[1].inflate, 1.18f);
}

TEST(Figure, ShadowNeedsHalfOpacityAndAShadowedMap) {
    // Opacity 0.5 itself still casts a shadow, so the limit is inclusive. The last case is fully
    // opaque, which leaves map 26 as the only reason for no shadow.
    for (const auto& [alpha, map, drawn] :
         {std::tuple{0.5f, 0, true}, std::tuple{0.49f, 0, false}, std::tuple{1.0f, 26, false}}) {
        Scene s;
        // Called directly rather than through draw(), so whatever is in the frame can only be the
        // shadow.
        character::render_shadow(s.models, s.posed, s.frame, {1000, 1000, 0},
                                 static_cast<std::uint8_t>(map), 1.0f, alpha);
        EXPECT_EQ(!testkit::commands(s.frame).empty(), drawn) << alpha << " " << map;
    }
}
