#include "ui/interface/skill_bar.hpp"

#include "tables/skills.hpp"

#include <algorithm>

namespace vorn_3d::ui::interface::skill_bar {

namespace {

constexpr glm::vec4 BRIGHT{1.0f, 0.9f, 0.8f, 1.0f};
constexpr glm::vec4 DIM{0.6f, 0.7f, 0.8f, 1.0f};
constexpr glm::vec4 UNUSABLE{1.0f, 0.5f, 0.5f, 1.0f};
constexpr std::size_t MAX_LISTED = 64;

bool is_order(std::uint8_t skill) {
    return skill >= 67 && skill <= 72;
}
bool is_command(std::uint8_t skill) {
    return skill >= 120 && skill <= 123;
}
bool has_record(const skills::SkillTable& table, std::uint8_t skill) {
    return table.bytes().size() >= (static_cast<std::size_t>(skill) + 1) * 60;
}

}  // namespace

SkillBar SkillBar::load(Ctx& ctx) {
    SkillBar bar;
    bar.pics = {gfx::Pic::load(ctx, "Interface\\Skill.jpg"),
                gfx::Pic::load(ctx, "Interface\\Skill2.jpg"),
                gfx::Pic::load(ctx, "Interface\\FontTest.tga"),
                gfx::Pic::load(ctx, "Interface\\command.jpg")};
    return bar;
}

std::vector<ListPlace> list_places(std::span<const std::uint8_t> slots,
                                   const skills::SkillTable& table, float row_step) {
    std::vector<std::size_t> shown;
    const std::size_t n = std::min(slots.size(), MAX_LISTED);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t d = slots[i];
        if (d == 0 || is_order(d))
            continue;
        if (has_record(table, d) && table.byte(d, 49) == 1)
            continue;
        shown.push_back(i);
    }
    const float left = 320.0f - static_cast<float>(std::min<std::size_t>(shown.size(), 20)) * 16.0f;
    std::vector<ListPlace> out;
    out.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::size_t col = i < 20 ? i : i - 20;
        const float row = i < 20 ? 370.0f : 370.0f - row_step;
        out.push_back({shown[i], left + static_cast<float>(col) * 32.0f, row});
    }
    return out;
}

std::vector<KeyMark> key_marks(std::span<const std::uint8_t> slots,
                               const std::array<std::uint8_t, 10>& hot_keys) {
    std::vector<KeyMark> out(slots.size());
    for (std::uint8_t k = 0; k < 10; ++k) {
        const std::uint8_t want = hot_keys[k];
        if (want == 0)
            continue;
        const auto it = std::find(slots.begin(), slots.end(), want);
        if (it != slots.end())
            out[static_cast<std::size_t>(it - slots.begin())] = {true, k};
    }
    return out;
}

std::vector<std::size_t> SkillBar::shown(const HeroSkills& hero, const skills::SkillTable& table) {
    std::vector<std::size_t> out;
    for (const ListPlace& p : list_places(hero.skills, table, 0.0f))
        out.push_back(p.slot);
    return out;
}

std::vector<Place> SkillBar::places(const HeroSkills& hero, const skills::SkillTable& table,
                                    float row_step) {
    std::vector<Place> out;
    for (const ListPlace& p : list_places(hero.skills, table, row_step))
        out.push_back({p.slot, {p.x, p.y}});
    return out;
}

std::vector<std::optional<std::uint8_t>> SkillBar::key_pairs(const HeroSkills& hero) {
    std::vector<std::optional<std::uint8_t>> out;
    out.reserve(hero.skills.size());
    for (const KeyMark& m : key_marks(hero.skills, hero.hot_keys))
        out.push_back(m.marked ? std::optional<std::uint8_t>(m.key) : std::nullopt);
    return out;
}

