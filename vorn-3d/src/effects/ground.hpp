#pragma once
// What the effects ask of the scene's world: the terrain's height and light grid, and the map
// objects that bound particles belong to. Scenes hand in their own implementations (the
// terrain, the object list); tests hand in small fakes. Nothing here is owned by the effects.

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>

namespace vorn_3d::effects {

// The terrain as the effects see it.
class Ground {
public:
    virtual ~Ground() = default;
    // The ground height at a world point.
    virtual float height(float x, float y) const = 0;
    // The light colour of the light grid at a world point.
    virtual glm::vec3 light(float x, float y) const = 0;
    // Adds `colour`, falling off over `range` cells, to the light grid around a world point.
    virtual void add_light(glm::vec3 colour, std::int32_t range, float x, float y) = 0;
};

// The map object list as the effects see it (indexes as stored in a particle's `object`).
class ObjectList {
public:
    virtual ~ObjectList() = default;
    virtual std::size_t size() const = 0;
    // Bit 0 of the object's flag byte: the object keeps its bound particles alive.
    virtual bool keeps_alive(std::size_t index) const = 0;
    // Clears the object's particle word (its bound particle ended).
    virtual void clear_particle(std::size_t index) = 0;
};

}  // namespace vorn_3d::effects
