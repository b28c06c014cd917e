#pragma once
// The class models of one world scene: each class's model, its part models, its extra textures
// and its sounds, loaded the first time a monster of the class spawns and kept, failures too,
// until the scene ends. Main thread only.

#include "character/player_models.hpp"
#include "data/data.hpp"
#include "model/model.hpp"
#include "monster/table.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d {
class Ctx;
}

namespace vorn_3d::monster {

// A loaded class model and how each of its actions plays.
struct ClassModel {
    model::Model model;
    std::vector<character::ActionPlay> play;
};

// Where a class's clips are registered.
using SoundLoad = std::function<void(std::uint16_t, std::string_view)>;

struct MonsterModels {
    // An entry without a model records a failed load or an id without a file.
    std::map<std::uint16_t, std::optional<ClassModel>> models;
    std::map<std::string, model::Loaded, std::less<>> textures;
    const Content* rows = &table::content();

    // Loads what a class needs that is not loaded yet, through the scene's caches and sound.
    void load_class(Ctx& ctx, const MonsterClass& cls, std::uint8_t map);
    void load_class(const data::DataDir& data, model::TextureSource& source,
                    const SoundLoad& sounds, const MonsterClass& cls, std::uint8_t map);

    // The loaded model of a model id, or null.
    const ClassModel* class_model(std::uint16_t id) const;
    // The model that poses and draws a monster of the class: the player figure for kinds 1
    // and 2, else the class model; null when not loaded.
    const model::Model* model_of(const MonsterClass& cls,
                                 const character::PlayerModels& players) const;
    // How action `action` of that model plays (speed 0 beyond its actions).
    character::ActionPlay play_of(const MonsterClass& cls, const character::PlayerModels& players,
                                  std::size_t action) const;
    // An extra texture by file name, when it loaded.
    std::optional<model::Loaded> texture(std::string_view name) const;

private:
    void load_model(const data::DataDir& data, model::TextureSource& source, std::uint16_t id,
                    std::uint8_t map);
};

}  // namespace vorn_3d::monster
