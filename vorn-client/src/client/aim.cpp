/*
 * Answers questions about an attack aim by visiting the one case its variant holds. The target and
 * skill queries flatten the cases into optionals, so the attack code can compare an id or a skill
 * without knowing the case; an absent value never equals a real one.
 */
#include <vorn_client/client/aim.hpp>

namespace vorn_client::client {

std::optional<std::uint16_t> Aim::target() const {
    return std::visit(
        [](const auto& k) -> std::optional<std::uint16_t> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Toward>) {
                return std::nullopt;
            } else {
                // An area aim's own target is optional, so an area cast without a target gives
                // none here too.
                return k.target;
            }
        },
        kind);
}

std::optional<std::uint8_t> Aim::skill() const {
    return std::visit(
        [](const auto& k) -> std::optional<std::uint8_t> {
            using K = std::decay_t<decltype(k)>;
            // A swing is the only case without a skill; the attack code's motion relies on this to
            // choose the swing motion.
            if constexpr (std::is_same_v<K, Swing>) {
                return std::nullopt;
            } else {
                return k.skill;
            }
        },
        kind);
}

std::string debug_form(const Aim& aim) {
    using debug::form;
    return std::visit(
        [](const auto& k) -> std::string {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Aim::Swing>) {
                return debug::record("Swing", {{"target", form(k.target)}});
            } else if constexpr (std::is_same_v<K, Aim::Skill>) {
                return debug::record("Skill",
                                     {{"target", form(k.target)}, {"skill", form(k.skill)}});
            } else if constexpr (std::is_same_v<K, Aim::Area>) {
                return debug::record("Area",
                                     {{"target", form(k.target)}, {"skill", form(k.skill)}});
            } else {
                return debug::record(
                    "Toward", {{"skill", form(k.skill)}, {"x", form(k.x)}, {"y", form(k.y)}});
            }
        },
        aim.kind);
}

}  // namespace vorn_client::client
