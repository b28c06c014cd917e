// What others in sight do, what comes into sight and lies on the ground, pets, skill keys and
// bottom notices, injected by the fake server: each shows in the snapshot before its event,
// events come in the stated order, and messages of the world do nothing outside it.

#include "../session/net_fixture.hpp"

#include <testkit/sight_records.hpp>

#include <vorn_client/items.hpp>

namespace net_test {
namespace {

namespace sight = testkit::sight;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kUs = 0x1234;  // the own id the fixture's greeting gives
constexpr std::uint16_t kAnn = 0x0301;
constexpr std::uint16_t kBob = 0x0302;
constexpr std::uint16_t kWolf = 0x0101;  // a monster of kind 3
constexpr std::uint16_t kOrc = 0x0102;   // a monster of kind 4
constexpr std::uint16_t kNobody = 0x0555;

std::uint8_t hi(std::uint16_t v) {
    return static_cast<std::uint8_t>(v >> 8);
}
std::uint8_t lo(std::uint16_t v) {
    return static_cast<std::uint8_t>(v);
}

Bytes action(std::uint16_t id, std::uint8_t dir, std::uint8_t act,
             std::optional<std::uint16_t> target = std::nullopt) {
    Bytes b{0x18, hi(id), lo(id), dir, act};
    if (target) {
        b.push_back(hi(*target));
        b.push_back(lo(*target));
    }
    return b;
}
Bytes damage_to_us(std::uint16_t amount) {
    return {0xD9, hi(kUs), lo(kUs), hi(amount), lo(amount)};
}
Bytes effect(std::uint16_t id, std::uint8_t e) {
    return {0x48, hi(id), lo(id), e};
}
Bytes effect_ended(std::uint16_t id, std::uint8_t skill) {
    return {0x1B, skill, hi(id), lo(id)};
}
Bytes skill_keys(const std::array<std::uint8_t, 10>& keys) {
    Bytes b(2 + keys.size(), 0);
    b[0] = 0xF3;
    b[1] = 0x30;
    std::copy(keys.begin(), keys.end(), b.begin() + 2);
    return b;
}
Bytes raven_stance(std::uint8_t stance, std::uint16_t target) {
    return {0xA7, 0x00, stance, hi(target), lo(target)};
}
Bytes raven_strike(std::uint16_t first, std::uint16_t second) {
    return {0xA8, 0x00, 1, hi(first), lo(first), hi(second), lo(second)};
}
Bytes bottom_notice(std::string_view text, std::uint16_t word, std::uint8_t a, std::uint8_t b) {
    Bytes m(11 + text.size(), 0);
    const std::array<std::uint8_t, 11> head{0x0D, 0x0A, 0x01, 0, 0, 0, lo(word), hi(word), a, 0, b};
    std::copy(head.begin(), head.end(), m.begin());
    std::copy(text.begin(), text.end(), m.begin() + 11);
    return m;
}
Bytes pet_info(std::uint8_t pet, std::uint8_t place, std::uint8_t slot, std::uint8_t level) {
    return {0xA9, pet, place, slot, level};
}
Bytes player_mark(std::uint16_t id, std::uint8_t mark) {
    return {0xF3, 0x08, hi(id), lo(id), mark};
}
Bytes summon_owner(std::uint16_t id, std::string_view owner) {
    Bytes b{0xFB, 0x01, hi(id), lo(id), 0, 0};
    b.resize(16, 0);
    std::copy(owner.begin(), owner.end(), b.begin() + 6);
    return b;
}
Bytes ground_gone(std::initializer_list<std::uint16_t> ids) {
    Bytes b{0x21, static_cast<std::uint8_t>(ids.size())};
    for (auto id : ids) {
        b.push_back(hi(id));
        b.push_back(lo(id));
    }
    return b;
}

// An in-world fixture with Ann and Bob and two monsters in sight.
class Sight : public Net {
protected:
    void SetUp() override {
        start();
        conn = into_world({{"Hero", 12, 1}}, "Hero");
        ASSERT_TRUE(conn);
        conn->send_c2(sight::list(
            0x12, {sight::player(kAnn, "Ann", 131, 46), sight::player(kBob, "Bob", 132, 46)}));
        conn->send_c2(sight::list(0x13, {sight::monster(kWolf, 3, 133, 47),
                                         sight::monster(kOrc, 4, 134, 47)}));
        ASSERT_TRUE(eventually([&] {
            const auto s = client->snapshot();
            return s.players().size() == 2 && s.monsters().size() == 2;
        }));
        ASSERT_TRUE(event_of<events::PlayersAppeared>());
    }

