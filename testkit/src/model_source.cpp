/*
 * Serves models from memory in place of files, with a list of paths that fail on purpose.
 */
#include "testkit/model_source.hpp"

namespace testkit {

std::expected<vorn_3d::model::Model, std::string> FakeModels::load(
    std::string_view folder, std::string_view file, std::string_view texture_folder) {
    // Recorded before the missing check, so failed loads are listed too.
    loads.push_back({std::string(folder), std::string(file), std::string(texture_folder)});
    // Joined without a separator, so folder must bring its own slash.
    const std::string path = std::string(folder) + std::string(file);
    if (missing.contains(path))
        return std::unexpected(path + ": no such file");
    vorn_3d::model::Model m;
    if (const auto it = models.find(path); it != models.end()) {
        m.bmd = it->second;
    } else {
        // An unknown path still loads, as one bone and one action.
        m.bmd.bones.emplace_back();
        vorn_3d::bmd::Action a;
        a.key_count = frames;
        m.bmd.actions.push_back(a);
    }
    return m;
}

}  // namespace testkit
