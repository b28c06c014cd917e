/*
 * Writes made-up state straight into a world scene so its windows have something to show. `fill`
 * looks at four independent switches and runs one sample function for each that is on. Trade items
 * come from `sample_item`, and the party and guild samples name players from `FIRST_PLAYER` up.
 */
#include "app/offline_demo.hpp"

#include "options/run_options.hpp"
#include "scenes/world/scene.hpp"

#include <utility>

namespace vorn_3d::app::demo {

namespace {

using scenes::world::WorldScene;
namespace iface = ui::interface;

// The guild sample uses the next value, 0x4001, for the second player.
constexpr std::uint16_t FIRST_PLAYER = 0x4000;

// An item of the sample windows: group, index and level, full durability.
vorn_client::items::Item sample_item(std::uint8_t group, std::uint8_t index, std::uint8_t level) {
    vorn_client::items::Item item;
    item.group = group;
    item.index = index;
    item.level = level;
    item.durability = 20;
    // Level and group are shifted into their bytes, so `sample_item(7, 2, 5)` gives 2, 40, 20, 0,
    // 0, 112, 0. A level above 31 or a group above 15 would lose its high bits.
    item.wire = {index, static_cast<std::uint8_t>(level << 3), 20, 0, 0,
                 static_cast<std::uint8_t>(group << 4), 0};
    return item;
}

void interface_sample(WorldScene& scene) {
    iface::Status st;
    st.level = 150;
    st.exp = 3'500'000;
    // Takes the same level as `st.level`; change both together.
    st.next_exp = iface::next_level_exp(150);
    st.life = 420;
    st.max_life = 600;
    st.mana = 180;
    st.max_mana = 300;
    st.sd = 250;
    st.max_sd = 400;
    st.ag = 90;
    st.max_ag = 120;
    st.strength = 120;
    st.agility = 95;
    st.vitality = 80;
    st.energy = 60;
    st.points = 5;
    scene.demo_status = st;

    // Three speakers: ordinary chat, guild and alliance lines, a line that wraps, a whisper and
    // a system line.
    iface::chat::ChatLog& log = scene.interface.chat_log;
    log.push("红头发", "欢迎来到灵域世界", 3);
    log.push("远方客", "组队吗?~去雾松原", 3);
    log.push("勇者", "今晚公会集合", 4);
    log.push("红头发", "同盟战明天开始", 5);
    log.push("远方客", "这是一句很长的话, 长到要分成两行才能放下", 3);
    log.push("红头发", "我在城门口等你", 0);
    scene.interface.notices.push("服务器将于十分钟后维护", 1);
}

void trade_sample(WorldScene& scene) {
    vorn_client::trade::Trade t;
    t.partner = "红头发";
    t.partner_level = 120;
    t.ours = {{0, sample_item(0, 1, 3)}, {2, sample_item(14, 13, 0)}};
    // The 2 × 2 helm covers columns 0 and 1 of the first two rows; the jewel lies beside it.
    t.theirs = {{0, sample_item(7, 2, 5)}, {2, sample_item(14, 14, 0)}};
    t.our_money = 5'000;
    t.their_money = 20'000'000;
    scene.offline_trade = std::move(t);
}

void party_sample(WorldScene& scene) {
    const auto member = [](std::string name, std::uint32_t life, std::uint32_t max) {
        vorn_client::proto::msg::PartyMember m;
        m.name = std::move(name);
        m.life = life;
        m.max_life = max;
        // Multiplied before dividing, since integer division would otherwise give 0 below full
        // life: 420 of 600 gives 7, 90 of 900 gives 1. `max` must not be 0.
        m.tenths = static_cast<std::uint8_t>(life * 10 / max);
        return m;
    };
    scene.offline_party = {member("勇者", 300, 300), member("红头发", 420, 600),
                           member("远方客", 90, 900)};
    scene.name_player(FIRST_PLAYER, "红头发");
}

void guild_sample(WorldScene& scene) {
    iface::guild::GuildRecord g;
    g.name = "勇者之心";
    // Adding the row number `i / 8` shifts every second row by one, which makes a checkerboard:
    // cell 0 holds 12, cell 7 holds 0, and cell 8 starts the next row with 0.
    for (std::size_t i = 0; i < g.mark.size(); ++i)
        g.mark[i] = (i + i / 8) % 2 == 0 ? 12 : 0;
    g.members = {{"勇者", true, 0, 128, true}, {"红头发", true, 0, 0, false},
                 {"远方客", false, 0, 0, false}};
    g.score = 1200;
    g.member_limit = 20;
    g.is_master = true;
    scene.offline_guild = std::move(g);
    // The first player is in our guild, number 1; the second in guild 2, which we do not know.
    scene.offline_guild_number = 1;
    scene.guild_marks[FIRST_PLAYER] = {1, false};
    scene.guild_marks[FIRST_PLAYER + 1] = {2, true};
    // Same name as in the party sample, so either switch works alone or with the other.
    scene.name_player(FIRST_PLAYER, "红头发");
    scene.name_player(FIRST_PLAYER + 1, "远方客");
}

}  // namespace

void fill(WorldScene& scene, const run_options::RunOptions& options) {
    if (options.demo_interface)
        interface_sample(scene);
    if (options.demo_trade)
        trade_sample(scene);
    if (options.demo_party)
        party_sample(scene);
    if (options.demo_guild)
        guild_sample(scene);
}

}  // namespace vorn_3d::app::demo