    // The next event, whatever it is.
    std::optional<Event> next() {
        return event([](const Event&) { return true; });
    }
    // Sends a raven strike, which every phase announces, and expects it as the next event:
    // whatever was sent before it emitted nothing.
    void expect_quiet(std::uint16_t mark) {
        conn->send_c1(raven_strike(mark, mark));
        auto e = next();
        ASSERT_TRUE(e);
        ASSERT_TRUE(std::holds_alternative<events::RavenStrike>(*e)) << "another event came first";
        EXPECT_EQ(std::get<events::RavenStrike>(*e).first, mark);
    }
    const view::Player& ann(const Snapshot& s) {
        return s.players().at(0);
    }
    std::optional<std::uint16_t> attacker_of_next_hit() {
        conn->send_c1(damage_to_us(1));
        auto hit = event_of<events::DamageTaken>();
        EXPECT_TRUE(hit);
        return hit ? hit->attacker : std::optional<std::uint16_t>{};
    }

    std::unique_ptr<testkit::FakeConn> conn;
};

TEST_F(Sight, MonsterAttacksRememberTheAttackerOnlyWhenTheyMayBeOnUs) {
    // Without a target the attack may be on us: kind 0, and the next hit on us names it.
    conn->send_c1(action(kWolf, 3, 120));
    auto strike = event_of<events::MonsterStrike>();
    ASSERT_TRUE(strike);
    EXPECT_EQ(*strike, (events::MonsterStrike{0, 0, 3, kWolf, 3}));
    EXPECT_EQ(attacker_of_next_hit(), kWolf);

    // Aimed at us: kind 1, remembered.
    conn->send_c1(action(kOrc, 5, 120, kUs));
    strike = event_of<events::MonsterStrike>();
    ASSERT_TRUE(strike);
    EXPECT_EQ(*strike, (events::MonsterStrike{1, kUs, 5, kOrc, 4}));
    EXPECT_EQ(attacker_of_next_hit(), kOrc);

    // Aimed at another player: announced, but the attacker stays as it was (none).
    conn->send_c1(action(kWolf, 2, 120, kAnn));
    strike = event_of<events::MonsterStrike>();
    ASSERT_TRUE(strike);
    EXPECT_EQ(*strike, (events::MonsterStrike{1, kAnn, 2, kWolf, 3}));
    EXPECT_EQ(attacker_of_next_hit(), std::nullopt);

    // An earlier attack on us is not replaced by one on someone else.
    conn->send_c1(action(kOrc, 1, 120));
    ASSERT_TRUE(event_of<events::MonsterStrike>());
    conn->send_c1(action(kWolf, 1, 120, kBob));
    ASSERT_TRUE(event_of<events::MonsterStrike>());
    EXPECT_EQ(attacker_of_next_hit(), kOrc);
}

TEST_F(Sight, PlayersStrikeAndActAndTheRestIsIgnored) {
    conn->send_c1(action(kAnn, 6, 120, kWolf));
    auto strike = event_of<events::PlayerStrike>();
    ASSERT_TRUE(strike);
    EXPECT_EQ(*strike, (events::PlayerStrike{kAnn, 6}));

    // Leaning shows in the snapshot before the action is announced.
    conn->send_c1(action(kAnn, 4, 0x81));
    auto acted = next();
    ASSERT_TRUE(acted);
    ASSERT_TRUE(std::holds_alternative<events::PlayerAction>(*acted));
    EXPECT_EQ(std::get<events::PlayerAction>(*acted), (events::PlayerAction{kAnn, 4, 0x81}));
    auto s = client->snapshot();
    EXPECT_EQ(ann(s).pose, 1);
    EXPECT_EQ(ann(s).dir, 4);

    // Any other action leaves the pose; the same action again is still announced.
    conn->send_c1(action(kAnn, 4, 0x83));
    ASSERT_TRUE(event_of<events::PlayerAction>());
    EXPECT_EQ(ann(client->snapshot()).pose, 255);
    conn->send_c1(action(kAnn, 4, 0x83));
    ASSERT_TRUE(event_of<events::PlayerAction>());

    // A creature's non-attack action, and anything by someone out of sight: nothing.
    conn->send_c1(action(kWolf, 2, 0x81));
    conn->send_c1(action(kNobody, 2, 120));
    conn->send_c1(action(kNobody, 2, 0x80, kUs));
    expect_quiet(1);
    EXPECT_EQ(client->snapshot().monsters().size(), 2u);
}

TEST_F(Sight, EffectsAndTheirEnds) {
    struct Case {
        Bytes msg;
        std::vector<Event> events;
    };
    const std::vector<Case> cases{
        {effect(kAnn, 16), {events::PlayerEffect{kAnn}}},
        {effect(kAnn, 15), {}},
        {effect(kWolf, 16), {}},  // only players show it
        {effect(kUs, 16), {}},
        {effect_ended(kUs, 7), {events::OwnEffectEnded{7}, events::EffectEnded{kUs, 7}}},
        {effect_ended(kBob, 8), {events::EffectEnded{kBob, 8}}},
        {effect_ended(kOrc, 9), {events::EffectEnded{kOrc, 9}}},
        {effect_ended(kNobody, 9), {}},
    };
    std::uint16_t mark = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.msg));
        conn->send_c1(c.msg);
        for (const auto& want : c.events) {
            auto got = next();
            ASSERT_TRUE(got);
            EXPECT_TRUE(*got == want);
        }
        expect_quiet(++mark);
    }
}

