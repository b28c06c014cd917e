/*
 * Keeps the skill records as one block of plain bytes and computes field positions on demand
 * instead of decoding the records into structs. `byte` is the single bounds-checked access; `u16`,
 * the energy rule and the level test are built on it, so a skill missing from the table reads as
 * zeros rather than failing.
 */
#include "tables/skills.hpp"

#include "tables/records.hpp"

namespace vorn_3d::skills {

SkillTable SkillTable::load(const data::DataDir& data, const data::TableKey& key) {
    auto bytes = records::read_records(data, "Local\\skill.bmd", record_length, key);
    // A trailing piece shorter than a record was never unscrambled: it is no skill.
    bytes.resize(bytes.size() / record_length * record_length);
    return SkillTable(std::move(bytes));
}

std::uint8_t SkillTable::byte(std::uint8_t skill, std::size_t offset) const {
    // The check is against the whole table, not the record: an offset of 60 or more would read the
    // next skill's bytes.
    return records::byte_or_zero(bytes_, std::size_t{skill} * record_length + offset);
}

std::uint16_t SkillTable::u16(std::uint8_t skill, std::size_t offset) const {
    return static_cast<std::uint16_t>(byte(skill, offset) | (byte(skill, offset + 1) << 8));
}

namespace {

// Skills whose energy is fixed whatever their record says.
bool fixed_energy(std::uint8_t skill, std::uint32_t& energy) {
    // Returns true with `energy` set when the skill is listed here, and false with it untouched
    // when the record must decide.
    switch (skill) {
        case 30:
            energy = 30;
            return true;
        case 31:
            energy = 60;
            return true;
        case 32:
            energy = 90;
            return true;
        case 33:
            energy = 130;
            return true;
        case 34:
            energy = 170;
            return true;
        case 35:
            energy = 210;
            return true;
        case 36:
            energy = 300;
            return true;
        case 60:
            energy = 15;
            return true;
        default:
            break;
    }
    const auto in = [skill](int lo, int hi) { return skill >= lo && skill <= hi; };
    if (in(17, 22) || skill == 24 || in(41, 49) || skill == 51 || skill == 52 || in(55, 57) ||
        skill == 62 || in(67, 74) || in(76, 79) || in(120, 123)) {
        energy = 0;
        return true;
    }
    return false;
}

}  // namespace

std::uint32_t SkillTable::energy_needed(std::uint8_t skill) const {
    std::uint32_t energy = 0;
    if (fixed_energy(skill, energy))
        return energy;
    // Multiplies before the truncating division: factors 7 and 9 give 63 / 25 = 2, so 22. A skill
    // beyond the table has factors of 0 and needs 20.
    return 20 + std::uint32_t{byte(skill, 32)} * byte(skill, 44) / 25;
}

bool SkillTable::short_of(std::uint8_t skill, std::uint32_t energy, std::uint16_t level) const {
    // Reaching the required level exactly is enough, and a requirement of 0 holds nobody back.
    if (level != 0 && level < u16(skill, 46))
        return true;
    return energy < energy_needed(skill);
}

}  // namespace vorn_3d::skills
