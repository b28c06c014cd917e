// Building an item tooltip, which happens on every frame an item is hovered with no caching: an
// excellent set sword with requirements, class lines and options over a full-size text table.
// The goal is well under a tenth of a 16 ms frame.
#include "items/sets.hpp"
#include "items/table.hpp"
#include "tables/skills.hpp"
#include "tables/texts.hpp"
#include "ui/interface/tooltip.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace vorn_3d;

items::ItemTable sword_table() {
    constexpr std::size_t code = 21;
    std::vector<std::uint8_t> bytes((code + 1) * items::ItemTable::record_length, 0);
    std::uint8_t* r = bytes.data() + code * items::ItemTable::record_length;
    const std::string name = "Sword of the bench";
    std::copy(name.begin(), name.end(), r);
    r[30] = 1;   // two-handed
    r[32] = 60;  // rank
    r[35] = 20;  // skill
    r[38] = 40;  // damage
    r[39] = 60;
    r[45] = 80;   // durability
    r[48] = 120;  // strength need
    r[50] = 40;   // agility need
    r[69] = 2;    // class stages
    r[70] = 1;
    r[74] = 1;  // an element
    return items::ItemTable(std::move(bytes));
}

void TooltipLines(benchmark::State& state) {
    const items::ItemTable table = sword_table();
    std::vector<items::sets::ItemSets::Type> types(22, {0, 0, 0});
    types[21] = {3, 0, 0};
    const items::sets::ItemSets sets(types, {"", "", "", "Bench set"}, {0, 0, 0, 5});
    std::vector<std::string> t(2000);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = "text %d of %s " + std::to_string(i);
    const texts::Texts texts(std::move(t));
    const skills::SkillTable skills(std::vector<std::uint8_t>(60 * 100, 1));
    vorn_client::items::Item item;
    item.group = 0;
    item.index = 21;
    item.durability = 50;
    item.wire = {21, 9 << 3 | 0x80 | 4 | 3, 50, 0x3F, 1, 0, 0};
    const ui::interface::tooltip::Player player { 200, 100, 100, 100, 100, 0, 1, 1 };
    for (auto _ : state) {
        auto lines =
            ui::interface::tooltip::item_lines(item, table, sets, texts, skills, player, 0, 20);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(TooltipLines);

}  // namespace

BENCHMARK_MAIN();
