#pragma once
// Writing many vertices in place on a frame's list.

#include "gfx/frame.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn_3d::gfx {

// Writes up to `most` vertices in place at the end of a frame's vertex list: the list is grown
// once by that many (room the list leaves unwritten), each vertex is written field by field (a
// vertex built whole elsewhere and copied, or appended one call at a time, costs more than the
// geometry of most builders), and `done` trims the list to what was written, so no vertex is
// kept that was not written.
class VertexWriter {
public:
    VertexWriter(VertexList& list, std::size_t most) : list_(list), first_(list.size()) {
        if (first_ + most > list_.capacity())
            list_.reserve(std::max(first_ + most, 2 * list_.capacity()));
        list_.resize(first_ + most);
        at_ = list_.data() + first_;
    }
    VertexWriter(const VertexWriter&) = delete;
    VertexWriter& operator=(const VertexWriter&) = delete;

    // Writes one vertex (at most `most` in all) and returns its place in the frame's vertices.
    std::uint32_t put(const glm::vec3& pos, const glm::vec2& uv, const glm::vec4& colour) {
        at_->pos = pos;
        at_->uv = uv;
        at_->color = colour;
        return static_cast<std::uint32_t>(at_++ - list_.data());
    }
    // Where the vertices written begin in the frame's list.
    std::size_t first() const { return first_; }
    // Trims the list to the vertices written, or to none of them with `keep` false.
    void done(bool keep = true) {
        list_.resize(keep ? static_cast<std::size_t>(at_ - list_.data()) : first_);
    }

private:
    VertexList& list_;
    std::size_t first_;
    Vertex* at_;
};

}  // namespace vorn_3d::gfx