void SkillBar::render_icon(gfx::Frame& frame, const skills::SkillTable& table,
                           const HeroSkills& hero, std::uint8_t skill, glm::vec4 colour, float x,
                           float y) const {
    if (skill == 0)
        return;
    const bool marked = has_record(table, skill) && table.byte(skill, 49) == 2;
    const bool never = skill == 44 || skill == 45 || skill == 46 || skill == 47 || skill == 57 ||
                       skill == 73 || skill == 74;
    const bool barred = hero.restricted && (skill == 49 || skill == 62 || is_command(skill));
    if (marked || never || barred || table.short_of(skill, hero.energy, hero.level))
        colour = UNUSABLE;
    const gfx::Pic& sheet = is_command(skill) ? pics[3] : skill < 57 ? pics[0] : pics[1];
    if (!sheet.tex)
        return;
    const int n = is_command(skill) ? skill - 120 : skill < 57 ? skill - 1 : skill - 57;
    const float u = static_cast<float>(n % 8) * 32.0f / 256.0f;
    const float v = static_cast<float>(n / 8) * 36.0f / 256.0f;
    frame.bitmap(*sheet.tex, state::PICTURE_ALPHA, {x, y, 32.0f, 36.0f},
                 {u, v, 0.125f, 35.0f / 256.0f}, colour);
}

void SkillBar::render(gfx::Frame& frame, const HeroSkills& hero,
                      const skills::SkillTable& table) const {
    if (hero.skills.empty())
        return;
    layout_view(frame);
    const auto pairs = key_pairs(hero);
    if (chosen < 120) {
        if (chosen < hero.skills.size() && hero.skills[chosen] != 0) {
            render_icon(frame, table, hero, hero.skills[chosen], BRIGHT, 304.0f, 444.0f);
            if (pairs[chosen])
                draw::number(frame, pics[2].tex, *pairs[chosen], BRIGHT, 308.0f, 470.0f, 9.0f,
                             10.0f);
        }
    } else if (chosen <= 255) {
        render_icon(frame, table, hero, static_cast<std::uint8_t>(chosen), BRIGHT, 304.0f, 444.0f);
    }
    if (!list_open)
        return;
    for (const Place& p : places(hero, table, DRAW_STEP)) {
        render_icon(frame, table, hero, hero.skills[p.position],
                    p.position == chosen ? BRIGHT : DIM, p.at.x, p.at.y);
        if (pairs[p.position])
            draw::number(frame, pics[2].tex, *pairs[p.position], BRIGHT, p.at.x + 4.0f,
                         p.at.y + 26.0f, 9.0f, 10.0f);
    }
    if (hero.commands)
        for (std::uint8_t c = 120; c <= 123; ++c)
            render_icon(frame, table, hero, c, chosen == c ? BRIGHT : DIM,
                        256.0f + static_cast<float>(c - 120) * 32.0f, 330.0f);
}

void SkillBar::number_key(std::uint8_t digit, const HeroSkills& hero) {
    const auto pairs = key_pairs(hero);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i] == digit && !is_order(hero.skills[i])) {
            chosen = i;
            return;
        }
}

Hit SkillBar::under_mouse(const HeroSkills& hero, const skills::SkillTable& table, float x,
                          float y) const {
    if (hero.skills.empty())
        return {};
    if (304.0f <= x && x < 336.0f && 444.0f <= y && y < 480.0f)
        return {Hit::Kind::Hand, 0};
    if (!list_open)
        return {};
    for (const Place& p : places(hero, table, HIT_STEP))
        if (p.at.x <= x && x < p.at.x + 32.0f && p.at.y <= y && y < p.at.y + 42.0f)
            return {Hit::Kind::Slot, p.position};
    if (hero.commands && 330.0f <= y && y < 366.0f && 256.0f <= x && x < 384.0f)
        return {Hit::Kind::Command, 120 + static_cast<std::uint64_t>((x - 256.0f) / 32.0f)};
    return {};
}

}  // namespace vorn_3d::ui::interface::skill_bar
