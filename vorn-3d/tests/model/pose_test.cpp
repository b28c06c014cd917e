// Posing bones from the keys of a model's actions, and the points placed on posed bones.

#include "character/hand_points.hpp"
#include "model/model.hpp"

#include <gtest/gtest.h>
#include <testkit/model_builder.hpp>
#include <testkit/texture_slots.hpp>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

using namespace vorn_3d;
using math::Mat34;
using model::Anim;
using model::IDENTITY;

namespace {

// A bone matrix computed with glm: translate(position) × rotation(q).
glm::mat4 local(const glm::vec3& position, const glm::vec3& euler) {
    return glm::translate(glm::mat4(1.0f), position) *
           glm::mat4_cast(math::euler_to_quaternion(euler));
}
// glm indexes a matrix by column and then row, Mat34 by row and then column, so the indices swap.
// The translation lands in column 3 of each row, and glm's constant fourth row is dropped.
Mat34 rows(const glm::mat4& m) {
    Mat34 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = m[j][i];
    return r;
}
::testing::AssertionResult near(const Mat34& got, const Mat34& want, float tol = 1e-5f) {
    // Entries are compared one by one and the first mismatch is reported with its position. A
    // tolerance of 0 demands exact equality, which the tests use for bones that must stay
    // untouched.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::abs(got[i][j] - want[i][j]) > tol)
                return ::testing::AssertionFailure()
                       << "entry (" << i << ", " << j << "): " << got[i][j] << " vs " << want[i][j];
    return ::testing::AssertionSuccess();
}

// The key moves x and z and the action moves y, so picking the wrong one of either shows up in the
// result. Action 1 gives (1, 5, 4) for key 0 and (11, 5, 9) for key 1.
glm::vec3 pos_of(std::size_t action, std::size_t key) {
    return {10.0f * static_cast<float>(key) + 1.0f, 3.0f * static_cast<float>(action) + 2.0f,
            5.0f * static_cast<float>(key) + 4.0f};
}
// Angles are in radians. Key 0 of action 0 is already turned by 0.1 about z, so an unposed bone
// cannot pass for a posed one.
glm::vec3 rot_of(std::size_t action, std::size_t key) {
    return {0.1f * static_cast<float>(key), 0.05f * static_cast<float>(action),
            0.2f * static_cast<float>(key) + 0.1f};
}

// Bone 0 a root, bone 1 a dummy, bone 2 a child of bone 0, bone 3 a child of the dummy.
// Action 0 has four keys, action 1 two keys with locked positions.
model::Model three_bones() {
    testkit::ModelBuilder b("Bones");
    b.action(4);
    b.action(2, true);
    b.bone(-1);
    b.bone(-1, true);
    b.bone(0);
    b.bone(1);
    // Positions are scaled by the bone number plus one, giving factors 1, 3 and 4, so bones cannot
    // be mistaken for each other. The dummy, bone 1, gets no keys.
    for (std::size_t a = 0; a < 2; ++a)
        for (std::size_t k = 0; k < (a == 0 ? 4u : 2u); ++k)
            for (std::size_t bone : {0u, 2u, 3u})
                b.key(bone, a, k, pos_of(a, k) * static_cast<float>(bone + 1), rot_of(a, k));
    testkit::TextureSlots slots;
    return model::Model::with_textures(b.build(), slots, "", 1, 0);
}

}  // namespace

TEST(Pose, ChoosesActionAndKeyFallingBackToTheFirst) {
    const model::Model m = three_bones();
    struct Case {
        std::uint32_t action;
        float frame;
        std::size_t want_action, want_key;
    };
    // An action past the end falls back to action 0, and a frame that is negative or reaches the
    // key count falls back to key 0. With four keys, frame 4.0 is already outside.
    const Case cases[] = {
        {0, 3.0f, 0, 3}, {1, 1.0f, 1, 1}, {9, 0.0f, 0, 0},
        {0, 4.0f, 0, 0}, {0, 7.5f, 0, 0}, {0, -2.0f, 0, 0},
    };
    std::vector<Mat34> bones;
    for (const Case& c : cases) {
        // Current and prior are the same, so both ends of the blend are one key and the fraction
        // of 7.5 has no effect.
        const Anim anim{c.action, c.action, c.frame, c.frame};
        m.pose(bones, anim, IDENTITY, {0, 0}, 0.0f);
        ASSERT_EQ(bones.size(), 4u);
        const glm::vec3 p0 = pos_of(c.want_action, c.want_key);
        const glm::vec3 r = rot_of(c.want_action, c.want_key);
        // Locked positions keep key 0's x and y on bone 0 (z has no body height here).
        const glm::vec3 p0_used =
            c.want_action == 1 ? glm::vec3(pos_of(1, 0).x, pos_of(1, 0).y, p0.z) : p0;
        SCOPED_TRACE(::testing::Message() << "action " << c.action << " frame " << c.frame);
        EXPECT_TRUE(near(bones[0], rows(local(p0_used, r))));
        // Bone 2 sits in its parent's frame: the root contributes its locked position, but the
        // child's own offset comes from the unlocked key. For action 1, key 1 the root is at (1,
        // 5, 9) and the child's offset is (33, 15, 27).
        EXPECT_TRUE(near(bones[2], rows(local(p0_used, r) * local(p0 * 3.0f, r)), 1e-4f));
    }
}

