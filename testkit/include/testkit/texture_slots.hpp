#pragma once
// A texture layer without a GPU for model tests: names get ids in load order, TGA names carry
// an alpha channel, chosen names fail, and every load is recorded with its filter and wrap.

#include "model/model.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

class TextureSlots final : public vorn_3d::model::TextureSource {
public:
    struct Slot {
        std::string path;
        bool alpha = false;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint8_t filter = 0;
        std::uint8_t wrap = 0;
    };
    struct Load {
        std::string path;
        std::uint8_t filter = 0;
        std::uint8_t wrap = 0;
    };

    // Paths (compared without regard to case) that fail to load.
    std::set<std::string> missing;
    // Every load asked for, in order.
    std::vector<Load> loads;
    // Slots by id; id 0 stays the white texture.
    std::vector<Slot> slots{Slot{"white", false, 1, 1, 0, 0}};

    std::optional<vorn_3d::model::Loaded> load(std::string_view path, std::uint8_t filter,
                                               std::uint8_t wrap) override;
    // The id a path was given, if it loaded.
    std::optional<vorn_3d::gfx::TexId> id_of(std::string_view path) const;
    // A slot made directly (a skin, a sheen texture).
    vorn_3d::gfx::TexId add(std::string path, bool alpha, std::uint32_t width = 64,
                            std::uint32_t height = 64);

private:
    std::map<std::string, vorn_3d::gfx::TexId> ids_;
};

}  // namespace testkit
