// A mount under its rider's place, a flyer beside it and two ravens of different grades, loaded
// through a windowless scene context, drawn on a grey ground and probed at pixels. The picture
// goes to build/pictures/followers.png.

#include "assets/ctx.hpp"
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "followers/companions.hpp"
#include "followers/raven.hpp"
#include "model_effects/model_effects.hpp"

#include <gtest/gtest.h>
#include <testkit/effects_fakes.hpp>
#include <testkit/model_builder.hpp>
#include <testkit/picture_fixture.hpp>

#include <vector>

using namespace vorn_3d;

namespace {

constexpr std::uint32_t W = 320, H = 240;

class FollowersPicture : public testkit::PictureTest {
protected:
    // The picture is written as .ozj while the meshes name it .jpg, so only the stem links the
    // two: Saddle.ozj here serves "Saddle.jpg" below. Change one and the other has to follow.
    void colour(const std::string& folder, const std::string& name, testkit::Rgba rgba) const {
        solid(folder + "/" + name + ".ozj", 8, 8, rgba);
    }
};

// Builds a model of one bone and one textured mesh. The corners are in the model's own space, so a
// model drawn unscaled at a position covers exactly position + lo to position + hi, which is what
// the probes at the end count on.
testkit::ModelBuilder box(const std::string& texture, glm::vec3 lo, glm::vec3 hi) {
    testkit::ModelBuilder b("Box");
    b.bone(-1);
    b.action(2);
    b.box(b.mesh(texture, 0), lo, hi);
    return b;
}

}  // namespace

