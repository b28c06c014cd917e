/*
 * Keeps what is in view around us: players, monsters, ground items and the guild memberships of
 * players. The meet_ methods take in records, later events edit or remove single entries by id,
 * and the returned bool tells the caller whether something changed. Memberships live in a map of
 * their own as well as on each player, so one that arrives before its player is not lost. Killed
 * monsters leave their names in a short list for creature_name to find.
 */
#include <vorn_client/client/view.hpp>

#include <vorn_client/item_names.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/monsters.hpp>

#include <algorithm>
#include <array>

namespace vorn_client::client::view {

namespace {

spdlog::logger& log() {
    return log::logger("vorn_client::client::session");
}

// Stands for no held pose; it lies outside the 0 to 2 that acted() can produce.
constexpr std::uint8_t kNoPose = 255;

// Game content for creatures the monster book may lack.
struct BuiltIn {
    std::uint16_t kind;
    const char* name;
};
constexpr std::array<BuiltIn, 7> kBuiltInNames = {{
    {10, "影骑"},
    {20, "霜鬃兽"},
    {21, "雾行者"},
    {26, "岩蜥"},
    {32, "赤角魔"},
    {150, "晶灵"},
    {151, "石卫"},
}};

// Look pieces 0 to 6: right hand, left hand, helm, armour, pants, gloves, boots.
std::optional<proto::msg::Gear>* look_piece(proto::msg::Look& look, std::uint8_t slot) {
    switch (slot) {
        case 0:
            return &look.right_hand;
        case 1:
            return &look.left_hand;
        case 2:
            return &look.helm;
        case 3:
            return &look.armour;
        case 4:
            return &look.pants;
        case 5:
            return &look.gloves;
        case 6:
            return &look.boots;
        default:
            return nullptr;
    }
}

}  // namespace

std::string fallback_name(std::uint16_t kind) {
    for (const auto& b : kBuiltInNames) {
        if (b.kind == kind)
            return b.name;
    }
    return fmt::format("#{}", kind);
}

const Player* View::player(std::uint16_t id) const {
    return players.find(id);
}
const Monster* View::monster(std::uint16_t id) const {
    return monsters.find(id);
}
const Ground* View::ground_item(std::uint16_t id) const {
    return ground.find(id);
}

// A living monster wins over a dead one with the same id. The pointer leads into the view's own
// storage, so it should be used before the view changes again.
const std::string* View::creature_name(std::uint16_t id) const {
    if (const auto* m = monster(id))
        return &m->name;
    // Searches from the newest death back, so an id used more than once gives the name of the
    // latest to die.
    auto it = std::find_if(recent_dead.rbegin(), recent_dead.rend(),
                           [&](const auto& dead) { return dead.first == id; });
    return it == recent_dead.rend() ? nullptr : &it->second;
}

bool View::meet_players(std::uint16_t our_id, std::uint8_t map,
                        std::span<const proto::msg::PlayerEntry> records) {
    bool changed = false;
    for (const auto& r : records) {
        // The records can include ourselves, and our own character is not kept among the players
        // in view.
        if (r.id == our_id)
            continue;
        Player p;
        p.name = r.name;
        // Player records carry no guild. Without this lookup, a repeated record would wipe the
        // membership that set_guild had stored.
        if (auto g = guilds.find(r.id); g != guilds.end())
            p.guild = g->second;
        p.look = r.look;
        p.state = r.state;
        p.right_hand = r.right_hand;
        p.left_hand = r.left_hand;
        p.id = r.id;
        p.from_x = r.from_x;
        p.from_y = r.from_y;
        p.wings = r.wings;
        p.pet = r.pet;
        p.pose = proto::msg::pose_byte(r.pose);
        p.map = map;
        p.x = r.x;
        p.y = r.y;
        p.mark = r.mark;
        p.class_ = r.class_;
        p.dir = r.dir.value;
        auto put_as = players.put(std::move(p));
        if (put_as == Put::Inserted)
            log().debug("player {} ({}) in view at ({},{})", r.name, r.id, r.x, r.y);
        // Being told again about an unchanged player does not count as a change.
        changed |= put_as != Put::Same;
    }
    return changed;
}

bool View::meet_monsters(std::uint8_t map, std::span<const proto::msg::MonsterEntry> records,
                         const monsters::MonsterBook& book) {
    bool changed = false;
    for (const auto& r : records) {
        std::optional<std::string> owner;
        // A plain monster record carries no owner, so one learned through pet_owner is kept from
        // the old entry. It is dropped if the kind differs, as the id then belongs to another
        // creature, or if the old entry was a summon.
        if (const auto* old = monster(r.id); old && old->kind == r.kind && !old->summon)
            owner = old->owner;
        // The call stands on the right of `|=` and so runs for each record; `changed || ...` would
        // skip the rest after the first change.
        changed |= meet_creature(map, r, book, std::move(owner), false);
    }
    return changed;
}

bool View::meet_summons(std::uint8_t map, std::span<const proto::msg::SummonEntry> records,
                        const monsters::MonsterBook& book) {
    bool changed = false;
    for (const auto& r : records)
        changed |= meet_creature(map, {r.id, r.kind, r.x, r.y}, book, r.name, true);
    return changed;
}

// Common path for monsters and summons: builds the whole entry anew, so whatever should survive a
// repeated record has to be passed in, as the owner is.
bool View::meet_creature(std::uint8_t map, const proto::msg::MonsterEntry& r,
                         const monsters::MonsterBook& book, std::optional<std::string> owner,
                         bool summon) {
    Monster m;
    if (const auto* kind = book.get(r.kind)) {
        m.name = kind->name;
        m.level = kind->level;
    } else {
        // A kind the book lacks gets a built-in name, or "#" and its number, and its level stays
        // unset.
        m.name = fallback_name(r.kind);
    }
    m.owner = std::move(owner);
    m.id = r.id;
    m.kind = r.kind;
    m.npc = monsters::MonsterBook::is_npc(r.kind);
    m.summon = summon;
    m.map = map;
    m.x = r.x;
    m.y = r.y;

    // A known id is updated without a log line; the lines below are for creatures that have just
    // come into view.
    if (monsters.contains(r.id))
        return monsters.put(std::move(m)) != Put::Same;
    if (m.npc) {
        log().debug("npc {} ({}) in view", m.name, m.id);
    } else if (m.summon) {
        log().debug("summon {} ({}) of {} in view at ({},{})", m.name, m.id,
                    m.owner ? *m.owner : std::string("?"), m.x, m.y);
    } else {
        log().info("monster {} lv{} ({}) in view at ({},{})", m.name,
                   m.level ? fmt::to_string(*m.level) : std::string("?"), m.id, m.x, m.y);
    }
    monsters.put(std::move(m));
    return true;
}

bool View::meet_ground(std::uint8_t map, std::span<const proto::msg::GroundEntry> records,
                       const items::ItemNames& names) {
    bool changed = false;
    for (const auto& r : records) {
        auto put_as = ground.put(Ground{r.what, r.id, map, r.x, r.y});
        if (put_as == Put::Inserted) {
            if (const auto* money = std::get_if<proto::msg::Money>(&r.what)) {
                log().debug("{} gold on the ground at ({},{})", money->amount, r.x, r.y);
            } else {
                // std::get throws if the value is not an Item, so a further alternative beside
                // Money would need a branch of its own.
                const auto& item = std::get<items::Item>(r.what);
                log().info("{}{} on the ground at ({},{})", names.label(item),
                           item.level ? fmt::format(" +{}", item.level) : std::string(), r.x, r.y);
            }
        }
        changed |= put_as != Put::Same;
    }
    return changed;
}

// Players are tried first, then monsters. A step ends whatever pose a player held, and a missing
// `dir` keeps the old facing.
bool View::moved(std::uint16_t id, std::uint8_t x, std::uint8_t y,
                 std::optional<std::uint8_t> dir) {
    if (players.contains(id)) {
        return players.update(id, [&](Player& p) {
            p.pose = kNoPose;
            p.x = x;
            p.y = y;
            if (dir)
                p.dir = *dir;
        });
    }
    return monsters.update(id, [&](Monster& m) {
        m.x = x;
        m.y = y;
    });
}

bool View::acted(std::uint16_t id, std::uint8_t dir, std::uint8_t action) {
    // Actions 0x80 to 0x82 become poses 0 to 2, so 0x81 gives 1. Any other action clears the pose.
    const std::uint8_t pose = action >= 0x80 && action <= 0x82 ? action - 0x80 : kNoPose;
    return players.update(id, [&](Player& p) {
        p.pose = pose;
        p.dir = dir;
    });
}

// Slots 0 and 1 change both the held item and the look, 2 to 6 only the look, and 7 and 8 only the
// wings or pet. An empty `item` clears the slot.
bool View::gear_changed(std::uint16_t id, std::uint8_t slot, std::optional<ItemId> item,
                        std::uint8_t level, bool excellent) {
    if (slot > 8)
        return false;
    return players.update(id, [&](Player& p) {
        if (slot == 0)
            p.right_hand = item;
        else if (slot == 1)
            p.left_hand = item;
        else if (slot == 7)
            p.wings = item;
        else if (slot == 8)
            p.pet = item;
        if (auto* piece = look_piece(p.look, slot)) {
            if (item) {
                // The arguments say nothing about `extra`, so it is carried over from the piece
                // being replaced; a slot that was empty starts with false.
                bool extra = *piece && (*piece)->extra;
                *piece = proto::msg::Gear{excellent, extra, item->group, item->index, level};
            } else {
                piece->reset();
            }
        }
    });
}

bool View::set_mark(std::uint16_t id, std::uint8_t mark) {
    return players.update(id, [&](Player& p) { p.mark = mark; });
}

// Only monsters are remembered in recent_dead; a dead player is just removed. An id found in
// neither store gives false.
bool View::died(std::uint16_t id) {
    if (auto p = players.take(id)) {
        log().debug("player {} ({}) died", p->name, id);
        return true;
    }
    auto m = monsters.take(id);
    if (!m)
        return false;
    // Makes room before adding, dropping the oldest, so the list never grows past recent_dead_max
    // here.
    if (recent_dead.size() >= recent_dead_max)
        recent_dead.pop_front();
    recent_dead.emplace_back(id, std::move(m->name));
    return true;
}

// Leaving view is not dying, so no name goes to recent_dead. The membership is dropped as well, or
// meet_players would give it to the next player with that id.
bool View::gone(std::span<const std::uint16_t> ids) {
    bool changed = false;
    for (auto id : ids) {
        guilds.erase(id);
        if (auto p = players.take(id)) {
            log().debug("player {} ({}) out of view", p->name, id);
            changed = true;
        }
        changed |= monsters.erase(id);
    }
    return changed;
}

bool View::ground_gone(std::span<const std::uint16_t> ids) {
    bool changed = false;
    for (auto id : ids)
        changed |= ground.erase(id);
    return changed;
}

bool View::pet_owner(std::uint16_t id, std::string owner) {
    const auto* m = monsters.find(id);
    // Returning early when the owner is already known avoids logging the same pet again.
    if (!m || m->owner == owner)
        return false;
    log().debug("monster {} ({}) is {}'s pet", m->name, id, owner);
    return monsters.update(id, [&](Monster& changed) { changed.owner = std::move(owner); });
}

// Stores the membership even if the player is not in view yet; meet_players picks it up later. The
// result covers only the player entry, so that early case is not reported by the map change
// itself.
bool View::set_guild(std::uint16_t id, std::optional<guild::Membership> guild) {
    if (guild)
        guilds[id] = *guild;
    else
        guilds.erase(id);
    return players.update(id, [&](Player& p) { p.guild = guild; });
}

void View::clear() {
    players.clear();
    guilds.clear();
    monsters.clear();
    ground.clear();
}

}  // namespace vorn_client::client::view
