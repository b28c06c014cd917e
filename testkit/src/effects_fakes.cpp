/*
 * Stands in for texture loading with a table of named files, looked up without regard to case.
 * Tests fill it with add, and load hands out ids and logs its calls.
 */
#include "testkit/effects_fakes.hpp"

#include <algorithm>
#include <cctype>

namespace testkit {

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

void FakeTextures::add(const std::string& name, float width, float height, bool decodes) {
    // Adding a name again replaces its entry and forgets the id it had.
    files_[lower(name)] = File{width, height, decodes, std::nullopt};
}

bool FakeTextures::exists(std::string_view name) const {
    return files_.contains(lower(name));
}

std::optional<vorn_3d::effects::Loaded> FakeTextures::load(std::string_view name,
                                                           vorn_3d::gfx::Filter filter,
                                                           vorn_3d::gfx::Wrap wrap) {
    // Logged before the lookup, so failed loads show up too.
    loads.push_back({std::string(name), filter, wrap});
    const auto it = files_.find(lower(name));
    if (it == files_.end() || !it->second.decodes)
        return std::nullopt;
    File& f = it->second;
    // The first successful load assigns the id; later ones return the same.
    if (!f.id)
        f.id = next_++;
    return vorn_3d::effects::Loaded{*f.id, {f.width, f.height}, lower(name).ends_with(".tga")};
}

std::optional<vorn_3d::gfx::TexId> FakeTextures::id_of(const std::string& name) const {
    const auto it = files_.find(lower(name));
    return it == files_.end() ? std::nullopt : it->second.id;
}

}  // namespace testkit