TEST_F(Sight, SkillKeysRavenAndBottomNotices) {
    const std::array<std::uint8_t, 10> keys{0x01, 0x0A, 0xFF, 0, 0, 0, 0, 0, 0, 0x2B};
    conn->send_c1(skill_keys(keys));
    ASSERT_TRUE(eventually([&] { return client->snapshot().me->skill_keys == keys; }));
    EXPECT_TRUE(logged("skill keys: [01, 0A, FF, 00, 00, 00, 00, 00, 00, 2B]"));
    // The same keys again: no line.
    log.clear();
    conn->send_c1(skill_keys(keys));
    expect_quiet(1);
    EXPECT_FALSE(log.contains("skill keys"));

    conn->send_c1(raven_stance(3, kWolf));
    ASSERT_TRUE(eventually([&] { return client->snapshot().raven_stance == 3; }));
    EXPECT_EQ(client->snapshot().raven_target, kWolf);
    EXPECT_TRUE(logged("苍隼 stance Target target Some(257)"));
    conn->send_c1(raven_stance(1, 0));
    ASSERT_TRUE(eventually([&] { return client->snapshot().raven_stance == 1; }));
    EXPECT_EQ(client->snapshot().raven_target, std::nullopt);
    EXPECT_TRUE(logged("苍隼 stance Random target None"));

    conn->send_c1(raven_strike(kWolf, kOrc));
    auto strike = event_of<events::RavenStrike>();
    ASSERT_TRUE(strike);
    EXPECT_EQ(*strike, (events::RavenStrike{kWolf, kOrc, true}));

    conn->send_c1(bottom_notice("", 1, 2, 3));  // empty: nothing
    conn->send_c1(bottom_notice("hello", 0x0102, 7, 9));
    auto bottom = next();
    ASSERT_TRUE(bottom);
    ASSERT_TRUE(std::holds_alternative<events::BottomNotice>(*bottom));
    EXPECT_EQ(std::get<events::BottomNotice>(*bottom), (events::BottomNotice{"hello", 0x0102, 7, 9}));
    EXPECT_TRUE(logged("bottom message: \"hello\""));
}

TEST_F(Sight, PetInformationForAPetNotKnownChangesNothing) {
    // The level record holds no pet item yet: no line, no snapshot.
    conn->send_c1(pet_info(0, 0, 12, 3));
    conn->send_c1(pet_info(1, 1, 4, 2));
    expect_quiet(1);
    EXPECT_FALSE(log.contains("pet 0 at"));
    EXPECT_FALSE(log.contains("pet 1 at"));
    EXPECT_TRUE(client->snapshot().ravens.entries.empty());
}