TEST(Pose, EqualKeysBlendToTheKeyItself) {
    const model::Model m = three_bones();
    std::vector<Mat34> bones;
    // The fraction of the current frame is the blend weight, running from the prior key to the
    // current one. Here both frames fall on key 3, so the weight of 0.25 changes nothing.
    m.pose(bones, {0, 0, 3.25f, 3.0f}, IDENTITY, {0, 0}, 0.0f);
    EXPECT_TRUE(near(bones[0], rows(local(pos_of(0, 3), rot_of(0, 3)))));

    // Different keys: the rotation is the slerp, the translation the straight blend.
    m.pose(bones, {0, 0, 2.25f, 1.0f}, IDENTITY, {0, 0}, 0.0f);
    const glm::quat q = math::quaternion_slerp(math::euler_to_quaternion(rot_of(0, 1)),
                                               math::euler_to_quaternion(rot_of(0, 2)), 0.25f);
    // Key 1 is (11, 2, 9) and key 2 is (21, 2, 14), so a weight of 0.25 gives (13.5, 2, 10.25).
    const glm::vec3 p = 0.75f * pos_of(0, 1) + 0.25f * pos_of(0, 2);
    EXPECT_TRUE(near(bones[0], rows(glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(q))));
}

TEST(Pose, DummiesAndParentsAndTheTransform) {
    const model::Model m = three_bones();
    std::vector<Mat34> bones(9, IDENTITY);  // previous contents are discarded
    // The transform is applied from the left to bones without a parent; children receive it
    // through their parent's matrix. The root's (11, 2, 9) therefore ends at (111, -48, 16).
    const Mat34 moved = rows(glm::translate(glm::mat4(1.0f), {100.0f, -50.0f, 7.0f}));
    m.pose(bones, {0, 0, 1.0f, 1.0f}, moved, {0, 0}, 0.0f);
    ASSERT_EQ(bones.size(), 4u);
    const glm::mat4 l0 = local(pos_of(0, 1), rot_of(0, 1));
    EXPECT_TRUE(
        near(bones[0], rows(glm::translate(glm::mat4(1.0f), {100.0f, -50.0f, 7.0f}) * l0), 1e-4f));
    // The dummy stays identity, so its child is its local matrix alone.
    EXPECT_TRUE(near(bones[1], IDENTITY, 0.0f));
    // Bone 3 hangs from the dummy, so the transform does not reach it either: it stays at (44, 8,
    // 36).
    EXPECT_TRUE(near(bones[3], rows(local(pos_of(0, 1) * 4.0f, rot_of(0, 1))), 1e-4f));
}

TEST(Pose, ParentsLaterOrOutsideTheListAndMissingKeys) {
    testkit::ModelBuilder b("Odd");
    b.action(2);
    b.bone(1);  // parent comes later: identity at that moment
    b.bone(-1);
    b.bone(40);  // no such parent: the local matrix alone
    for (std::size_t bone = 0; bone < 3; ++bone)
        b.key(bone, 0, 1, {1.0f, 2.0f, 3.0f}, {0.3f, 0.0f, 0.0f});
    // The action has two keys, and cutting this bone's list to one leaves frame 1 without data for
    // this bone alone.
    b.model().bones[2].actions[0].keys.resize(1);  // key 1 missing: zero rotation and position
    testkit::TextureSlots slots;
    const auto m = model::Model::with_textures(b.build(), slots, "", 1, 0);
    std::vector<Mat34> bones;
    const Mat34 moved = rows(glm::translate(glm::mat4(1.0f), {5.0f, 0.0f, 0.0f}));
    m.pose(bones, {0, 0, 1.0f, 1.0f}, moved, {0, 0}, 0.0f);
    const Mat34 l = rows(local({1.0f, 2.0f, 3.0f}, {0.3f, 0.0f, 0.0f}));
    // A bone whose parent has not been posed yet gets neither the parent's matrix nor the
    // transform, so the order of the bone list matters. The shift of 5 in x must not appear here.
    EXPECT_TRUE(near(bones[0], l));
    // The missing key gives an identity local matrix, and a parent outside the list does not make
    // the bone a root, so the transform is not applied.
    EXPECT_TRUE(near(bones[2], IDENTITY));
}

