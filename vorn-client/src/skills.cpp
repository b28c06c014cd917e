/*
 * Looks up skills, buffs and summons by number in constant tables, keeps a list of known skills
 * current and works out which creatures a cast hits. Lookups turn a table row into a record that
 * owns its strings, or give nothing when no row fits. The hit report first narrows the creatures
 * to those on the caster's map that are neither NPCs nor summons. The skill's kind then picks a
 * shape, and the creatures inside it go to a helper that orders and limits the ids. The tables are
 * read-only, and the one thing changed in place is the caller's list of known skills.
 */
#include <vorn_client/skills.hpp>

#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string_view>
#include <type_traits>

namespace vorn_client::skills {

namespace {

// Names are views of string literals, which lets the tables be constexpr; `to_skill` makes the
// owning copy. Rows are filled by position, so swapping two fields of the same type would still
// compile and silently mix up their values.
struct SkillRow {
    std::string_view name;
    std::uint16_t damage;
    std::uint16_t mana;
    std::uint8_t number;
    std::uint8_t range;
    // Selects the shape in `reported_hits`: 0 gives no report, 1 and 2 a fan, 3 three rays, 4 a
    // circle round the aimed position, other values a circle round the caster.
    std::uint8_t kind;
    // Radius round the aimed position for kind 4, and also added to the range there; zero in the
    // rows of other kinds.
    std::uint8_t extra;
};

// Skills cast at a creature (numbers 1..65).
constexpr std::array<SkillRow, 22> kTargetSkills{{
    {"灰烬飞弹", 8, 1, 1, 6, 0, 0},    {"寒星刺", 10, 2, 2, 6, 0, 0},
    {"雷弧", 12, 5, 3, 6, 0, 0},       {"蚀骨咒", 14, 7, 4, 6, 0, 0},
    {"陨落流火", 40, 42, 5, 6, 4, 2},  {"冰缚", 30, 38, 7, 6, 0, 0},
    {"三叉雷", 36, 60, 8, 6, 1, 0},    {"炎幕", 55, 90, 12, 6, 1, 0},
    {"星坠", 65, 120, 13, 8, 4, 3},    {"魂灯", 22, 20, 17, 6, 0, 0},
    {"裂地斩", 15, 9, 19, 3, 0, 0},    {"破盾击", 18, 10, 20, 3, 0, 0},
    {"回旋刃", 20, 11, 21, 3, 0, 0},   {"冲锋", 22, 12, 22, 3, 0, 0},
    {"贯刺", 25, 13, 23, 3, 0, 0},     {"三重箭", 0, 5, 24, 7, 3, 0},
    {"重踏", 30, 15, 43, 3, 0, 0},     {"扫荡斩", 45, 20, 55, 3, 2, 0},
    {"横风斩", 40, 18, 56, 4, 1, 0},   {"骑枪突刺", 35, 15, 60, 3, 0, 0},
    {"盾阵冲撞", 38, 18, 61, 3, 0, 0}, {"炽焰爆", 60, 70, 65, 6, 0, 0},
}};

// Skills cast around the caster (numbers 9..41).
constexpr std::array<SkillRow, 5> kAreaSkills{{
    {"旋风刃阵", 25, 30, 9, 3, 5, 0},
    {"雷暴", 45, 60, 10, 4, 5, 0},
    {"寒潮", 50, 80, 14, 5, 5, 0},
    {"曜轮迸发", 70, 50, 40, 6, 0, 0},
    {"裂空斩", 55, 40, 41, 4, 0, 0},
}};

struct BuffRow {
    std::string_view name;
    std::uint16_t mana;
    std::uint8_t skill;
    // Compared with the result of `class_of`, so it holds that reduced value and not a raw class
    // byte.
    std::uint8_t class_;
};

constexpr std::array<BuffRow, 5> kBuffs{{
    {"灵盾", 30, 16, 0},
    {"愈光", 20, 26, 2},
    {"守护祝福", 30, 27, 2},
    {"锋芒祝福", 40, 28, 2},
    {"战吼", 50, 48, 1},
}};

struct SummonRow {
    std::string_view name;
    std::string_view creature;
    // Needs 16 bits: the values start at 400.
    std::uint16_t kind;
    std::uint16_t mana;
    std::uint16_t energy;
    std::uint8_t skill;
};

constexpr std::array<SummonRow, 7> kSummons{{
    {"唤灵·苔鼠", "苔鼠", 400, 30, 30, 30},
    {"唤灵·石蜥", "石蜥", 401, 40, 60, 31},
    {"唤灵·夜枭", "夜枭", 402, 60, 90, 32},
    {"唤灵·赤狼", "赤狼", 403, 90, 130, 33},
    {"唤灵·铁甲兽", "铁甲兽", 404, 130, 170, 34},
    {"唤灵·雾妖", "雾妖", 405, 170, 210, 35},
    {"唤灵·炎魔", "炎魔", 406, 210, 260, 36},
}};

Skill to_skill(const SkillRow& r) {
    return Skill{std::string(r.name), r.damage, r.mana, r.number, r.range, r.kind, r.extra};
}

// The size is a template parameter because the two skill tables differ in length. The first match
// wins, so a number must stay unique within its table.
template <std::size_t N>
std::optional<Skill> find(const std::array<SkillRow, N>& table, std::uint8_t skill) {
    for (const auto& row : table) {
        if (row.number == skill)
            return to_skill(row);
    }
    return std::nullopt;
}

}  // namespace

// The range check is wider than the table: 6 and 9 pass it but have no row here, so `find` still
// returns nothing for them.
std::optional<Skill> Skill::target(std::uint8_t skill) {
    if (skill < 1 || skill > 65)
        return std::nullopt;
    return find(kTargetSkills, skill);
}

std::optional<Skill> Skill::area(std::uint8_t skill) {
    if (skill < 9 || skill > 41)
        return std::nullopt;
    return find(kAreaSkills, skill);
}

// The listed numbers are exactly those of the area table and are returned whatever their kind (40
// and 41 have kind 0). Other numbers need a target row of kind 1 to 4: 8 has kind 1 and is
// returned, 7 has kind 0 and is not. A new area row needs its number added to this switch as well.
std::optional<Skill> Skill::ground(std::uint8_t skill) {
    switch (skill) {
        case 9:
        case 10:
        case 14:
        case 40:
        case 41:
            return area(skill);
        default:
            break;
    }
    auto def = target(skill);
    if (def && def->kind >= 1 && def->kind <= 4)
        return def;
    return std::nullopt;
}

std::string debug_form(const Skill& s) {
    return debug::record("Skill", {{"name", debug::form(s.name)},
                                   {"damage", debug::form(s.damage)},
                                   {"mana", debug::form(s.mana)},
                                   {"number", debug::form(s.number)},
                                   {"range", debug::form(s.range)},
                                   {"kind", debug::form(s.kind)},
                                   {"extra", debug::form(s.extra)}});
}

// Skill and class must both match: 26 is found for class 2 and gives nothing for class 0.
std::optional<Buff> Buff::of(std::uint8_t skill, std::uint8_t class_byte) {
    for (const auto& row : kBuffs) {
        if (row.skill == skill && row.class_ == class_of(class_byte))
            return Buff{std::string(row.name), row.mana, row.skill, row.class_};
    }
    return std::nullopt;
}

std::string debug_form(const Buff& b) {
    return debug::record("Buff", {{"name", debug::form(b.name)},
                                  {"mana", debug::form(b.mana)},
                                  {"skill", debug::form(b.skill)},
                                  {"class", debug::form(b.class_)}});
}

// Unlike the buff lookup, this one does not look at the class.
std::optional<Summon> Summon::of(std::uint8_t skill) {
    for (const auto& row : kSummons) {
        if (row.skill == skill) {
            return Summon{std::string(row.name),
                          std::string(row.creature),
                          row.kind,
                          row.mana,
                          row.energy,
                          row.skill};
        }
    }
    return std::nullopt;
}

std::string debug_form(const Summon& s) {
    return debug::record("Summon", {{"name", debug::form(s.name)},
                                    {"creature", debug::form(s.creature)},
                                    {"kind", debug::form(s.kind)},
                                    {"mana", debug::form(s.mana)},
                                    {"energy", debug::form(s.energy)},
                                    {"skill", debug::form(s.skill)}});
}

// The change is applied to a copy and compared with the old list, so a change without effect
// returns false and logs nothing. The comparison includes order: a replacement with the same
// skills in another order counts as a change.
bool update_skills(std::vector<std::uint8_t>& known, const SkillChange& change) {
    auto next = known;
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Replace>) {
                next = c.skills;
            } else if constexpr (std::is_same_v<C, Add>) {
                if (std::find(next.begin(), next.end(), c.skill) == next.end())
                    next.push_back(c.skill);
            } else {
                // Takes every alternative besides Replace and Add. An unknown skill leaves the
                // list as it was.
                std::erase(next, c.skill);
            }
        },
        change);
    if (next == known)
        return false;
    known = std::move(next);
    log::logger("vorn_client::client::session").info("skills: [{:02X}]", fmt::join(known, ", "));
    return true;
}

