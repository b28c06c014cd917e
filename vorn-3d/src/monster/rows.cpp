// The class, alternate, NPC file and sound rows the program carries. These are the game's
// content: the rows of a data set go here in the structure of `Content`. The built-in set holds
// only the NPC ambience clips; a class number without a row is not spawned by the world scene.

#include "monster/table.hpp"

namespace vorn_3d::monster::table {

const Content& content() {
    static const Content rows{
        .classes = {},
        .first_alternates = {},
        .second_alternates = {},
        .npc_files = {},
        .sounds = {},
        .npc_clip_160 = "Data\\Sound\\nNpcAmbience1.wav",
        .npc_clip_161 = "Data\\Sound\\nNpcAmbience2.wav",
    };
    return rows;
}

}  // namespace vorn_3d::monster::table