TEST(Pose, NoActionsLeavesEveryBoneIdentity) {
    testkit::ModelBuilder b("Still");
    b.bone(-1);
    b.bone(0);
    testkit::TextureSlots slots;
    const auto m = model::Model::with_textures(b.build(), slots, "", 1, 0);
    std::vector<Mat34> bones;
    // The angles and the body height are given non-zero values on purpose: without an action
    // neither may show up in the bones.
    m.animate(bones, {}, {0.0f, 0.0f, 90.0f}, {10, 10}, 50.0f);
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_TRUE(near(bones[0], IDENTITY, 0.0f));
    EXPECT_TRUE(near(bones[1], IDENTITY, 0.0f));
}

TEST(Pose, LockedRootKeepsTheFirstKeysGroundPosition) {
    const model::Model m = three_bones();
    std::vector<Mat34> bones;
    // Current key 1 of the locked action, prior key 0, t = 0.5, body height 100.
    m.pose(bones, {1, 1, 1.5f, 0.0f}, IDENTITY, {0, 0}, 100.0f);
    EXPECT_FLOAT_EQ(bones[0][0][3], pos_of(1, 0).x);
    EXPECT_FLOAT_EQ(bones[0][1][3], pos_of(1, 0).y);
    // With keys at z 4 and 9 this is 100 + 2 + 4.5 = 106.5. Height still blends under the lock; x
    // and y hold key 0's 1 and 5.
    EXPECT_FLOAT_EQ(bones[0][2][3], 100.0f + 0.5f * pos_of(1, 0).z + 0.5f * pos_of(1, 1).z);
    // Only the root is locked: bone 2's translation (in its parent's frame) blends plainly.
    const glm::vec3 p2 = 0.5f * pos_of(1, 0) * 3.0f + 0.5f * pos_of(1, 1) * 3.0f;
    // The lock covers position only, so the rotation blends between the two keys as usual.
    const glm::quat q = math::quaternion_slerp(math::euler_to_quaternion(rot_of(1, 0)),
                                               math::euler_to_quaternion(rot_of(1, 1)), 0.5f);
    // The root's z is taken from the posed result, which was checked above, so this comparison
    // isolates bone 2.
    const glm::mat4 root =
        glm::translate(glm::mat4(1.0f), glm::vec3(pos_of(1, 0).x, pos_of(1, 0).y, bones[0][2][3])) *
        glm::mat4_cast(q);
    EXPECT_TRUE(near(bones[2], rows(root * glm::translate(glm::mat4(1.0f), p2) * glm::mat4_cast(q)),
                     1e-3f));

    // A locked prior action locks the root too; x and y come from the current action.
    m.pose(bones, {0, 1, 2.0f, 1.0f}, IDENTITY, {0, 0}, 10.0f);
    // The prior key's x is 11 and the weight is 0, so a plain blend would give 11; the lock gives
    // 1, from key 0 of action 0.
    EXPECT_FLOAT_EQ(bones[0][0][3], pos_of(0, 0).x);
    // t = 0: z is the prior key's.
    EXPECT_FLOAT_EQ(bones[0][2][3], 10.0f + pos_of(1, 1).z);
}

TEST(Pose, HeadBoneTurnsByTheHeadAngles) {
    model::Model m = three_bones();
    m.head_bone = 2;
    std::vector<Mat34> bones;
    // Head angles are given in degrees: 5.72958 is 0.1 radians and -11.45916 is -0.2 radians.
    m.pose(bones, {0, 0, 2.0f, 2.0f}, IDENTITY, {5.72958f, -11.45916f}, 0.0f);
    // The angles are subtracted from the key's x and z rotation before the quaternion is built, so
    // (0.2, 0, 0.5) becomes (0.1, 0, 0.7).
    const glm::vec3 r = rot_of(0, 2) - glm::vec3(0.1f, 0.0f, -0.2f);
    // The parent keeps its plain key rotation; only the bone named by head_bone turns.
    const glm::mat4 l0 = local(pos_of(0, 2), rot_of(0, 2));
    EXPECT_TRUE(near(bones[2], rows(l0 * local(pos_of(0, 2) * 3.0f, r)), 1e-4f));
}

