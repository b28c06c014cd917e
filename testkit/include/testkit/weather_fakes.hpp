#pragma once
// A terrain for the weather tests: one ground height everywhere and the attribute words of the
// cells a test names (every other cell of the 256 × 256 grid reads 0).

#include "effects/leaves.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace testkit {

class FakeLand final : public vorn_3d::effects::leaves::Land {
public:
    float ground = 0.0f;
    std::map<std::pair<std::int32_t, std::int32_t>, std::uint16_t> cells;  // (column, row)
    mutable int attribute_reads = 0;

    float height(float, float) const override { return ground; }
    glm::vec3 light(float, float) const override { return glm::vec3(0.5f); }
    void add_light(glm::vec3, std::int32_t, float, float) override {}

    std::optional<std::uint16_t> attribute(std::int32_t column, std::int32_t row) const override {
        ++attribute_reads;
        if (column < 0 || column > 255 || row < 0 || row > 255)
            return std::nullopt;
        const auto it = cells.find({column, row});
        return it == cells.end() ? std::uint16_t{0} : it->second;
    }
};

}  // namespace testkit