// ------------------------------------------------------------------ reported hits

namespace {

using proto::msg::Pos;

// Limits every list built by `listed`, circles as well as fans, and includes the target in the
// count.
constexpr std::size_t kFanLimit = 5;

int square(int v) {
    return v * v;
}

// Compares squares, so no root is needed, and the edge counts as inside: an offset of (3, 4) with
// radius 5 gives 25 <= 25. Maps are not compared; `reported_hits` has filtered them before.
bool within(const Pos& from, const Pos& to, int r) {
    return square(int{to.x} - int{from.x}) + square(int{to.y} - int{from.y}) <= square(r);
}

// Used for ordering alone and not the same measure as `within`: an offset of (3, 3) gives 3 and
// sorts before (4, 0), although it is farther in a straight line.
int chebyshev(const Pos& from, const Pos& to) {
    return std::max(std::abs(int{to.x} - int{from.x}), std::abs(int{to.y} - int{from.y}));
}

// Nearest first (by the larger of the two axis distances), then by id.
void sort_by_distance(std::vector<Creature>& list, const Pos& from) {
    std::sort(list.begin(), list.end(), [&](const Creature& a, const Creature& b) {
        auto da = chebyshev(from, a.pos);
        auto db = chebyshev(from, b.pos);
        return da != db ? da < db : a.id < b.id;
    });
}

// The target (when the cast has one) and then the others, without the target, at most `limit`.
std::vector<std::uint16_t> listed(std::vector<Creature> found, const Pos& from, bool target_first,
                                  bool has_target, std::uint16_t target, std::size_t limit) {
    std::erase_if(found, [&](const Creature& c) { return c.id == target; });
    sort_by_distance(found, from);
    std::vector<std::uint16_t> out;
    // The target is added without a look at `found`, so it is listed even when it stands outside
    // the shape. It takes one place, which leaves four for others under a limit of five.
    if (target_first && has_target)
        out.push_back(target);
    for (const auto& c : found) {
        if (out.size() >= limit)
            break;
        out.push_back(c.id);
    }
    return out;
}

// The eight-way direction the facing angle points in.
std::uint8_t dir8_of(std::uint8_t angle) {
    // Adding 22.5 degrees centres each 45 degree sector on its direction, and the added 1 makes
    // angle 0 direction 1. Angle 64 is about 90.4 degrees, which gives 3.5 and so direction 3;
    // angle 255 gives 9, which wraps to 1 like angle 0.
    float step = std::floor((static_cast<float>(angle) * 360.0f / 255.0f + 22.5f) / 45.0f + 1.0f);
    return static_cast<std::uint8_t>(static_cast<unsigned>(std::min(step, 255.0f)) % 8);
}

bool in_fan(std::uint8_t dir, std::uint8_t dir8) {
    // Accepts the direction and its two neighbours. Adding 7 steps back by one without going
    // negative: for 0 the neighbours are 1 and 7.
    return dir == dir8 || dir == (dir8 + 1) % 8 || dir == (dir8 + 7) % 8;
}

// Three rays from the caster: the aim and 0.3 radians either side. Each ray hits the candidate
// nearest along it among those ahead and at most half a cell off it.
std::vector<std::uint16_t> rays(std::vector<Creature> found, const Pos& from,
                                std::optional<Pos> position, std::uint8_t angle) {
    double ax = 0;
    double ay = 0;
    // A position on the caster's own cell gives no direction, so the facing angle is used then
    // too.
    if (position && (position->x != from.x || position->y != from.y)) {
        ax = int{position->x} - int{from.x};
        ay = int{position->y} - int{from.y};
    } else {
        // Angle 0 points towards smaller y and 64 roughly towards larger x.
        double a = angle * 360.0 / 255.0 * std::numbers::pi / 180.0;
        ax = std::sin(a);
        ay = -std::cos(a);
    }
    double theta = std::atan2(ay, ax);
    std::sort(found.begin(), found.end(),
              [](const Creature& a, const Creature& b) { return a.id < b.id; });
    std::vector<std::uint16_t> out;
    // The middle ray comes first, and an id can appear more than once. A creature one cell
    // straight ahead is about 0.30 off both side rays, so all three can report it; at two cells it
    // is about 0.59 off them and only the middle ray can.
    for (double t : {theta, theta - 0.3, theta + 0.3}) {
        double ux = std::cos(t);
        double uy = std::sin(t);
        const Creature* best = nullptr;
        double best_along = 0;
        for (const auto& c : found) {
            double dx = int{c.pos.x} - int{from.x};
            double dy = int{c.pos.y} - int{from.y};
            // With a unit direction, the dot product is the distance along the ray and the cross
            // product the distance off it, both in cells.
            double along = dx * ux + dy * uy;
            double across = std::abs(dx * uy - dy * ux);
            if (along < 0 || across > 0.5)
                continue;
            // Ascending ids: a later candidate wins only when strictly nearer.
            if (!best || along < best_along) {
                best = &c;
                best_along = along;
            }
        }
        if (best)
            out.push_back(best->id);
    }
    return out;  // one id per ray at most: three
}

}  // namespace