TEST(Rotation, TurnsAboutXThenYThenZ) {
    const glm::vec3 deg(30.0f, -45.0f, 120.0f);
    // The rightmost factor acts on a point first, so the product is written in reverse order of
    // the turns. The factor 0.0174533 converts degrees to radians.
    const glm::mat4 want = glm::rotate(glm::mat4(1.0f), deg.z * 0.0174533f, {0, 0, 1}) *
                           glm::rotate(glm::mat4(1.0f), deg.y * 0.0174533f, {0, 1, 0}) *
                           glm::rotate(glm::mat4(1.0f), deg.x * 0.0174533f, {1, 0, 0});
    EXPECT_TRUE(near(model::rotation_of(deg), rows(want)));
}

TEST(BonePoints, PointsOnBones) {
    Mat34 m = model::rotation_of({0, 0, 90});
    m[0][3] = 1.0f;
    m[1][3] = 2.0f;
    m[2][3] = 3.0f;
    const model::BoneAt at{m, 2.0f, {10.0f, 0.0f, 0.0f}};
    const glm::vec3 p = at.point({1.0f, 0.0f, 0.0f});  // turned to (0, 1, 0), plus (1, 2, 3)
    // The scale applies after the bone's translation and before the base is added: (0, 1, 0) + (1,
    // 2, 3) = (1, 3, 3), doubled to (2, 6, 6), then moved by 10 in x.
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);
    EXPECT_NEAR(p.y, 6.0f, 1e-4f);
    EXPECT_NEAR(p.z, 6.0f, 1e-4f);

    std::array<model::BonePoint, 8> records{};
    for (std::size_t i = 0; i < 8; ++i)
        records[i] = {
            {static_cast<float>(i), 0.0f, 0.0f}, 100u + static_cast<std::uint32_t>(i), -3, 4, 5};
    const glm::vec3 base(0.0f, 0.0f, 50.0f);
    const std::vector<Mat34> four(4, IDENTITY);
    const auto few = model::bone_points(records, four, 2.0f, base);
    // Bone 4 carries the points, and four matrices end at index 3, so the offset falls back to the
    // base while the other fields are still passed on.
    EXPECT_EQ(few[3].offset, base);
    EXPECT_EQ(few[3].value, 103u);
    EXPECT_EQ(few[3].a, -3);
    EXPECT_EQ(few[3].flag, 5);
    std::vector<Mat34> five(5, IDENTITY);
    // Only bone 4 differs from the identity. Reading any other bone would put record 1 at (2, 0,
    // 50) instead of (2, 6, 56).
    five[4] = m;
    const auto placed = model::bone_points(records, five, 2.0f, base);
    EXPECT_NEAR(placed[1].offset.x, 2.0f, 1e-4f);
    EXPECT_NEAR(placed[1].offset.y, 6.0f, 1e-4f);
    EXPECT_NEAR(placed[1].offset.z, 56.0f, 1e-4f);
}

TEST(HandPoints, PointsExistOnlyWhereTheBonesDo) {
    // Keys are added only for bones that exist, so a count of 40 has bone 37 but not 42, and a
    // count of 43 has both.
    const auto player = [](std::size_t count) {
        testkit::ModelBuilder b("Player");
        b.action(1);
        for (std::size_t i = 0; i < count; ++i)
            b.bone(-1);
        if (count > 37)
            b.key(37, 0, 0, {1.0f, 2.0f, 3.0f});
        if (count > 42)
            b.key(42, 0, 0, {4.0f, 0.0f, 0.0f});
        testkit::TextureSlots slots;
        return model::Model::with_textures(b.build(), slots, "", 1, 0);
    };
    character::HandFigure fig;
    fig.facing = 90.0f;
    fig.scale = 2.0f;
    fig.position = {100.0f, 200.0f, 0.0f};
    std::vector<Mat34> bones;

    // A null model is a valid input and gives two empty points.
    EXPECT_EQ(character::hand_points(fig, nullptr, bones),
              (std::pair<std::optional<glm::vec3>, std::optional<glm::vec3>>{}));

    const auto forty = player(40);
    const auto [one, two] = character::hand_points(fig, &forty, bones);
    ASSERT_TRUE(one);
    EXPECT_FALSE(two);
    // Facing 90 turns (x, y) to (−y, x): (−10, 0, 10) + (1, 2, 3) → (0, −10, 10) + (−2, 1, 3).
    EXPECT_NEAR(one->x, 100.0f + 2.0f * -2.0f, 1e-3f);
    // The turned sum is (-2, -9, 13); doubled and added to the figure's position it gives (96,
    // 182, 26).
    EXPECT_NEAR(one->y, 200.0f + 2.0f * -9.0f, 1e-3f);
    EXPECT_NEAR(one->z, 2.0f * 13.0f, 1e-3f);

    const auto all = player(43);
    const auto [a, back] = character::hand_points(fig, &all, bones);
    ASSERT_TRUE(a && back);
    EXPECT_NEAR(back->x, 100.0f, 1e-3f);
    // The second point is bone 42's own position with no extra offset: (4, 0, 0) turns to (0, 4,
    // 0) and doubles to 8 in y.
    EXPECT_NEAR(back->y, 200.0f + 8.0f, 1e-3f);
}

