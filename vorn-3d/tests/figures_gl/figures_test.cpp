// The sample world's player figures drawn windowless by the figure drawing, each in a cell of
// its own over a clear background, seen from the world camera's height and bearing: winged
// figures from the eight directions, a sword and shield carried on safe ground and held off
// it, riders on their mounts, and the demo guild's mark over a head. Probes check what must show
// and where; each picture is compared with its golden picture beside this file
// (VORN_UPDATE_GOLDEN=1 rewrites them). The pictures go to build/pictures/figures_*.png.

#include "app/offline_demo.hpp"
#include "base/math.hpp"
#include "character/character.hpp"
#include "character/figure.hpp"
#include "options/run_options.hpp"
#include "scenes/front/common.hpp"
#include "scenes/world/scene.hpp"

#include <testkit/golden.hpp>
#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

using namespace vorn_3d;
using character::Character;
using character::gear::Worn;

namespace {

#ifndef VORN_GOLDEN_DIR
#error "VORN_GOLDEN_DIR must name the golden pictures' folder in the source tree"
#endif

constexpr std::uint32_t CELL_W = 80, CELL_H = 112;

// An item worn in a slot.
struct Wear {
    std::size_t slot;
    std::uint8_t group, index;
};

// The camera of a cell on a figure at the origin: from the world camera's bearing and
// height, orthographic, looking at `target`, `tall` units tall.
struct Lens {
    glm::vec3 target{0.0f, 0.0f, 105.0f};
    float tall = 240.0f;

    glm::mat4 matrix() const {
        const glm::vec3 eye = target + 1000.0f * glm::vec3(0.5299f, -0.5299f, 0.6626f);
        const float half_h = 0.5f * tall, half_w = half_h * CELL_W / CELL_H;
        return glm::orthoRH_ZO(-half_w, half_w, -half_h, half_h, 10.0f, 3000.0f) *
               glm::lookAtRH(eye, target, glm::vec3(0, 0, 1));
    }
    // Where a point near the origin lands in cell (col, row).
    glm::ivec2 pixel(std::uint32_t col, std::uint32_t row, glm::vec3 p) const {
        const glm::vec4 q = matrix() * glm::vec4(p, 1.0f);
        return {static_cast<int>(col * CELL_W + (q.x / q.w + 1.0f) * 0.5f * CELL_W),
                static_cast<int>(row * CELL_H + (1.0f - q.y / q.w) * 0.5f * CELL_H)};
    }
};

class SampleFigures : public testkit::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        open(world());
        models.emplace(character::PlayerModels::load(*ctx));
        ASSERT_TRUE(models->player);
    }

    // A figure of `class_byte` at the origin facing (direction − 1) × 45°, on safe ground or
    // off it, standing as its gear has it stand.
    Character dressed(std::uint8_t class_byte, std::uint8_t direction, bool safe,
                      std::initializer_list<Wear> items) {
        Character c(class_byte, 0, 0, direction, 0, nullptr);
        character::gear::Gear g;
        for (const Wear& w : items) {
            models->load_item(*ctx, w.group, w.index);
            g[w.slot] = Worn{w.group, w.index, 0, 0, 0};
        }
        c.set_gear(g, *models);
        c.walker.position = glm::vec3(0.0f);
        c.safe = safe;
        c.stand(*models);
        return c;
    }

    static glm::vec4 cell(std::uint32_t col, std::uint32_t row) {
        return {static_cast<float>(col * CELL_W), static_cast<float>(row * CELL_H),
                static_cast<float>(CELL_W), static_cast<float>(CELL_H)};
    }

    void draw(gfx::Frame& f, std::uint32_t col, std::uint32_t row, const Character& c,
              const Lens& lens = {}) {
        f.view(cell(col, row), lens.matrix());
        character::render_figure(*models, posed, f, nullptr, 0, false,
                                 scenes::front::figure_view(c, 0.0f), nullptr);
    }

    // The world point of a bone of the figure's pose, with an offset in the bone's frame.
    glm::vec3 bone_point(const Character& c, std::size_t bone, glm::vec3 offset = {}) {
        std::vector<math::Mat34> bones;
        return *c.bone_point(*models, bones, bone, offset);
    }

    std::optional<character::PlayerModels> models;
    model::Posed posed;
};