// No value means that the cast has no hit list to report, while an empty list means that the shape
// caught nobody.
std::optional<std::vector<std::uint16_t>> reported_hits(
    Pos caster, std::span<const Creature> creatures, const Skill& skill, bool has_target,
    std::uint16_t target, std::optional<Pos> position, std::uint8_t angle) {
    if (skill.kind == 0)
        return std::nullopt;
    // Has to come before the switch, where kind 4 dereferences the position unchecked.
    if (skill.kind == 4 && !position)
        return std::nullopt;

    std::vector<Creature> candidates;
    for (const auto& c : creatures) {
        if (!c.npc && !c.summon && c.pos.map == caster.map)
            candidates.push_back(c);
    }
    auto keep = [&](auto pred) {
        std::vector<Creature> out;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(out), pred);
        return out;
    };

    switch (skill.kind) {
        case 1:
        case 2: {
            auto dir8 = dir8_of(angle);
            auto found = keep([&](const Creature& c) {
                auto dir = caster.dir_to(c.pos);
                return within(caster, c.pos, skill.range) && dir && in_fan(dir->value, dir8);
            });
            // Kind 1 puts the target first. Kind 2 leaves it out altogether, because `listed`
            // removes it from the others in either case.
            return listed(std::move(found), caster, skill.kind == 1, has_target, target, kFanLimit);
        }
        case 3:
            return rays(keep([&](const Creature& c) { return within(caster, c.pos, skill.range); }),
                        caster, position, angle);
        case 4: {
            // A creature must lie within this reach of the caster and within `extra` of the
            // position: skill 13 reaches 8 + 3 = 11 cells, with a radius of 3 round the aim.
            int reach = std::min(int{skill.range} + int{skill.extra}, 255);
            auto found = keep([&](const Creature& c) {
                return within(caster, c.pos, reach) && within(*position, c.pos, skill.extra);
            });
            return listed(std::move(found), caster, true, has_target, target, kFanLimit);
        }
        default:
            return listed(
                keep([&](const Creature& c) { return within(caster, c.pos, skill.range); }), caster,
                true, has_target, target, kFanLimit);
    }
}

}  // namespace vorn_client::skills
