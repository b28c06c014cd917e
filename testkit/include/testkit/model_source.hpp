#pragma once
// A fake source of effect models: every file loads as a small model (one bone, one action of
// `frames` keys) unless the test marks it missing or gives it a model of its own. Every load
// is recorded in order.

#include "model_effects/model_effects.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testkit {

class FakeModels final : public vorn_3d::model_effects::ModelSource {
public:
    struct Load {
        std::string folder, file, texture_folder;
    };

    std::uint16_t frames = 10;                        // key count of the default model's one action
    std::set<std::string> missing;                    // folder + file names that fail to load
    std::map<std::string, vorn_3d::bmd::Bmd> models;  // folder + file → its own model
    std::vector<Load> loads;

    std::expected<vorn_3d::model::Model, std::string> load(
        std::string_view folder, std::string_view file, std::string_view texture_folder) override;
};

}  // namespace testkit
