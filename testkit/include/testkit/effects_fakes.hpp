#pragma once
// Fakes of what the effects ask of a scene: a texture source with named files, a terrain with
// a flat ground and a recorded light grid, and a map object list.

#include "effects/ground.hpp"
#include "effects/textures.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testkit {

// Files "exist" when added; loading one gives the next texture id (from 1) with its size and
// an alpha channel for ".tga" names. Names compare without letter case.
class FakeTextures final : public vorn_3d::effects::TextureSource {
public:
    struct Load {
        std::string name;
        vorn_3d::gfx::Filter filter;
        vorn_3d::gfx::Wrap wrap;
    };

    // Adds a file of that storage size; `decodes` false makes loading it fail.
    void add(const std::string& name, float width = 64.0f, float height = 64.0f,
             bool decodes = true);

    bool exists(std::string_view name) const override;
    std::optional<vorn_3d::effects::Loaded> load(std::string_view name, vorn_3d::gfx::Filter filter,
                                                 vorn_3d::gfx::Wrap wrap) override;

    // The id a file was given by its first load, if loaded.
    std::optional<vorn_3d::gfx::TexId> id_of(const std::string& name) const;

    std::vector<Load> loads;

private:
    struct File {
        float width, height;
        bool decodes;
        std::optional<vorn_3d::gfx::TexId> id;
    };
    std::map<std::string, File> files_;
    vorn_3d::gfx::TexId next_ = 1;
};

// A ground of one height everywhere, one light colour, and the light added to it.
class FakeGround final : public vorn_3d::effects::Ground {
public:
    struct Light {
        glm::vec3 colour;
        std::int32_t range;
        float x, y;
    };

    float ground = 0.0f;
    glm::vec3 colour{0.5f};
    std::vector<Light> lights;

    float height(float, float) const override { return ground; }
    glm::vec3 light(float, float) const override { return colour; }
    void add_light(glm::vec3 c, std::int32_t range, float x, float y) override {
        lights.push_back({c, range, x, y});
    }
};

// Map objects with their keep-alive flags and particle words.
class FakeObjects final : public vorn_3d::effects::ObjectList {
public:
    struct Object {
        bool keep_alive = false;
        std::uint32_t particle = 1;
    };
    std::vector<Object> objects;

    std::size_t size() const override { return objects.size(); }
    bool keeps_alive(std::size_t i) const override { return objects.at(i).keep_alive; }
    void clear_particle(std::size_t i) override { objects.at(i).particle = 0; }
};

}  // namespace testkit