// Pixels of the rectangle where two pictures differ by more than a few levels.
int differing(const testkit::Picture& a, const testkit::Picture& b, glm::ivec2 low,
              glm::ivec2 high) {
    int n = 0;
    for (int y = std::max(low.y, 0); y < std::min<int>(high.y, a.height); ++y)
        for (int x = std::max(low.x, 0); x < std::min<int>(high.x, a.width); ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
        }
    return n;
}

// Whether the picture matches its golden picture beside this file but for 1 % of its pixels.
testing::AssertionResult matches_golden(const testkit::Picture& picture, const char* name) {
    const std::size_t off =
        testkit::golden_differences(picture, std::filesystem::path(VORN_GOLDEN_DIR) / name);
    if (off <= picture.rgba.size() / 4 / 100)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << off << " pixels differ from " << name;
}

const glm::vec4 CLEAR{0.12f, 0.14f, 0.2f, 1.0f};

// Each kind of wings, from the eight directions: the winged figure differs from the same figure
// without wings in every cell, seen from the side too.
TEST_F(SampleFigures, WingsShowFromEveryDirection) {
    constexpr std::uint32_t W = 8 * CELL_W, H = 3 * CELL_H;
    gfx::Frame winged = testkit::blank_frame(W, H, CLEAR), bare = testkit::blank_frame(W, H, CLEAR);
    for (std::uint8_t wings = 0; wings < 3; ++wings)
        for (std::uint8_t d = 1; d <= 8; ++d) {
            draw(winged, d - 1u, wings,
                 dressed(0x40, d, false, {{character::gear::WINGS, 12, wings}}));
            draw(bare, d - 1u, wings, dressed(0x40, d, false, {}));
        }
    const auto with = picture(winged, "figures_wings.png");
    const auto without = picture(bare, "figures_wingless.png");
    for (std::uint32_t wings = 0; wings < 3; ++wings)
        for (std::uint32_t d = 0; d < 8; ++d) {
            SCOPED_TRACE(testing::Message() << "wings 12-" << wings << ", direction " << d + 1);
            const glm::ivec2 low(d * CELL_W, wings * CELL_H);
            EXPECT_GT(differing(with, without, low, low + glm::ivec2(CELL_W, CELL_H)), 250);
        }
    EXPECT_TRUE(matches_golden(with, "wings.png"));
}

// A sword and shield, seen from behind and from the front: on safe ground the sword hangs on
// the back, across the shoulders, and the shield is put away; off it both are in the hands.
TEST_F(SampleFigures, ASwordHangsOnTheBackOnSafeGround) {
    struct Case {
        bool safe;
        std::uint8_t direction;
    };
    constexpr std::array<Case, 4> CASES{{{true, 6}, {true, 2}, {false, 6}, {false, 2}}};
    constexpr std::uint32_t W = CASES.size() * CELL_W, H = CELL_H;
    gfx::Frame armed = testkit::blank_frame(W, H, CLEAR), bare = testkit::blank_frame(W, H, CLEAR);
    std::vector<Character> figures;
    for (std::uint32_t i = 0; i < CASES.size(); ++i) {
        const Case& c = CASES[i];
        figures.push_back(dressed(0x00, c.direction, c.safe,
                                  {{character::gear::RIGHT, 0, 1}, {character::gear::LEFT, 6, 0}}));
        draw(armed, i, 0, figures.back());
        draw(bare, i, 0, dressed(0x00, c.direction, c.safe, {}));
    }
    const auto with = picture(armed, "figures_weapons.png");
    const auto without = picture(bare, "figures_unarmed.png");
    for (std::uint32_t i = 0; i < CASES.size(); ++i) {
        SCOPED_TRACE(testing::Message() << (CASES[i].safe ? "safe" : "outside") << ", direction "
                                        << int{CASES[i].direction});
        const glm::ivec2 low(i * CELL_W, 0);
        const glm::ivec2 high = low + glm::ivec2(CELL_W, CELL_H);
        EXPECT_GT(differing(with, without, low, high), 60);
        // The sword's guard sits on the back at the right shoulder, or in the right hand.
        const Lens lens;
        const glm::vec3 guard =
            CASES[i].safe ? bone_point(figures[i], 47, {-20, 5, 40}) : bone_point(figures[i], 33);
        const glm::ivec2 at = lens.pixel(i, 0, guard);
        EXPECT_GT(differing(with, without, at - 4, at + 5), 8);
    }
    EXPECT_TRUE(matches_golden(with, "weapons.png"));
}