TEST_F(Sight, SummonsAndGroundShowBeforeTheyAreAnnounced) {
    conn->send_c2(sight::list(0x1F, {sight::summon(0x0201, true, 26, 135, 48, "Ann"),
                                     sight::summon(0x0202, false, 999, 136, 48, "Bob"),
                                     sight::summon(0x0203, true, 10, 137, 48, "Ann")}));
    for (std::uint16_t id : {0x0201, 0x0203}) {
        auto e = next();
        ASSERT_TRUE(e);
        ASSERT_TRUE(std::holds_alternative<events::SummonAppeared>(*e));
        EXPECT_EQ(std::get<events::SummonAppeared>(*e).id, id);
    }
    expect_quiet(1);
    auto s = client->snapshot();
    ASSERT_EQ(s.monsters().size(), 5u);
    EXPECT_EQ(s.monsters()[3].id, 0x0202);
    EXPECT_TRUE(s.monsters()[3].summon);
    EXPECT_EQ(s.monsters()[3].owner, "Bob");
    EXPECT_EQ(s.monsters()[3].name, "#999");
    EXPECT_TRUE(logged("of Bob in view at (136,48)"));

    // The owner of a monster in sight; one out of sight is not recorded.
    conn->send_c1(summon_owner(kWolf, "Ann"));
    ASSERT_TRUE(eventually([&] { return client->snapshot().monsters()[0].owner == "Ann"; }));
    EXPECT_TRUE(logged("is Ann's pet"));
    conn->send_c1(summon_owner(kNobody, "Ann"));

    // A mark on a player in sight.
    conn->send_c1(player_mark(kBob, 5));
    ASSERT_TRUE(eventually([&] { return client->snapshot().players()[1].mark == 5; }));

    // Two things on the ground, one of them new: the drop is announced once both show.
    const std::array<std::uint8_t, 7> sword{0x03, 0x18, 0x20, 0x00, 0x00, 0x00, 0x00};
    conn->send_c2(sight::list(0x20, {sight::ground_item(0x0401, true, 131, 46, sword),
                                     sight::ground_money(0x0402, false, 132, 47, 500)}));
    auto dropped = next();
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(std::holds_alternative<events::ItemDropped>(*dropped));
    const auto item = items::Item::decode(std::span<const std::uint8_t, 7>(sword));
    EXPECT_EQ(std::get<events::ItemDropped>(*dropped).ground,
              (view::Ground{item, 0x0401, 0, 131, 46}));
    s = client->snapshot();
    ASSERT_EQ(s.ground().size(), 2u);
    EXPECT_EQ(s.ground()[1], (view::Ground{proto::msg::Money{500}, 0x0402, 0, 132, 47}));
    EXPECT_TRUE(logged("500 gold on the ground at (132,47)"));
    EXPECT_TRUE(logged("on the ground at (131,46)"));

    // Gone: the listed ids that were there leave.
    conn->send_c2(ground_gone({0x0401, 0x0499}));
    ASSERT_TRUE(eventually([&] { return client->snapshot().ground().size() == 1; }));
    EXPECT_EQ(client->snapshot().ground()[0].id, 0x0402);
    expect_quiet(2);
}

// Outside the world the world's messages are dropped: nothing in the snapshot, no event;
// the raven's strike and the bottom notice, which every phase announces, still come.
TEST_F(Net, WorldMessagesOutsideTheWorldAreDropped) {
    auto conn = to_choosing(config());
    ASSERT_TRUE(conn);
    const auto before = client->snapshot();
    constexpr std::uint16_t own = 7;  // the id of the choosing fixture's greeting

    conn->send_c1(skill_keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    conn->send_c1(raven_stance(3, 5));
    conn->send_c1(effect(5, 16));
    conn->send_c1(effect_ended(own, 4));
    conn->send_c1(action(5, 1, 120));
    conn->send_c1(action(5, 1, 0x80));
    conn->send_c1(pet_info(0, 0, 1, 2));
    conn->send_c1(player_mark(5, 1));
    conn->send_c1(summon_owner(5, "Ann"));
    conn->send_c2(sight::list(0x1F, {sight::summon(0x0201, true, 26, 1, 2, "Ann")}));
    conn->send_c2(sight::list(0x20, {sight::ground_money(0x0402, true, 1, 2, 5)}));
    conn->send_c2(ground_gone({0x0402}));
    conn->send_c1(raven_strike(1, 2));
    conn->send_c1(bottom_notice("choose", 0, 0, 0));

    auto e = event([](const Event&) { return true; });
    ASSERT_TRUE(e);
    ASSERT_TRUE(std::holds_alternative<events::RavenStrike>(*e)) << "a world message was emitted";
    auto bottom = event([](const Event&) { return true; });
    ASSERT_TRUE(bottom);
    ASSERT_TRUE(std::holds_alternative<events::BottomNotice>(*bottom));
    EXPECT_EQ(std::get<events::BottomNotice>(*bottom).text, "choose");
    EXPECT_EQ(client->snapshot().state, before.state);
    EXPECT_FALSE(log.contains("skill keys"));
    EXPECT_FALSE(log.contains("stance"));
}

}  // namespace
}  // namespace net_test
