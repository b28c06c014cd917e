// The class, alternate, NPC file and sound rows the program carries: one row per line, in the
// structure of `Content`.
//
// Class numbers: 0..199 are monsters (34 is the dressed figure; 163..173 odd come from the
// alternate tables only), 226..245 NPCs (243..245 built from parts), 290..292 the skill
// skeletons. Item model ids are 634 + group × 512 + index.

#include "monster/table.hpp"

namespace vorn_3d::monster::table {

namespace {

// What a monster row sets beyond its number, model and scale.
struct Extra {
    // In CLASSES only class 26 changes this, to 15. Rows set fields by designated initializers,
    // which must follow the order of declaration, so swapping fields here would stop rows such as
    // class 77, with blend then blend_light, from compiling.
    float walk = 10.0f;
    // Monster::casts_shadow refuses a shadow below alpha 0.3. Class 48, the one row that sets this
    // field, uses 0.4 and so starts above that limit.
    float alpha = 1.0f;
    // Becomes the blend_mesh of the body Draw. Zero names a real mesh, as in classes 5, 61 and
    // 133, so a row that sets nothing needs -1 here and not 0.
    std::int32_t blend = -1;
    // Monster::render uses this value except for models 466 and 471, whose blend light it computes
    // from the clock.
    float blend_light = 1.0f;
    std::uint16_t right = 0;  // item model id in the right hand, 0 none
    // A mesh index again, so 0 would mean the first mesh and not "none". Classes 12, 57 and 101
    // hide mesh 1. Some passes in render.cpp put their own choice in its place.
    std::int32_t hidden = -1;
    // Zero cuts the ground light to a tenth in Monster::body_light and turns off the lighting flag
    // when the body is skinned. Classes 45, 48, 78 and 120 do this.
    std::uint8_t lit = 1;
    // Tells apart classes that share a model. The rows here use only 0 and, for classes 190 and
    // 191, 9; render.cpp also compares it with 1 for model 445 and with 403 for model 403.
    std::uint16_t variant = 0;
};

constexpr MonsterClass monster(std::uint16_t number, std::uint16_t model, float scale,
                               Extra x = {}) {
    // Fields not assigned below, such as the kind, the parts, the lift and the quiet death, keep
    // the defaults of MonsterClass. A change to those defaults therefore reaches the monster rows
    // too.
    MonsterClass c;
    c.number = number;
    c.model = model;
    c.scale = scale;
    c.walk_speed = x.walk;
    c.alpha = x.alpha;
    c.blend_mesh = x.blend;
    c.blend_light = x.blend_light;
    // Zero is not stored as an item id: the slot keeps its default instead. Index 0 is the right
    // hand, matching the order `dressed` writes; a monster row has no way to set the left.
    if (x.right != 0)
        c.weapons[0] = x.right;
    c.hidden_mesh = x.hidden;
    c.lit = x.lit;
    c.variant = x.variant;
    return c;
}

// A figure dressed from item models: the five parts at one level and two weapons.
constexpr MonsterClass dressed(std::uint16_t number, std::array<std::uint16_t, 5> parts,
                               std::uint8_t parts_level, std::uint16_t right, std::uint16_t left,
                               std::uint8_t right_level, std::uint8_t left_level) {
    MonsterClass c;
    // Kind 2 makes Monster::render hand the drawing to the character code. Model and scale are not
    // set here and stay at their defaults.
    c.kind = 2;
    c.number = number;
    // Copied one by one because the slots of MonsterClass are optional ids while the argument
    // holds plain ones, and two arrays of different element types cannot be assigned whole. The
    // five slots end up filled without exception.
    for (std::size_t i = 0; i < parts.size(); ++i)
        c.parts[i] = parts[i];
    c.parts_level = parts_level;
    // Right comes before left in both pairs, so index 0 of the weapons and index 0 of their levels
    // belong to the same hand.
    c.weapons = {right, left};
    c.weapon_levels = {right_level, left_level};
    return c;
}

// An NPC: its body model and the NPC part models it is built from, if any.
constexpr MonsterClass npc(std::uint16_t number, std::uint16_t model, float scale,
                           std::array<std::optional<std::uint16_t>, 5> parts = {},
                           float lift = 0.0f) {
    MonsterClass c;
    c.number = number;
    c.model = model;
    c.scale = scale;
    // An empty slot is allowed and is skipped when the parts are drawn. With the default argument
    // the NPC consists of its body model alone.
    c.parts = parts;
    // Only class 241 passes a lift, 140; to reach that argument its row has to spell out an empty
    // part list first.
    c.lift = lift;
    return c;
}

// A player figure carrying a skill skeleton; its death end is not reported.
constexpr MonsterClass skeleton(std::uint16_t number, std::uint16_t model) {
    MonsterClass c;
    // Kind 1 makes Monster::render draw a character shadow, then the model below skinned on the
    // figure's posed bones, then the weapons, and stop there. None of the monster body passes run
    // for it.
    c.kind = 1;
    c.number = number;
    // Looked up through class_model when drawing, separately from the model that supplies the
    // bones.
    c.model = model;
    c.quiet_death = 1;
    return c;
}

constexpr MonsterClass alternate(std::uint16_t number, std::uint16_t model, float scale,
                                 std::uint16_t right) {
    // Everything except the right hand stays at the defaults of Extra, so an alternate walks at
    // 10, is lit and has neither a blend mesh nor a hidden one.
    return monster(number, model, scale, {.right = right});
}

// Where a row has a model, it follows from the number: 403 plus the number up to 139, as in class
// 139 with 542, and 263 plus the number for 140..199, as in class 199 with 462. Class 34 is the
// exception, being dressed from items. The second range thus reuses the models of classes 0..59.
constexpr MonsterClass CLASSES[]{
    // Sharing a model does not share the extras. Class 5 sets blend mesh 0, but class 145, with
    // the same model 408, leaves it at -1; the same holds for class 12, which hides mesh 1, and
    // class 152, which does not. An extra wanted on both has to be written on both rows.
    monster(0, 403, 1.0f),
    monster(1, 404, 0.9f),
    monster(2, 405, 1.1f),
    monster(3, 406, 1.2f),
    monster(4, 407, 0.8f),
    monster(5, 408, 1.3f, {.blend = 0}),
    monster(6, 409, 1.0f),
    monster(7, 410, 1.15f),
    monster(8, 411, 0.95f),
    monster(9, 412, 1.05f),
    monster(10, 413, 1.0f),
    monster(11, 414, 0.9f),
    monster(12, 415, 1.1f, {.hidden = 1}),
    monster(13, 416, 1.2f),
    monster(14, 417, 0.8f),
    monster(15, 418, 1.3f),
    monster(16, 419, 1.0f),
    monster(17, 420, 1.15f),
    monster(18, 421, 0.95f),
    monster(19, 422, 1.05f),
    monster(20, 423, 1.0f),
    monster(21, 424, 0.9f),
    monster(22, 425, 1.1f),
    monster(23, 426, 1.2f),
    monster(24, 427, 0.8f),
    monster(25, 428, 1.3f),
    monster(26, 429, 1.0f, {.walk = 15.0f}),
    monster(27, 430, 1.15f),
    monster(28, 431, 0.95f),
    monster(29, 432, 1.05f),
    monster(30, 433, 1.0f),
    monster(31, 434, 0.9f),
    monster(32, 435, 1.1f),
    monster(33, 436, 1.2f),
    dressed(34, {4221, 4733, 5245, 5757, 6269}, 9, 640, 3710, 9, 9),
    monster(35, 438, 1.3f),
    monster(36, 439, 1.0f),
    monster(37, 440, 1.15f),
    monster(38, 441, 0.95f),
    monster(39, 442, 1.05f),
    monster(40, 443, 1.0f),
    monster(41, 444, 0.9f),
    monster(42, 445, 1.1f),
    monster(43, 446, 1.2f),
    monster(44, 447, 0.8f),
    monster(45, 448, 1.3f, {.lit = 0}),
    monster(46, 449, 1.0f),
    monster(47, 450, 1.15f),
    monster(48, 451, 0.95f, {.alpha = 0.4f, .lit = 0}),
    monster(49, 452, 1.05f),
    monster(50, 453, 1.0f),
    monster(51, 454, 0.9f),
    monster(52, 455, 1.1f),
    monster(53, 456, 1.2f),
    monster(54, 457, 0.8f),
    monster(55, 458, 1.3f),
    monster(56, 459, 1.0f),
    monster(57, 460, 1.15f, {.hidden = 1}),
    monster(58, 461, 0.95f),
    monster(59, 462, 1.05f),
    monster(60, 463, 1.0f),
    monster(61, 464, 0.9f, {.blend = 0}),
    monster(62, 465, 1.1f),
    monster(63, 466, 1.2f),
    monster(64, 467, 0.8f),
    monster(65, 468, 1.3f),
    monster(66, 469, 1.0f),
    monster(67, 470, 1.15f),
    monster(68, 471, 0.95f),
    monster(69, 472, 1.05f),
    monster(70, 473, 1.0f),
    monster(71, 474, 0.9f),
    monster(72, 475, 1.1f),
    monster(73, 476, 1.2f),
    monster(74, 477, 0.8f),
    monster(75, 478, 1.3f),
    monster(76, 479, 1.0f),
    monster(77, 480, 1.15f, {.blend = 1, .blend_light = 0.0f}),
    monster(78, 481, 0.95f, {.lit = 0}),
    monster(79, 482, 1.05f),
    monster(80, 483, 1.0f),
    monster(81, 484, 0.9f),
    monster(82, 485, 1.1f),
    monster(83, 486, 1.2f),
    monster(84, 487, 0.8f),
    monster(85, 488, 1.3f),
    monster(86, 489, 1.0f),
    monster(87, 490, 1.15f),
    monster(88, 491, 0.95f, {.right = 639}),
    monster(89, 492, 1.05f),
    monster(90, 493, 1.0f),
    monster(91, 494, 0.9f),
    monster(92, 495, 1.1f),
    monster(93, 496, 1.2f),
    monster(94, 497, 0.8f, {.right = 639}),
    monster(95, 498, 1.3f),
    monster(96, 499, 1.0f),
    monster(97, 500, 1.15f),
    monster(98, 501, 0.95f),
    monster(99, 502, 1.05f),
    monster(100, 503, 1.0f),
    monster(101, 504, 0.9f, {.hidden = 1}),
    monster(102, 505, 1.1f),
    monster(103, 506, 1.2f),
    monster(104, 507, 0.8f),
    monster(105, 508, 1.3f),
    monster(106, 509, 1.0f),
    monster(107, 510, 1.15f),
    monster(108, 511, 0.95f),
    monster(109, 512, 1.05f),
    monster(110, 513, 1.0f),
    monster(111, 514, 0.9f, {.right = 639}),
    monster(112, 515, 1.1f),
    monster(113, 516, 1.2f),
    monster(114, 517, 0.8f),
    monster(115, 518, 1.3f),
    monster(116, 519, 1.0f),
    monster(117, 520, 1.15f, {.right = 639}),
    monster(118, 521, 0.95f),
    monster(119, 522, 1.05f, {.blend = -2}),
    monster(120, 523, 1.0f, {.lit = 0}),
    monster(121, 524, 0.9f),
    monster(122, 525, 1.1f),
    monster(123, 526, 1.2f, {.right = 639}),
    monster(124, 527, 0.8f),
    monster(125, 528, 1.3f),
    monster(126, 529, 1.0f),
    monster(127, 530, 1.15f),
    monster(128, 531, 0.95f),
    monster(129, 532, 1.05f, {.right = 639}),
    monster(130, 533, 1.0f),
    monster(131, 534, 0.9f),
    monster(132, 535, 1.1f),
    monster(133, 536, 1.2f, {.blend = 0}),
    monster(134, 537, 0.8f),
    monster(135, 538, 1.3f),
    monster(136, 539, 1.0f),
    monster(137, 540, 1.15f),
    monster(138, 541, 0.95f),
    monster(139, 542, 1.05f),
    monster(140, 403, 1.2f),
    monster(141, 404, 1.1f),
    monster(142, 405, 1.3f, {.right = 639}),
    monster(143, 406, 1.4f),
    monster(144, 407, 1.0f),
    monster(145, 408, 1.5f),
    monster(146, 409, 1.2f),
    monster(147, 410, 1.35f),
    monster(148, 411, 1.15f),
    monster(149, 412, 1.25f),
    monster(150, 413, 1.2f),
    monster(151, 414, 1.1f),
    monster(152, 415, 1.3f),
    monster(153, 416, 1.4f),
    monster(154, 417, 1.0f),
    monster(155, 418, 1.5f),
    monster(156, 419, 1.2f),
    monster(157, 420, 1.35f),
    monster(158, 421, 1.15f),
    monster(159, 422, 1.25f),
    monster(160, 423, 1.2f),
    monster(161, 424, 1.1f),
    monster(162, 425, 1.3f),
    monster(164, 427, 1.0f),
    monster(166, 429, 1.2f),
    monster(168, 431, 1.15f),
    monster(170, 433, 1.2f),
    monster(172, 435, 1.3f),
    monster(174, 437, 1.0f),
    monster(175, 438, 1.5f),
    monster(176, 439, 1.2f),
    monster(177, 440, 1.35f),
    monster(178, 441, 1.15f),
    monster(179, 442, 1.25f),
    monster(180, 443, 1.2f),
    monster(181, 444, 1.1f),
    monster(182, 445, 1.3f),
    monster(183, 446, 1.4f),
    monster(184, 447, 1.0f),
    monster(185, 448, 1.5f),
    monster(186, 449, 1.2f),
    monster(187, 450, 1.35f),
    monster(188, 451, 1.15f),
    monster(189, 452, 1.25f),
    monster(190, 453, 1.2f, {.variant = 9}),
    monster(191, 454, 1.1f, {.variant = 9}),
    monster(192, 455, 1.3f),
    monster(193, 456, 1.4f),
    monster(194, 457, 1.0f),
    monster(195, 458, 1.5f),
    monster(196, 459, 1.2f),
    monster(197, 460, 1.35f),
    monster(198, 461, 1.15f),
    monster(199, 462, 1.25f),
    npc(226, 544, 1.0f),
    npc(227, 545, 1.0f),
    npc(228, 546, 1.0f),
    npc(229, 547, 1.0f),
    npc(230, 548, 1.0f),
    npc(231, 549, 1.0f),
    npc(232, 550, 1.0f),
    npc(233, 551, 1.0f),
    npc(234, 552, 1.0f),
    npc(235, 553, 1.0f),
    npc(236, 554, 1.0f),
    npc(237, 555, 1.0f),
    npc(238, 557, 1.0f),
    npc(239, 558, 1.0f),
    npc(240, 584, 1.0f),
    npc(241, 585, 1.0f, {}, 140.0f),
    npc(242, 587, 1.0f),
    npc(243, 554, 1.0f, {559, 560, 561, 562, 563}),
    npc(244, 554, 1.0f, {564, 567, 568, 569, 570}),
    npc(245, 554, 1.1f, {571, 572, {}, {}, 573}),
    skeleton(290, 227),
    skeleton(291, 228),
    skeleton(292, 229),
};

// clang-format off
// Numbers 163, 165, 167, 169, 171 and 173 with a sword, then with a spear.
constexpr MonsterClass FIRST_ALTERNATES[]{
    // Model 474 is also the one of class 71, there at scale 0.9. The item follows the formula at
    // the top: 639 less 634 is 5, so group 0, index 5. Several rows of CLASSES carry the same
    // item.
    alternate(163, 474, 1.1f, 639),
    alternate(165, 474, 1.1f, 639),
    alternate(167, 474, 1.1f, 639),
    alternate(169, 474, 1.1f, 639),
    alternate(171, 474, 1.1f, 639),
    alternate(173, 474, 1.1f, 639),
};
// Lists the same six numbers in the same order as FIRST_ALTERNATES, so a number added to one table
// should be considered for the other. CLASSES has no row for any of them.
constexpr MonsterClass SECOND_ALTERNATES[]{
    // Here the item works out as 2177 less 634, which is 1543, or 3 × 512 + 7: group 3, index 7.
    // Model 475 is shared with class 72.
    alternate(163, 475, 1.2f, 2177),
    alternate(165, 475, 1.2f, 2177),
    alternate(167, 475, 1.2f, 2177),
    alternate(169, 475, 1.2f, 2177),
    alternate(171, 475, 1.2f, 2177),
    alternate(173, 475, 1.2f, 2177),
};

// Keyed by model id, not by class number: class 226 finds its file through 544. The body and part
// models named by the NPC rows are all present here, and a new NPC model needs its own row. Ids
// are not consecutive: 556, 565 and 566 have no entry, and the second head is 564 while the second
// upper part is 567.
constexpr NpcFile NPC_FILES[]{
    {544, "Merchant", 1},
    {545, "Merchant", 2},
    {546, "Smith", 1},
    {547, "Wizard", 1},
    {548, "Smith", 2},
    {549, "Healer", 1},
    {550, "Guard", 1},
    {551, "Guard", 2},
    {552, "Wizard", 2},
    {553, "Trader", 1},
    {554, "NpcBody", 1},
    {555, "Ferryman", 1},
    {557, "Bard", 1},
    {558, "Elder", 1},
    {559, "NpcHead", 1},
    {560, "NpcUpper", 1},
    {561, "NpcLower", 1},
    {562, "NpcGloves", 1},
    {563, "NpcBoots", 1},
    {564, "NpcHead", 2},
    {567, "NpcUpper", 2},
    {568, "NpcLower", 2},
    {569, "NpcGloves", 2},
    {570, "NpcBoots", 2},
    {571, "NpcHood", 1},
    {572, "NpcRobe", 1},
    {573, "NpcSandals", 1},
    {584, "Keeper", 1},
    {585, "Keeper", 2},
    {587, "Shrine", 0},
};

// clang-format on

using Clip = std::pair<std::uint16_t, std::string_view>;
using Ten = std::array<std::int16_t, 10>;
// Minus one marks a slot without a clip. Zero would not do, because slot value 0 is a real clip,
// the first idle of index 0.
constexpr Ten NO_SLOTS{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The clips of each class index; an attack b that names an earlier class's clip shares it.
// Indexes 50 and 51 carry a second bank (the "Red" clips) for their variant-9 classes.
constexpr Clip S00[]{{210, "Data\\Sound\\m00Idle1.wav"},
                     {211, "Data\\Sound\\m00Attack1.wav"},
                     {212, "Data\\Sound\\m00Die.wav"}};
// Slots in SOUNDS hold the clip id less 210, not a position in this list: 213, 214 and 215 become
// 3, 4 and 5. The new ids run on from list to list without a gap, so a clip inserted in the middle
// means renumbering the ones after it and their slots.
constexpr Clip S01[]{{213, "Data\\Sound\\m01Idle1.wav"},
                     {214, "Data\\Sound\\m01Attack1.wav"},
                     {215, "Data\\Sound\\m01Die.wav"}};
// The borrowed clip repeats both the id and the path of its owner, S01, and the two must stay
// equal. It stands last here, yet its slot value 4 comes before the death clip in the row: 6,
// none, 7, 4, 8.
constexpr Clip S02[]{{216, "Data\\Sound\\m02Idle1.wav"},
                     {217, "Data\\Sound\\m02Attack1.wav"},
                     {218, "Data\\Sound\\m02Die.wav"},
                     {214, "Data\\Sound\\m01Attack1.wav"}};
// The first list with a second idle, which fills slot b of the idles. Its row reads 9, 10, 11, 7,
// 12, where 7 is the attack of index 2, clip 217 less 210.
constexpr Clip S03[]{{219, "Data\\Sound\\m03Idle1.wav"},
                     {220, "Data\\Sound\\m03Idle2.wav"},
                     {221, "Data\\Sound\\m03Attack1.wav"},
                     {222, "Data\\Sound\\m03Die.wav"},
                     {217, "Data\\Sound\\m02Attack1.wav"}};
// Borrowing reaches back one index only: this takes 221, the attack index 3 owns, and not 217,
// which index 3 itself borrowed.
constexpr Clip S04[]{{223, "Data\\Sound\\m04Idle1.wav"},
                     {224, "Data\\Sound\\m04Attack1.wav"},
                     {225, "Data\\Sound\\m04Die.wav"},
                     {221, "Data\\Sound\\m03Attack1.wav"}};
// Ends the run of borrowing that began with the attack of index 1; the next list does not take
// 227. Clip ids are a numbering of their own: 226..228 here have nothing to do with the NPC
// classes of the same numbers.
constexpr Clip S05[]{{226, "Data\\Sound\\m05Idle1.wav"},
                     {227, "Data\\Sound\\m05Attack1.wav"},
                     {228, "Data\\Sound\\m05Die.wav"},
                     {224, "Data\\Sound\\m04Attack1.wav"}};
// Starts a new run, so it borrows nothing and attack b stays -1 in its row. The runs begin at
// indexes 1, 6, 11, 16, 21, 26 and 31.
constexpr Clip S06[]{{229, "Data\\Sound\\m06Idle1.wav"},
                     {230, "Data\\Sound\\m06Attack1.wav"},
                     {231, "Data\\Sound\\m06Die.wav"}};
// Takes clip 230 from S06, which its row shows as 20 in attack b, beside its own attack 23.
constexpr Clip S07[]{{232, "Data\\Sound\\m07Idle1.wav"},
                     {233, "Data\\Sound\\m07Attack1.wav"},
                     {234, "Data\\Sound\\m07Die.wav"},
                     {230, "Data\\Sound\\m06Attack1.wav"}};
constexpr Clip S08[]{{235, "Data\\Sound\\m08Idle1.wav"},
                     {236, "Data\\Sound\\m08Attack1.wav"},
                     {237, "Data\\Sound\\m08Die.wav"},
                     {233, "Data\\Sound\\m07Attack1.wav"}};
constexpr Clip S09[]{{238, "Data\\Sound\\m09Idle1.wav"},
                     {239, "Data\\Sound\\m09Attack1.wav"},
                     {240, "Data\\Sound\\m09Die.wav"},
                     {236, "Data\\Sound\\m08Attack1.wav"}};
// Last of the run from index 6: attack b is 29, the attack of index 9, and nothing borrows 242 in
// turn.
constexpr Clip S10[]{{241, "Data\\Sound\\m10Idle1.wav"},
                     {242, "Data\\Sound\\m10Attack1.wav"},
                     {243, "Data\\Sound\\m10Die.wav"},
                     {239, "Data\\Sound\\m09Attack1.wav"}};
// Opens the run of indexes 11 to 15. Its attack 245 is named again in S12, so changing the id or
// the file here means changing it there too.
constexpr Clip S11[]{{244, "Data\\Sound\\m11Idle1.wav"},
                     {245, "Data\\Sound\\m11Attack1.wav"},
                     {246, "Data\\Sound\\m11Die.wav"}};
// Four new clips, 247 to 250, and one borrowed. The borrowed one takes no new id, which is why S13
// goes on at 251 and not 252.
constexpr Clip S12[]{{247, "Data\\Sound\\m12Idle1.wav"},
                     {248, "Data\\Sound\\m12Idle2.wav"},
                     {249, "Data\\Sound\\m12Attack1.wav"},
                     {250, "Data\\Sound\\m12Die.wav"},
                     {245, "Data\\Sound\\m11Attack1.wav"}};
constexpr Clip S13[]{{251, "Data\\Sound\\m13Idle1.wav"},
                     {252, "Data\\Sound\\m13Attack1.wav"},
                     {253, "Data\\Sound\\m13Die.wav"},
                     {249, "Data\\Sound\\m12Attack1.wav"}};
constexpr Clip S14[]{{254, "Data\\Sound\\m14Idle1.wav"},
                     {255, "Data\\Sound\\m14Attack1.wav"},
                     {256, "Data\\Sound\\m14Die.wav"},
                     {252, "Data\\Sound\\m13Attack1.wav"}};
constexpr Clip S15[]{{257, "Data\\Sound\\m15Idle1.wav"},
                     {258, "Data\\Sound\\m15Attack1.wav"},
                     {259, "Data\\Sound\\m15Die.wav"},
                     {255, "Data\\Sound\\m14Attack1.wav"}};
// Opens the run of indexes 16 to 20, with -1 in attack b as for the other openers.
constexpr Clip S16[]{{260, "Data\\Sound\\m16Idle1.wav"},
                     {261, "Data\\Sound\\m16Attack1.wav"},
                     {262, "Data\\Sound\\m16Die.wav"}};
constexpr Clip S17[]{{263, "Data\\Sound\\m17Idle1.wav"},
                     {264, "Data\\Sound\\m17Attack1.wav"},
                     {265, "Data\\Sound\\m17Die.wav"},
                     {261, "Data\\Sound\\m16Attack1.wav"}};
constexpr Clip S18[]{{266, "Data\\Sound\\m18Idle1.wav"},
                     {267, "Data\\Sound\\m18Attack1.wav"},
                     {268, "Data\\Sound\\m18Die.wav"},
                     {264, "Data\\Sound\\m17Attack1.wav"}};
constexpr Clip S19[]{{269, "Data\\Sound\\m19Idle1.wav"},
                     {270, "Data\\Sound\\m19Attack1.wav"},
                     {271, "Data\\Sound\\m19Die.wav"},
                     {267, "Data\\Sound\\m18Attack1.wav"}};
constexpr Clip S20[]{{272, "Data\\Sound\\m20Idle1.wav"},
                     {273, "Data\\Sound\\m20Attack1.wav"},
                     {274, "Data\\Sound\\m20Die.wav"},
                     {270, "Data\\Sound\\m19Attack1.wav"}};
// Both opens a run and has a second idle. That idle takes id 276, pushing the attack to 277, and
// 277 is the id S22 has to borrow; its row shows it as 67.
constexpr Clip S21[]{{275, "Data\\Sound\\m21Idle1.wav"},
                     {276, "Data\\Sound\\m21Idle2.wav"},
                     {277, "Data\\Sound\\m21Attack1.wav"},
                     {278, "Data\\Sound\\m21Die.wav"}};
constexpr Clip S22[]{{279, "Data\\Sound\\m22Idle1.wav"},
                     {280, "Data\\Sound\\m22Attack1.wav"},
                     {281, "Data\\Sound\\m22Die.wav"},
                     {277, "Data\\Sound\\m21Attack1.wav"}};
constexpr Clip S23[]{{282, "Data\\Sound\\m23Idle1.wav"},
                     {283, "Data\\Sound\\m23Attack1.wav"},
                     {284, "Data\\Sound\\m23Die.wav"},
                     {280, "Data\\Sound\\m22Attack1.wav"}};
constexpr Clip S24[]{{285, "Data\\Sound\\m24Idle1.wav"},
                     {286, "Data\\Sound\\m24Attack1.wav"},
                     {287, "Data\\Sound\\m24Die.wav"},
                     {283, "Data\\Sound\\m23Attack1.wav"}};
constexpr Clip S25[]{{288, "Data\\Sound\\m25Idle1.wav"},
                     {289, "Data\\Sound\\m25Attack1.wav"},
                     {290, "Data\\Sound\\m25Die.wav"},
                     {286, "Data\\Sound\\m24Attack1.wav"}};
// Opens the run of indexes 26 to 30; S27 borrows 292, which appears as 82 in attack b of its row.
constexpr Clip S26[]{{291, "Data\\Sound\\m26Idle1.wav"},
                     {292, "Data\\Sound\\m26Attack1.wav"},
                     {293, "Data\\Sound\\m26Die.wav"}};
constexpr Clip S27[]{{294, "Data\\Sound\\m27Idle1.wav"},
                     {295, "Data\\Sound\\m27Attack1.wav"},
                     {296, "Data\\Sound\\m27Die.wav"},
                     {292, "Data\\Sound\\m26Attack1.wav"}};
constexpr Clip S28[]{{297, "Data\\Sound\\m28Idle1.wav"},
                     {298, "Data\\Sound\\m28Attack1.wav"},
                     {299, "Data\\Sound\\m28Die.wav"},
                     {295, "Data\\Sound\\m27Attack1.wav"}};
constexpr Clip S29[]{{300, "Data\\Sound\\m29Idle1.wav"},
                     {301, "Data\\Sound\\m29Attack1.wav"},
                     {302, "Data\\Sound\\m29Die.wav"},
                     {298, "Data\\Sound\\m28Attack1.wav"}};
// Closes the run with a second idle and a borrowed attack together, so the first five slots are
// all in use: 93, 94, 95, 91, 96.
constexpr Clip S30[]{{303, "Data\\Sound\\m30Idle1.wav"},
                     {304, "Data\\Sound\\m30Idle2.wav"},
                     {305, "Data\\Sound\\m30Attack1.wav"},
                     {306, "Data\\Sound\\m30Die.wav"},
                     {301, "Data\\Sound\\m29Attack1.wav"}};
// Opens the last run, which is shorter than the earlier ones and covers only indexes 31 to 33.
constexpr Clip S31[]{{307, "Data\\Sound\\m31Idle1.wav"},
                     {308, "Data\\Sound\\m31Attack1.wav"},
                     {309, "Data\\Sound\\m31Die.wav"}};
constexpr Clip S32[]{{310, "Data\\Sound\\m32Idle1.wav"},
                     {311, "Data\\Sound\\m32Attack1.wav"},
                     {312, "Data\\Sound\\m32Die.wav"},
                     {308, "Data\\Sound\\m31Attack1.wav"}};
// The last list that borrows: 311 from S32, seen as 101 in its row. From index 34 on attack b is
// -1, apart from indexes 50 and 51, which have a second attack of their own.
constexpr Clip S33[]{{313, "Data\\Sound\\m33Idle1.wav"},
                     {314, "Data\\Sound\\m33Attack1.wav"},
                     {315, "Data\\Sound\\m33Die.wav"},
                     {311, "Data\\Sound\\m32Attack1.wav"}};
// Its row pairs index 34 with model 437. Class 34 is the dressed figure and names no model; the
// class that names 437 is 174.
constexpr Clip S34[]{{316, "Data\\Sound\\m34Idle1.wav"},
                     {317, "Data\\Sound\\m34Attack1.wav"},
                     {318, "Data\\Sound\\m34Die.wav"}};
// The model in a sound row is 403 plus the index, here 438. Classes 35 and 175 both use that
// model, so one set of clips can stand for two classes.
constexpr Clip S35[]{{319, "Data\\Sound\\m35Idle1.wav"},
                     {320, "Data\\Sound\\m35Attack1.wav"},
                     {321, "Data\\Sound\\m35Die.wav"}};
constexpr Clip S36[]{{322, "Data\\Sound\\m36Idle1.wav"},
                     {323, "Data\\Sound\\m36Attack1.wav"},
                     {324, "Data\\Sound\\m36Die.wav"}};
constexpr Clip S37[]{{325, "Data\\Sound\\m37Idle1.wav"},
                     {326, "Data\\Sound\\m37Attack1.wav"},
                     {327, "Data\\Sound\\m37Die.wav"}};
constexpr Clip S38[]{{328, "Data\\Sound\\m38Idle1.wav"},
                     {329, "Data\\Sound\\m38Attack1.wav"},
                     {330, "Data\\Sound\\m38Die.wav"}};
// With a second idle and nothing borrowed, the four clips map to slot values in plain order, 121
// to 124, leaving only attack b empty.
constexpr Clip S39[]{{331, "Data\\Sound\\m39Idle1.wav"},
                     {332, "Data\\Sound\\m39Idle2.wav"},
                     {333, "Data\\Sound\\m39Attack1.wav"},
                     {334, "Data\\Sound\\m39Die.wav"}};
constexpr Clip S40[]{{335, "Data\\Sound\\m40Idle1.wav"},
                     {336, "Data\\Sound\\m40Attack1.wav"},
                     {337, "Data\\Sound\\m40Die.wav"}};
constexpr Clip S41[]{{338, "Data\\Sound\\m41Idle1.wav"},
                     {339, "Data\\Sound\\m41Attack1.wav"},
                     {340, "Data\\Sound\\m41Die.wav"}};
constexpr Clip S42[]{{341, "Data\\Sound\\m42Idle1.wav"},
                     {342, "Data\\Sound\\m42Attack1.wav"},
                     {343, "Data\\Sound\\m42Die.wav"}};
constexpr Clip S43[]{{344, "Data\\Sound\\m43Idle1.wav"},
                     {345, "Data\\Sound\\m43Attack1.wav"},
                     {346, "Data\\Sound\\m43Die.wav"}};
constexpr Clip S44[]{{347, "Data\\Sound\\m44Idle1.wav"},
                     {348, "Data\\Sound\\m44Attack1.wav"},
                     {349, "Data\\Sound\\m44Die.wav"}};
constexpr Clip S45[]{{350, "Data\\Sound\\m45Idle1.wav"},
                     {351, "Data\\Sound\\m45Attack1.wav"},
                     {352, "Data\\Sound\\m45Die.wav"}};
constexpr Clip S46[]{{353, "Data\\Sound\\m46Idle1.wav"},
                     {354, "Data\\Sound\\m46Attack1.wav"},
                     {355, "Data\\Sound\\m46Die.wav"}};
constexpr Clip S47[]{{356, "Data\\Sound\\m47Idle1.wav"},
                     {357, "Data\\Sound\\m47Attack1.wav"},
                     {358, "Data\\Sound\\m47Die.wav"}};
// The same shape as S39: two idles, one attack, one death. The row puts them at 149, 150, 151 and
// 152, with -1 between the last two for the missing attack b.
constexpr Clip S48[]{{359, "Data\\Sound\\m48Idle1.wav"},
                     {360, "Data\\Sound\\m48Idle2.wav"},
                     {361, "Data\\Sound\\m48Attack1.wav"},
                     {362, "Data\\Sound\\m48Die.wav"}};
constexpr Clip S49[]{{363, "Data\\Sound\\m49Idle1.wav"},
                     {364, "Data\\Sound\\m49Attack1.wav"},
                     {365, "Data\\Sound\\m49Die.wav"}};
// The one pattern, besides S51, that fills ten slots. The first five are 156 to 160; the Red clips
// repeat the order five ids higher, so the first attack 368 pairs with 373. Class 190 has this
// model, 453, and variant 9. The order within each bank must stay the same for the pairs to match.
constexpr Clip S50[]{
    {366, "Data\\Sound\\m50Idle1.wav"},      {367, "Data\\Sound\\m50Idle2.wav"},
    {368, "Data\\Sound\\m50Attack1.wav"},    {369, "Data\\Sound\\m50Attack2.wav"},
    {370, "Data\\Sound\\m50Die.wav"},        {371, "Data\\Sound\\m50RedIdle1.wav"},
    {372, "Data\\Sound\\m50RedIdle2.wav"},   {373, "Data\\Sound\\m50RedAttack1.wav"},
    {374, "Data\\Sound\\m50RedAttack2.wav"}, {375, "Data\\Sound\\m50RedDie.wav"}};
// Laid out like S50, from 376 less 210, or 166, up to 175. Class 191 is the variant-9 class with
// model 454, while class 51 shares the model with variant 0.
constexpr Clip S51[]{
    {376, "Data\\Sound\\m51Idle1.wav"},      {377, "Data\\Sound\\m51Idle2.wav"},
    {378, "Data\\Sound\\m51Attack1.wav"},    {379, "Data\\Sound\\m51Attack2.wav"},
    {380, "Data\\Sound\\m51Die.wav"},        {381, "Data\\Sound\\m51RedIdle1.wav"},
    {382, "Data\\Sound\\m51RedIdle2.wav"},   {383, "Data\\Sound\\m51RedAttack1.wav"},
    {384, "Data\\Sound\\m51RedAttack2.wav"}, {385, "Data\\Sound\\m51RedDie.wav"}};
// Back to one idle, one attack and one death. Its first id is 386 because the two lists above used
// ten ids apiece, Red clips included.
constexpr Clip S52[]{{386, "Data\\Sound\\m52Idle1.wav"},
                     {387, "Data\\Sound\\m52Attack1.wav"},
                     {388, "Data\\Sound\\m52Die.wav"}};
constexpr Clip S53[]{{389, "Data\\Sound\\m53Idle1.wav"},
                     {390, "Data\\Sound\\m53Attack1.wav"},
                     {391, "Data\\Sound\\m53Die.wav"}};
constexpr Clip S54[]{{392, "Data\\Sound\\m54Idle1.wav"},
                     {393, "Data\\Sound\\m54Attack1.wav"},
                     {394, "Data\\Sound\\m54Die.wav"}};
constexpr Clip S55[]{{395, "Data\\Sound\\m55Idle1.wav"},
                     {396, "Data\\Sound\\m55Attack1.wav"},
                     {397, "Data\\Sound\\m55Die.wav"}};
constexpr Clip S56[]{{398, "Data\\Sound\\m56Idle1.wav"},
                     {399, "Data\\Sound\\m56Attack1.wav"},
                     {400, "Data\\Sound\\m56Die.wav"}};
// The last list with two idles. Clips 403 and 404 here only happen to equal the model ids of
// classes 0 and 1; in the row they stand as 193 and 194.
constexpr Clip S57[]{{401, "Data\\Sound\\m57Idle1.wav"},
                     {402, "Data\\Sound\\m57Idle2.wav"},
                     {403, "Data\\Sound\\m57Attack1.wav"},
                     {404, "Data\\Sound\\m57Die.wav"}};
constexpr Clip S58[]{{405, "Data\\Sound\\m58Idle1.wav"},
                     {406, "Data\\Sound\\m58Attack1.wav"},
                     {407, "Data\\Sound\\m58Die.wav"}};
// Index 60 comes next in SOUNDS but has no clip list: its row gives an empty one together with
// NO_SLOTS, so model 463 keeps its place in the table without any sound.
constexpr Clip S59[]{{408, "Data\\Sound\\m59Idle1.wav"},
                     {409, "Data\\Sound\\m59Attack1.wav"},
                     {410, "Data\\Sound\\m59Die.wav"}};
// The ids go straight on from 410 to 411, as nothing was set aside for the silent index 60. From
// here the list number no longer counts the lists before it.
constexpr Clip S61[]{{411, "Data\\Sound\\m61Idle1.wav"},
                     {412, "Data\\Sound\\m61Attack1.wav"},
                     {413, "Data\\Sound\\m61Die.wav"}};
constexpr Clip S62[]{{414, "Data\\Sound\\m62Idle1.wav"},
                     {415, "Data\\Sound\\m62Attack1.wav"},
                     {416, "Data\\Sound\\m62Die.wav"}};
constexpr Clip S63[]{{417, "Data\\Sound\\m63Idle1.wav"},
                     {418, "Data\\Sound\\m63Attack1.wav"},
                     {419, "Data\\Sound\\m63Die.wav"}};
constexpr Clip S64[]{{420, "Data\\Sound\\m64Idle1.wav"},
                     {421, "Data\\Sound\\m64Attack1.wav"},
                     {422, "Data\\Sound\\m64Die.wav"}};
constexpr Clip S65[]{{423, "Data\\Sound\\m65Idle1.wav"},
                     {424, "Data\\Sound\\m65Attack1.wav"},
                     {425, "Data\\Sound\\m65Die.wav"}};
// From here to S72 the files lie in the Event folder and their names begin with e in place of m.
// Ids and slot values continue as before: 426 is 216 in the row.
constexpr Clip S66[]{{426, "Data\\Sound\\Event\\e66Idle1.wav"},
                     {427, "Data\\Sound\\Event\\e66Attack1.wav"},
                     {428, "Data\\Sound\\Event\\e66Die.wav"}};
constexpr Clip S67[]{{429, "Data\\Sound\\Event\\e67Idle1.wav"},
                     {430, "Data\\Sound\\Event\\e67Attack1.wav"},
                     {431, "Data\\Sound\\Event\\e67Die.wav"}};
constexpr Clip S68[]{{432, "Data\\Sound\\Event\\e68Idle1.wav"},
                     {433, "Data\\Sound\\Event\\e68Attack1.wav"},
                     {434, "Data\\Sound\\Event\\e68Die.wav"}};
constexpr Clip S69[]{{435, "Data\\Sound\\Event\\e69Idle1.wav"},
                     {436, "Data\\Sound\\Event\\e69Attack1.wav"},
                     {437, "Data\\Sound\\Event\\e69Die.wav"}};
constexpr Clip S70[]{{438, "Data\\Sound\\Event\\e70Idle1.wav"},
                     {439, "Data\\Sound\\Event\\e70Attack1.wav"},
                     {440, "Data\\Sound\\Event\\e70Die.wav"}};
// Its row names model 474, which FIRST_ALTERNATES uses as well; S72 stands in the same relation to
// SECOND_ALTERNATES through model 475.
constexpr Clip S71[]{{441, "Data\\Sound\\Event\\e71Idle1.wav"},
                     {442, "Data\\Sound\\Event\\e71Attack1.wav"},
                     {443, "Data\\Sound\\Event\\e71Die.wav"}};
// The highest clip id, 446, gives the highest slot value, 236. Classes 73 to 139 have models from
// 476 up, and SOUNDS has no row for those. A further list would begin at 447 and slot value 237.
constexpr Clip S72[]{{444, "Data\\Sound\\Event\\e72Idle1.wav"},
                     {445, "Data\\Sound\\Event\\e72Attack1.wav"},
                     {446, "Data\\Sound\\Event\\e72Die.wav"}};
// Class index, model, clips, slots (idle a, idle b, attack a, attack b, death, then five unread).
constexpr SoundRow SOUNDS[]{
    {0, 403, S00, Ten{0, -1, 1, -1, 2, -1, -1, -1, -1, -1}},
    {1, 404, S01, Ten{3, -1, 4, -1, 5, -1, -1, -1, -1, -1}},
    {2, 405, S02, Ten{6, -1, 7, 4, 8, -1, -1, -1, -1, -1}},
    {3, 406, S03, Ten{9, 10, 11, 7, 12, -1, -1, -1, -1, -1}},
    {4, 407, S04, Ten{13, -1, 14, 11, 15, -1, -1, -1, -1, -1}},
    {5, 408, S05, Ten{16, -1, 17, 14, 18, -1, -1, -1, -1, -1}},
    {6, 409, S06, Ten{19, -1, 20, -1, 21, -1, -1, -1, -1, -1}},
    {7, 410, S07, Ten{22, -1, 23, 20, 24, -1, -1, -1, -1, -1}},
    {8, 411, S08, Ten{25, -1, 26, 23, 27, -1, -1, -1, -1, -1}},
    {9, 412, S09, Ten{28, -1, 29, 26, 30, -1, -1, -1, -1, -1}},
    {10, 413, S10, Ten{31, -1, 32, 29, 33, -1, -1, -1, -1, -1}},
    {11, 414, S11, Ten{34, -1, 35, -1, 36, -1, -1, -1, -1, -1}},
    {12, 415, S12, Ten{37, 38, 39, 35, 40, -1, -1, -1, -1, -1}},
    {13, 416, S13, Ten{41, -1, 42, 39, 43, -1, -1, -1, -1, -1}},
    {14, 417, S14, Ten{44, -1, 45, 42, 46, -1, -1, -1, -1, -1}},
    {15, 418, S15, Ten{47, -1, 48, 45, 49, -1, -1, -1, -1, -1}},
    {16, 419, S16, Ten{50, -1, 51, -1, 52, -1, -1, -1, -1, -1}},
    {17, 420, S17, Ten{53, -1, 54, 51, 55, -1, -1, -1, -1, -1}},
    {18, 421, S18, Ten{56, -1, 57, 54, 58, -1, -1, -1, -1, -1}},
    {19, 422, S19, Ten{59, -1, 60, 57, 61, -1, -1, -1, -1, -1}},
    {20, 423, S20, Ten{62, -1, 63, 60, 64, -1, -1, -1, -1, -1}},
    {21, 424, S21, Ten{65, 66, 67, -1, 68, -1, -1, -1, -1, -1}},
    {22, 425, S22, Ten{69, -1, 70, 67, 71, -1, -1, -1, -1, -1}},
    {23, 426, S23, Ten{72, -1, 73, 70, 74, -1, -1, -1, -1, -1}},
    {24, 427, S24, Ten{75, -1, 76, 73, 77, -1, -1, -1, -1, -1}},
    {25, 428, S25, Ten{78, -1, 79, 76, 80, -1, -1, -1, -1, -1}},
    {26, 429, S26, Ten{81, -1, 82, -1, 83, -1, -1, -1, -1, -1}},
    {27, 430, S27, Ten{84, -1, 85, 82, 86, -1, -1, -1, -1, -1}},
    {28, 431, S28, Ten{87, -1, 88, 85, 89, -1, -1, -1, -1, -1}},
    {29, 432, S29, Ten{90, -1, 91, 88, 92, -1, -1, -1, -1, -1}},
    {30, 433, S30, Ten{93, 94, 95, 91, 96, -1, -1, -1, -1, -1}},
    {31, 434, S31, Ten{97, -1, 98, -1, 99, -1, -1, -1, -1, -1}},
    {32, 435, S32, Ten{100, -1, 101, 98, 102, -1, -1, -1, -1, -1}},
    {33, 436, S33, Ten{103, -1, 104, 101, 105, -1, -1, -1, -1, -1}},
    {34, 437, S34, Ten{106, -1, 107, -1, 108, -1, -1, -1, -1, -1}},
    {35, 438, S35, Ten{109, -1, 110, -1, 111, -1, -1, -1, -1, -1}},
    {36, 439, S36, Ten{112, -1, 113, -1, 114, -1, -1, -1, -1, -1}},
    {37, 440, S37, Ten{115, -1, 116, -1, 117, -1, -1, -1, -1, -1}},
    {38, 441, S38, Ten{118, -1, 119, -1, 120, -1, -1, -1, -1, -1}},
    {39, 442, S39, Ten{121, 122, 123, -1, 124, -1, -1, -1, -1, -1}},
    {40, 443, S40, Ten{125, -1, 126, -1, 127, -1, -1, -1, -1, -1}},
    {41, 444, S41, Ten{128, -1, 129, -1, 130, -1, -1, -1, -1, -1}},
    {42, 445, S42, Ten{131, -1, 132, -1, 133, -1, -1, -1, -1, -1}},
    {43, 446, S43, Ten{134, -1, 135, -1, 136, -1, -1, -1, -1, -1}},
    {44, 447, S44, Ten{137, -1, 138, -1, 139, -1, -1, -1, -1, -1}},
    {45, 448, S45, Ten{140, -1, 141, -1, 142, -1, -1, -1, -1, -1}},
    {46, 449, S46, Ten{143, -1, 144, -1, 145, -1, -1, -1, -1, -1}},
    {47, 450, S47, Ten{146, -1, 147, -1, 148, -1, -1, -1, -1, -1}},
    {48, 451, S48, Ten{149, 150, 151, -1, 152, -1, -1, -1, -1, -1}},
    {49, 452, S49, Ten{153, -1, 154, -1, 155, -1, -1, -1, -1, -1}},
    {50, 453, S50, Ten{156, 157, 158, 159, 160, 161, 162, 163, 164, 165}},
    {51, 454, S51, Ten{166, 167, 168, 169, 170, 171, 172, 173, 174, 175}},
    {52, 455, S52, Ten{176, -1, 177, -1, 178, -1, -1, -1, -1, -1}},
    {53, 456, S53, Ten{179, -1, 180, -1, 181, -1, -1, -1, -1, -1}},
    {54, 457, S54, Ten{182, -1, 183, -1, 184, -1, -1, -1, -1, -1}},
    {55, 458, S55, Ten{185, -1, 186, -1, 187, -1, -1, -1, -1, -1}},
    {56, 459, S56, Ten{188, -1, 189, -1, 190, -1, -1, -1, -1, -1}},
    {57, 460, S57, Ten{191, 192, 193, -1, 194, -1, -1, -1, -1, -1}},
    {58, 461, S58, Ten{195, -1, 196, -1, 197, -1, -1, -1, -1, -1}},
    {59, 462, S59, Ten{198, -1, 199, -1, 200, -1, -1, -1, -1, -1}},
    {60, 463, {}, NO_SLOTS},
    {61, 464, S61, Ten{201, -1, 202, -1, 203, -1, -1, -1, -1, -1}},
    {62, 465, S62, Ten{204, -1, 205, -1, 206, -1, -1, -1, -1, -1}},
    {63, 466, S63, Ten{207, -1, 208, -1, 209, -1, -1, -1, -1, -1}},
    {64, 467, S64, Ten{210, -1, 211, -1, 212, -1, -1, -1, -1, -1}},
    {65, 468, S65, Ten{213, -1, 214, -1, 215, -1, -1, -1, -1, -1}},
    {66, 469, S66, Ten{216, -1, 217, -1, 218, -1, -1, -1, -1, -1}},
    {67, 470, S67, Ten{219, -1, 220, -1, 221, -1, -1, -1, -1, -1}},
    {68, 471, S68, Ten{222, -1, 223, -1, 224, -1, -1, -1, -1, -1}},
    {69, 472, S69, Ten{225, -1, 226, -1, 227, -1, -1, -1, -1, -1}},
    {70, 473, S70, Ten{228, -1, 229, -1, 230, -1, -1, -1, -1, -1}},
    {71, 474, S71, Ten{231, -1, 232, -1, 233, -1, -1, -1, -1, -1}},
    {72, 475, S72, Ten{234, -1, 235, -1, 236, -1, -1, -1, -1, -1}},
};

}  // namespace

// The only way out of this file for the tables, which are otherwise hidden in the unnamed
// namespace. A new table has to be added to `Content` and named below before other code can reach
// it.
const Content& content() {
    // Built once, on the first call, and shared by later ones; the language makes that first
    // initialization thread-safe. The initializers have to keep the order in which `Content`
    // declares its fields.
    static const Content rows{
        .classes = CLASSES,
        .first_alternates = FIRST_ALTERNATES,
        .second_alternates = SECOND_ALTERNATES,
        .npc_files = NPC_FILES,
        .sounds = SOUNDS,
        .npc_clip_160 = "Data\\Sound\\nNpcAmbience1.wav",
        .npc_clip_161 = "Data\\Sound\\nNpcAmbience2.wav",
    };
    // A reference to the static object, valid until the program ends. The tables behind it are
    // constants with static storage too, so callers may hold on to a row.
    return rows;
}

}  // namespace vorn_3d::monster::table