// Files come first, then the context, the loads, follow, tick, the hand-set places, and only then
// drawing and probing. Each stage reads what the one before it left, so the order matters.
TEST_F(FollowersPicture, MountFlyerAndRavensByGrade) {
    colour("Item", "Saddle", {50, 25, 10, 255});
    colour("Player", "Wing", {70, 10, 60, 255});
    // The order here is the raven's mesh order: entry i colours mesh i, so Green is mesh 0 and
    // Gold is mesh 2. Each colour has a channel well ahead of another, which lets a probe tell it
    // from grey.
    const std::vector<std::pair<std::string, testkit::Rgba>> raven_colours = {
        {"Green", {40, 120, 50, 255}},
        {"Blue", {40, 50, 140, 255}},
        {"Gold", {160, 130, 20, 255}},
        {"Tan", {120, 90, 60, 255}}};
    for (const auto& [name, rgba] : raven_colours)
        colour("Skill", name, rgba);
    testkit::write_file(dir / "Skill/Rider01.bmd",
                        box("Saddle.jpg", {-60, -30, 0}, {60, 30, 60}).file());
    testkit::write_file(dir / "Player/Flyer.bmd", box("Wing.jpg", {-15, -15, 0}, {15, 15, 30}).file());
    // The raven: four meshes side by side, 0 to 3 from left to right.
    testkit::ModelBuilder rb("Raven");
    rb.bone(-1);
    rb.action(2);
    // Each box is 30 wide on a pitch of 40, leaving gaps of 10. Mesh 0 spans x −75 to −45 with its
    // centre at −60, and mesh 3 spans 45 to 75 with its centre at 60.
    for (int i = 0; i < 4; ++i)
        rb.box(rb.mesh(raven_colours[static_cast<std::size_t>(i)].first + ".jpg",
                       static_cast<std::int16_t>(i)),
               {-75.0f + 40.0f * static_cast<float>(i), -15, 0},
               {-45.0f + 40.0f * static_cast<float>(i), 15, 40});
    testkit::write_file(dir / (std::string("Skill/") + raven::MODEL_FILE), rb.file());

    // A failed assertion inside a helper only leaves that helper, so the wrapper is needed to stop
    // the test here before ctx is used.
    ASSERT_NO_FATAL_FAILURE(open());

    character::PlayerModels players;
    auto flyer = model::Model::load_textured(*ctx, "Player\\", "Flyer.bmd", "Player\\", 1, 0);
    ASSERT_TRUE(flyer) << flyer.error();
    // The flyer's model is placed among the player models by hand; the companions are handed these
    // at tick and render.
    players.items[{13, 0}] = std::move(*flyer);
    character::Character rider(0, 0, 0, 1, 0, nullptr);
    // Both loads below are given this rider, so the gear has to be worn before they are called.
    rider.gear[character::gear::PET] = character::gear::Worn{13, 2};
    rider.gear[character::gear::LEFT] = character::gear::Worn{13, 5};

    testkit::FakeTextures fake;
    auto effects = effects::Effects::load(fake, 0);
    // One generator with a fixed seed goes by reference through the follow, tick and render calls,
    // so a run repeats exactly. An extra call in between shifts the draws of the later ones.
    std::uint32_t rng = 1;
    companions::Companions pets;
    pets.load_models(*ctx, rider);
    ASSERT_NE(pets.model_of(players, 216), nullptr);
    companions::CompanionOwner mount_owner;
    mount_owner.code = 7292;
    mount_owner.position = {-130, 60, 0};
    // Copied from the mount's owner, so both stand at the same place. Tag 1 matches this owner's
    // index in the vector.
    companions::CompanionOwner flyer_owner = mount_owner;
    flyer_owner.tag = 1;
    flyer_owner.id = 4;
    flyer_owner.code = 7290;
    const std::vector owners{mount_owner, flyer_owner};
    pets.follow(owners, 0, rng);
    pets.tick(players, owners, 0, effects, rng, 0.0f);
    // Set after the only tick, so nothing moves the flyer again and the probe does not depend on
    // where its flight took it. Full alpha keeps the ground from showing through its colour.
    pets.slots[1].position = {40, -60, 180};
    pets.slots[1].alpha = 1.0f;

    raven::Ravens ravens;
    ravens.load_model(*ctx, rider);
    ASSERT_TRUE(ravens.model);
    raven::RavenOwner low;
    low.grade = 19;
    raven::RavenOwner high = low;
    high.tag = 1;
    high.id = 9;
    high.grade = 40;
    const std::vector raven_owners{low, high};
    ravens.follow(raven_owners, 0, nullptr);
    raven::NoLookup none;
    ravens.tick(raven_owners, 0, none, effects, rng, 0.0f, 1);
    // The ravens are also placed after their tick. Zero angles keep the meshes in a row along x,
    // as the probe formula needs.
    ravens.ravens[0].position = {-60, -120, 200};
    ravens.ravens[1].position = {140, -120, 200};
    for (auto& r : ravens.ravens)
        r.angles = glm::vec3(0.0f);

    // The same view makes the frame and later turns world points into pixels, so the probes stay
    // right if the camera is moved.
    const testkit::LookView look(W, H, {0.0f, -560.0f, 330.0f}, {0.0f, 0.0f, 90.0f});
    gfx::Frame f = look.frame();
    testkit::grey_ground(f, 500.0f, 0.0f);

    terrain::Frustum2D frustum;
    frustum.quad_x = {-10, -10, 10, 10};
    frustum.quad_y = {-10, 10, 10, -10};
    model::Posed posed;
    pets.render(players, posed, f, nullptr, frustum, effects, rng, 1.0f);
    model_effects::ModelEffects pool;
    const std::array<std::optional<gfx::TexId>, 4> sheens{};
    ravens.render(0, 0, posed, f, nullptr, frustum, 0, 0.0f, sheens, effects, &pool, rng);
    // Each call draws the raven of one owner, chosen by tag and id: 1 and 9 are those given to the
    // high grade owner above.
    ravens.render(1, 9, posed, f, nullptr, frustum, 0, 0.0f, sheens, effects, &pool, rng);

    auto pic = snap(f, "followers.png");
    ASSERT_TRUE(pic) << pic.error();
    const auto at = [&](glm::vec3 p) { return look.at(*pic, p); };
    // The mount at its owner's place (its added light saturates at the texture's colour): the
    // brown saddle.
    const auto saddle = at({-130, 30, 30});
    // The texture has red 40 above blue, so a margin of 25 leaves room for shading yet rules out
    // the grey ground.
    EXPECT_GT(saddle[0], saddle[2] + 25);
    EXPECT_GT(saddle[0], 35);
    // The flyer where it was put: violet.
    const auto wing = at({40, -75, 195});
    // The probe is on the flyer's front face: y is −60 − 15 = −75, and z is 180 + 15, half way up
    // its 30.
    EXPECT_GT(wing[0], wing[1] + 40);
    EXPECT_GT(wing[2], wing[1] + 30);
    // A raven's mesh i sits at x = position + 0.7 × (−60 + 40 i), z = position + 14.
    const auto mesh_at = [&](const raven::Raven& r, int i) {
        // The y offset is the scaled front face, 0.7 × −15. For the low raven's mesh 2, x is −60 +
        // 0.7 × 20 = −46 and z is 200 + 14 = 214.
        return at(r.position + glm::vec3(0.7f * (-60.0f + 40.0f * static_cast<float>(i)), -10.5f,
                                         14.0f));
    };
    const auto& low_r = ravens.ravens[0];
    const auto& high_r = ravens.ravens[1];
    const auto gold = mesh_at(low_r, 2);
    EXPECT_GT(gold[0], gold[2] + 80);  // grade 19: mesh 2
    // Absence is tested as the lack of a green lead, since whatever lies behind may have any
    // brightness. A drawn mesh 0 would have green up to 80 above red.
    const auto low_green = mesh_at(low_r, 0);
    EXPECT_FALSE(low_green[1] > low_green[0] + 40);  // no mesh 0 below grade 40
    const auto high_green = mesh_at(high_r, 0);
    EXPECT_GT(high_green[1], high_green[0] + 40);  // grade 40: mesh 0
    const auto high_gold = mesh_at(high_r, 2);
    // At grade 40 the gold mesh gives way to the green one; its texture has red 140 above blue, so
    // a drawn mesh 2 would pass the bound of 80.
    EXPECT_FALSE(high_gold[0] > high_gold[2] + 80);
    const auto tan = mesh_at(high_r, 3);
    EXPECT_GT(tan[0], tan[2] + 30);  // mesh 3 always
}