// The one frame step every animated owner plays by (figures, monsters, companions, the
// creation preview), as a table: where a frame goes in one tick and whether the cycle ended.
TEST(StepFrames, OneTickOfAnAction) {
    const struct {
        const char* what;
        float frame, keys, speed;
        // Number of keys cut from the end of a loop: 8 keys with a trim of 2 wrap at 6, so 5.75 +
        // 0.5 becomes 0.25. A trim that leaves no key is ignored.
        std::int32_t trim;
        // A held action stops 0.01 short of its key count, at 7.99 for 8 keys, so its whole part
        // stays on the last key.
        bool hold;
        // Reports the end of the cycle before the wrap point is reached: at 5.0 the trimmed length
        // of 6 is not used up, yet the step returns true and the frame is not wound back.
        float early;
        float want_frame;
        // Running backwards past 0 does not count as an end: -0.25 is added to the last key, 7, to
        // give 6.75.
        bool want_ended;
    } cases[] = {
        {"inside the action", 1.25f, 8, 0.5f, 0, false, 0, 1.75f, false},
        {"a loop wraps at its key count", 7.75f, 8, 0.5f, 0, false, 0, 0.25f, true},
        {"a trim wraps before the end", 5.75f, 8, 0.5f, 2, false, 0, 0.25f, true},
        {"early wrap keeps the frame", 4.5f, 8, 0.5f, 2, false, 2, 5.0f, true},
        {"a trim of the whole action loops it all", 6.5f, 8, 0.5f, 8, false, 0, 7.0f, false},
        {"... and wraps at the key count", 7.75f, 8, 0.5f, 9, false, 0, 0.25f, true},
        {"a trim leaving one frame loops that frame", 0.75f, 8, 0.5f, 7, false, 0, 0.25f, true},
        {"a hold stops before its last key", 7.75f, 8, 0.5f, 0, true, 0, 7.99f, true},
        {"a hold ignores the trim", 5.75f, 8, 0.5f, 2, true, 0, 6.25f, false},
        {"backwards below 0 goes to the end", 0.25f, 8, -0.5f, 0, false, 0, 6.75f, false},
    };
    for (const auto& c : cases) {
        Anim a;
        a.action = 3;
        a.frame = c.frame;
        EXPECT_EQ(model::step_frames(a, c.keys, c.speed, c.trim, c.hold, c.early), c.want_ended)
            << c.what;
        EXPECT_NEAR(a.frame, c.want_frame, 1e-5f) << c.what;
    }
}

// Growing without bound was the fault of a trim that left nothing to loop: every owner's
// frame stays inside its action whatever the trim.
TEST(StepFrames, FramesStayInsideTheActionForAnyTrim) {
    // The range covers trims below, equal to and above the six keys.
    for (std::int32_t trim = 0; trim <= 12; ++trim) {
        Anim a;
        // 200 ticks of 0.7 add up to 140 frames, more than twenty laps of the action, so a frame
        // that failed to wrap would soon pass 6.
        for (int tick = 0; tick < 200; ++tick) {
            model::step_frames(a, 6.0f, 0.7f, trim, false);
            ASSERT_LT(a.frame, 6.0f) << "trim " << trim << " tick " << tick;
        }
    }
}

TEST(StepFrames, AWholeFrameChangeKeepsThePriorFrame) {
    Anim a;
    a.action = 4;
    a.frame = 2.75f;
    // The step goes from 2.75 to 3.25, so the whole frame changes and the frame being left is
    // stored without its fraction. pose() blends from that prior key, so it must move on together
    // with the current key.
    model::step_frames(a, 8.0f, 0.5f, 0, false);
    EXPECT_EQ(a.prior_action, 4u);
    EXPECT_EQ(a.prior_frame, 2.0f);
    // A marker value that a step would not store here; if it survives, the prior frame was not
    // written. Rewriting it within the same whole frame would change the blend's starting key
    // midway.
    a.prior_frame = -1.0f;
    model::step_frames(a, 8.0f, 0.25f, 0, false);  // 3.25 to 3.5: same whole frame
    EXPECT_EQ(a.prior_frame, -1.0f);
}