// Riders on the three mounts, standing, riding along and fighting, each mount drawn as the
// world draws it (at its own size, the dark horse 30 below its lifted rider) and posed by the
// action it plays for its rider's: the rider sits on the mount's back, its knees and feet
// hanging outside the flanks, never through the body. The picture shows each mount standing and
// riding along.
TEST_F(SampleFigures, RidersSitOnTheirMounts) {
    struct Mount {
        const char* file;
        const char* textures;
        std::uint8_t pet;
        float below;  // how far under its rider the mount walks
        // Rider actions and the mount actions they play.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> actions;
    };
    const std::array<Mount, 3> MOUNTS{{
        {"Rider01.bmd", "Item\\", 2, 0.0f, {{11, 0}, {32, 2}, {50, 3}}},
        {"Rider02.bmd", "Skill\\", 3, 30.0f, {{11, 0}, {32, 2}, {50, 4}}},
        {"AshenSteed.bmd", "Skill\\", 4, 0.0f, {{74, 0}, {75, 1}, {80, 2}, {84, 5}, {85, 6}}},
    }};
    constexpr std::uint32_t W = 2 * MOUNTS.size() * CELL_W, H = CELL_H;
    gfx::Frame f = testkit::blank_frame(W, H, CLEAR);
    for (std::size_t m = 0; m < MOUNTS.size(); ++m) {
        const Mount& mount = MOUNTS[m];
        SCOPED_TRACE(mount.file);
        auto model = model::Model::load_textured(*ctx, "Skill\\", mount.file, mount.textures, 1, 0);
        ASSERT_TRUE(model) << model.error();
        Character rider = dressed(0x00, 3, false, {{character::gear::PET, 13, mount.pet}});
        EXPECT_EQ(rider.anim.action, mount.actions[0].first);
        for (std::size_t a = 0; a < mount.actions.size(); ++a) {
            const auto [action, mount_action] = mount.actions[a];
            for (const float frame : {0.0f, 1.0f, 2.0f, 3.0f}) {
                SCOPED_TRACE(testing::Message() << "action " << action << ", frame " << frame);
                rider.anim = model::Anim{action, action, frame, frame};
                // The mount's back: the middle of the top of the box its body bone (bone 1)
                // carries; its flank: the box's half width.
                model::Posed body;
                model->animate(body.bones, model::Anim{mount_action, mount_action, frame, frame},
                               {0.0f, 0.0f, rider.walker.facing}, {0.0f, 0.0f}, 0.0f);
                glm::vec3 half(0.0f);
                for (const auto& mesh : model->bmd.meshes)
                    for (const auto& v : mesh.vertices)
                        if (v.bone == 1)
                            half = glm::max(half, glm::abs(v.position));
                const float back =
                    math::transform({0.0f, 0.0f, half.z}, body.bones.at(1)).z - mount.below;
                const float flank = half.x;
                // The seat (the underside of the hips) on the back, the limbs down the flanks.
                EXPECT_NEAR(bone_point(rider, 1, {0, 0, -8}).z, back, 10.0f);
                for (const std::size_t limb : {6u, 7u, 9u, 10u}) {
                    const glm::vec3 p = bone_point(rider, limb);
                    EXPECT_GT(std::abs(p.y), flank + 4.0f) << "bone " << limb;
                    EXPECT_LT(p.z, back) << "bone " << limb;
                }
            }
        }
        // The picture: standing and riding along, the mount under its rider.
        for (std::size_t a = 0; a < 2; ++a) {
            const auto [action, mount_action] = mount.actions[a];
            rider.anim = model::Anim{action, action, 2.0f, 2.0f};
            const auto col = static_cast<std::uint32_t>(2 * m + a);
            const Lens wide{{0.0f, 0.0f, 90.0f}, 300.0f};
            f.view(cell(col, 0), wide.matrix());
            model->animate(posed.bones, model::Anim{mount_action, mount_action, 2.0f, 2.0f},
                           {0.0f, 0.0f, rider.walker.facing}, {0.0f, 0.0f}, 0.0f);
            model->transform_inflated(posed, {0.0f, 0.0f, -mount.below}, true, 1.0f, 1.0f);
            model::Draw d;
            d.flags = model::DrawFlags::TEXTURED;
            d.lit = true;
            glm::vec3 light(1.0f);
            model->render_body_lit(f, posed, d, light);
            draw(f, col, 0, rider, wide);
        }
    }
    const auto pic = picture(f, "figures_riders.png");
    EXPECT_TRUE(matches_golden(pic, "riders.png"));
}

