#pragma once
// The skill table: the 60-byte records of "Local\skill.bmd" after the record step, kept whole;
// skill n is the record at n × 60.
//
// Fields read: 32 (u8) and 44 (u8) the two factors of the energy requirement, 34 (u16) read by
// the skill bar and the world, 38 (u8) read by the world, 46 (u16) the level requirement,
// 49 (u8) a kind compared with 1 and 2.

#include "data/data.hpp"
#include "data/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn_3d::skills {

class SkillTable {
public:
    static constexpr std::size_t record_length = 60;

    SkillTable() = default;
    // Takes bytes that are already unscrambled.
    explicit SkillTable(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    // Reads "Local\skill.bmd", cut to its whole records; a file that cannot be read gives an
    // empty table.
    static SkillTable load(const data::DataDir& data, const data::TableKey& key);
    static SkillTable load(const data::DataDir& data) { return load(data, data.keys().table); }

    // Byte `offset` of skill n's record; 0 beyond the end of the table.
    std::uint8_t byte(std::uint8_t skill, std::size_t offset) const;
    std::uint16_t u16(std::uint8_t skill, std::size_t offset) const;

    // The energy the skill needs.
    std::uint32_t energy_needed(std::uint8_t skill) const;

    // Whether the hero may not use the skill yet: below its level requirement (a level of 0
    // skips that test) or short of its energy.
    bool short_of(std::uint8_t skill, std::uint32_t energy, std::uint16_t level) const;

    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vorn_3d::skills
