#pragma once
// A log of calls that tests switch on: each call is kept in order as one variant of `Call`.
// Off by default, so a scene pays nothing for it.

#include <variant>
#include <vector>

namespace vorn_3d {

template <class Call>
struct CallLog {
    bool on = false;
    std::vector<Call> calls;

    void add(const Call& call) {
        if (on)
            calls.push_back(call);
    }
    // The logged calls of one kind, in order.
    template <class T>
    std::vector<T> of() const {
        std::vector<T> out;
        for (const Call& c : calls)
            if (const T* t = std::get_if<T>(&c))
                out.push_back(*t);
        return out;
    }
};

}  // namespace vorn_3d