// The demo guild's mark (what --demo-guild gives its first player): the scene makes the
// texture of the demo's guild, and the figure drawing puts it over the member's head, lying
// the same way whichever way the figure faces.
TEST_F(SampleFigures, TheDemoGuildsMarkShowsOverTheHead) {
    scenes::world::WorldScene scene(*ctx, 0);
    run_options::RunOptions options;
    options.demo_guild = true;
    app::demo::fill(scene, options);
    scene.update_marks(*ctx, nullptr);
    const auto mark = scene.mark_textures.texture(scene.offline_guild_number);
    ASSERT_TRUE(mark);

    constexpr std::array<std::uint8_t, 4> DIRECTIONS{1, 3, 5, 7};
    constexpr std::uint32_t W = DIRECTIONS.size() * CELL_W, H = CELL_H;
    const Lens lens{{0.0f, 0.0f, 165.0f}, 110.0f};
    gfx::Frame marked = testkit::blank_frame(W, H, CLEAR),
               plain = testkit::blank_frame(W, H, CLEAR);
    for (std::uint32_t i = 0; i < DIRECTIONS.size(); ++i) {
        Character c = dressed(0x20, DIRECTIONS[i], false, {{character::gear::HELM, 7, 2}});
        draw(plain, i, 0, c, lens);
        c.head_mark = *mark;
        draw(marked, i, 0, c, lens);
    }
    const auto with = picture(marked, "figures_guild_mark.png");
    const auto without = picture(plain, "figures_no_mark.png");
    const auto blue = [](testkit::Rgba c) { return c[2] > 200 && c[0] < 60 && c[1] < 60; };
    for (std::uint32_t i = 0; i < DIRECTIONS.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "direction " << int{DIRECTIONS[i]});
        // The mark's blue cells, all of them higher than the helm's crest and above the head.
        const std::uint32_t x0 = i * CELL_W, x1 = x0 + CELL_W;
        const glm::ivec2 crest = lens.pixel(i, 0, {0, 0, 185});
        const auto above = static_cast<std::uint32_t>(std::max(crest.y, 0));
        EXPECT_GT(testkit::count_pixels(with, x0, x1, 0, above, blue), 40);
        EXPECT_EQ(testkit::count_pixels(with, x0, x1, above, H, blue), 0);
        EXPECT_EQ(testkit::count_pixels(without, x0, x1, 0, H, blue), 0);
    }
    EXPECT_TRUE(matches_golden(with, "guild_mark.png"));
}

}  // namespace
