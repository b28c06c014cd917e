// The only user of CLI11: the command's definition, the value readers it calls and the turning
// of its exceptions into `ParseError` values.
#include "options/cli.hpp"

#include "base/value_read.hpp"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>

namespace vorn_3d::cli {

namespace vr = value_read;

namespace {

// Given to CLI11 as the program's name and repeated in the usage line of `usage_error`, so help
// and errors agree.
constexpr std::string_view kName = "vorn-3d";
constexpr std::string_view kAbout = "VORN Online 4.31k client";

// CLI11 hides options of the group "" but then also leaves their names out of its error
// messages; the development options go into a group of their own that the help text skips.
constexpr const char* kHiddenGroup = "development";

// Changes a single step of CLI11's help text, the printing of one option group, and leaves the
// layout of the rest to the base class.
class Help : public CLI::Formatter {
public:
    std::string make_group(std::string group, bool is_positional,
                           std::vector<const CLI::Option*> opts) const override {
        // An empty text drops the heading together with its options. They stay registered, so they
        // still parse and errors can still name them. `add_value` and `add_switch` must put
        // options into this same constant for the comparison to match.
        if (group == kHiddenGroup)
            return {};
        return CLI::Formatter::make_group(std::move(group), is_positional, std::move(opts));
    }
};

// Reads one raw value into its field, or answers the reason it does not read.
using Store = std::function<std::expected<void, std::string>(const std::string&)>;

// Each of these choices has its own type instead of being a bare `bool`, so a row such as
// `kHidden, kOnce, kBytes` can be read, and one in the wrong order does not compile.
enum class Shown : bool { Hidden, InHelp };
enum class Repeat : bool { Once, Each };
// Text values must be UTF-8; paths are taken as the bytes they are.
enum class Encoding : bool { Utf8, AnyBytes };

// One row of the option table, filled by position. The defaults describe a development option:
// hidden, given once, UTF-8. A row that needs a later member must spell out the ones before it,
// which is why the path options name `kOnce`.
struct Spec {
    const char* names;       // CLI11 form: "-s,--server" or "--offline"
    const char* value_name;  // shown as <VALUE_NAME>
    const char* help;
    Shown shown = Shown::Hidden;
    Repeat repeat = Repeat::Once;
    Encoding encoding = Encoding::Utf8;
};

std::string long_name(const char* names) {
    // Takes what follows the last comma, so the long form must come last in `names`: "-s,--server"
    // gives "--server", and "--offline", with no comma, is returned whole.
    std::string_view n = names;
    const auto comma = n.rfind(',');
    return std::string(comma == std::string_view::npos ? n : n.substr(comma + 1));
}

// A value on the command line may be a password typed after a misspelt option, so no message
// repeats one. The value readers quote what they were given in backticks ("`3@1`: expected
// class@x,y"); the quoted parts go, and the reason stays.
std::string without_values(std::string_view reason) {
    // Works through the text one quoted part at a time. For "`3@1`: expected class@x,y" the quotes
    // are at 0 and 4; five characters go, then the ": ", and the next round finds no quote and
    // appends "expected class@x,y".
    std::string out;
    while (!reason.empty()) {
        const auto open = reason.find('`');
        const auto close = open == std::string_view::npos ? open : reason.find('`', open + 1);
        if (close == std::string_view::npos) {
            out += reason;
            break;
        }
        out += reason.substr(0, open);
        reason.remove_prefix(close + 1);
        if (reason.starts_with(": "))
            reason.remove_prefix(2);
    }
    // Cutting out a quoted part can leave blanks at the front, or nothing at all. A reason that
    // was just the quoted value becomes "does not read", so the message does not end after its
    // colon.
    const auto first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string("does not read") : out.substr(first);
}

// What names an option in an argument nobody expected: "--name" up to a '=', "-x" of a short
// one. Anything else (a bare word, a negative number) is a value and is only counted.
std::optional<std::string> option_name(std::string_view arg) {
    // "-5" and "-.5" count as values, as does a lone "-", which is too short to name anything.
    if (arg.size() < 2 || arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.')
        return std::nullopt;
    // Two characters and no more, because a short option can have its value attached: "-xabc" is
    // reported as "-x".
    if (arg[1] != '-')
        return std::string(arg.substr(0, 2));
    if (arg.size() == 2)
        return std::nullopt;  // "--" alone ends the options: what follows are values
    // Cuts at the '=' so that the value stays out: "--sever=abc" gives "--sever". Without a '=',
    // `find` returns npos and the whole argument is taken.
    return std::string(arg.substr(0, arg.find('=')));
}

// Sorts the leftovers into names, which are shown, and values, which are counted. "--sever" and
// "abc" give "unknown option '--sever'; 1 value that belongs to no option (not shown)". An empty
// list would give an empty text, so `parse` calls this with at least one argument.
std::string unexpected_arguments(const std::vector<std::string>& extras) {
    std::vector<std::string> names;
    std::size_t values = 0;
    for (const std::string& arg : extras) {
        if (auto name = option_name(arg))
            names.push_back(fmt::format("'{}'", *name));
        else
            ++values;
    }
    std::string what;
    if (!names.empty()) {
        what = fmt::format("unknown option{} {}", names.size() > 1 ? "s" : "",
                           fmt::join(names, ", "));
    }
    if (values > 0) {
        // The separator is needed just when unknown options were named before.
        if (!what.empty())
            what += "; ";
        what += values == 1 ? std::string("1 value that belongs to no option (not shown)")
                            : fmt::format("{} values that belong to no option (not shown)", values);
    }
    return what;
}

// Registers one option from its row. CLI11 gathers the raw strings and hands them to the callback,
// which checks the encoding, lets `store` fill the field and turns a failure into a
// `ValidationError`. The returned pointer belongs to the app and serves to add further conditions,
// as `--width` does.
CLI::Option* add_value(CLI::App& app, const Spec& spec, Store store) {
    // The form used in messages, for example "--server <SERVER>".
    const std::string shown_as = fmt::format("{} <{}>", long_name(spec.names), spec.value_name);
    // Copied out because the callback runs during the parse, when the temporary `Spec` is long
    // gone; the lambda therefore holds no reference to it.
    const Encoding encoding = spec.encoding;
    auto callback = [store = std::move(store), shown_as, encoding](const CLI::results_t& values) {
        // One value for an option given once, all of them in order for a repeatable one. The first
        // that fails ends the loop by its exception; those before it are already stored, which
        // does no harm since `parse` then discards the whole `Args`.
        for (const std::string& value : values) {
            // Checked before `store` runs, so the text readers receive valid UTF-8. The message
            // leaves the bytes out.
            if (encoding == Encoding::Utf8 && !vr::is_utf8(value)) {
                throw CLI::ValidationError(
                    fmt::format("invalid UTF-8 in the value of '{}'", shown_as));
            }
            // The reader's reason passes through `without_values` first, because `error_text`
            // later prints the message of a `ValidationError` unchanged.
            if (auto stored = store(value); !stored) {
                throw CLI::ValidationError(fmt::format("invalid value for '{}': {}", shown_as,
                                                       without_values(stored.error())));
            }
        }
        // Tells CLI11 that the values were converted; false would make it raise a conversion error
        // of its own.
        return true;
    };
    CLI::Option* opt = app.add_option(spec.names, std::move(callback), spec.help);
    opt->type_name(fmt::format("<{}>", spec.value_name));
    opt->type_size(1);
    // One value for each use of the option, so a repeatable one is written `--spawn A --spawn B`
    // and does not swallow the arguments after its value.
    opt->expected(1);
    // TakeAll hands over the values of all uses together. Throw makes a second use an error
    // instead of letting one value silently win.
    opt->multi_option_policy(spec.repeat == Repeat::Each ? CLI::MultiOptionPolicy::TakeAll
                                                         : CLI::MultiOptionPolicy::Throw);
    if (spec.shown == Shown::Hidden)
        opt->group(kHiddenGroup);
    return opt;
}

// Value readers, one per value shape. Each returns a Store that fills `field`.

Store text(std::optional<std::string>& field) {
    // The Store keeps a reference to the field, as do the readers below, so the `Args` it points
    // into must outlive the app and must not move before the parse ends.
    return [&field](const std::string& v) -> std::expected<void, std::string> {
        field = v;
        return {};
    };
}

Store path(std::optional<std::filesystem::path>& field) {
    return [&field](const std::string& v) -> std::expected<void, std::string> {
        field = std::filesystem::path(v);
        return {};
    };
}

template <class Field>
Store f32(Field& field) {
    // The field's type is left open, so the reader serves any field a float can be assigned to.
    return [&field](const std::string& v) -> std::expected<void, std::string> {
        auto value = vr::read_f32(v);
        if (!value)
            return std::unexpected(std::move(value.error()));
        field = *value;
        return {};
    };
}

template <class T>
Store integer(std::optional<T>& field, std::int64_t min, std::int64_t max) {
    return [&field, min, max](const std::string& v) -> std::expected<void, std::string> {
        // Reads 64 bits wide first and narrows after the range check, so a number too large for
        // `T` is refused instead of wrapped.
        auto value = vr::read_i64(v);
        if (!value)
            return std::unexpected(std::move(value.error()));
        // Both ends are allowed: with 0 and 10, as `--volume` has, 10 is stored and 11 fails with
        // "not in 0..=10". The limits must fit `T`, or the cast below would change the number.
        if (*value < min || *value > max) {
            return std::unexpected(fmt::format("not in {}..={}", min, max));
        }
        field = static_cast<T>(*value);
        return {};
    };
}

// The program's own readers: the message they fail with is the reason.
template <class T, class Parse>
Store one(std::optional<T>& field, Parse parse) {
    // `parse` is copied into the Store and must return an expected whose error is a string. The
    // field is untouched on failure.
    return [&field, parse](const std::string& v) -> std::expected<void, std::string> {
        auto value = parse(v);
        if (!value)
            return std::unexpected(std::move(value.error()));
        field = std::move(*value);
        return {};
    };
}

template <class T, class Parse>
Store each(std::vector<T>& field, Parse parse) {
    // Differs from `one` in that it appends, so repeated options build up their list in the order
    // given. It belongs with `Repeat::Each`; with `Once` a second use would be refused before it
    // got here.
    return [&field, parse](const std::string& v) -> std::expected<void, std::string> {
        auto value = parse(v);
        if (!value)
            return std::unexpected(std::move(value.error()));
        field.push_back(std::move(*value));
        return {};
    };
}

void add_switch(CLI::App& app, const char* name, bool& field, const char* help) {
    // A flag takes no value: its presence sets `field` to true, and without it the field keeps its
    // default. These switches go straight to the hidden group.
    app.add_flag(name, field, help)->group(kHiddenGroup);
}

// The command, bound to `a`. Built afresh for every parse.
std::unique_ptr<CLI::App> command(Args& a) {
    // Held by pointer so that the app has a fixed address and `parse` can still ask it for the
    // help text after an exception.
    auto app = std::make_unique<CLI::App>(std::string(kAbout), std::string(kName));
    app->formatter(std::make_shared<Help>());
    // A help request wins over whatever follows it on the command line, and over values that
    // would not read: it ends the parse where it stands.
    app->set_help_flag();
    // Arguments that fit no option are gathered and reported by `parse`, which names only the
    // options among them (CLI11's own message lists the values too).
    app->allow_extras();
    // Takes the place of the built-in help flag removed above, whose names would otherwise clash.
    // Throwing from the callback leaves the parse at once, and `trigger_on_parse` makes it run
    // when the flag is met instead of after all arguments are read.
    app->add_flag_callback(
           "-h,--help", [] { throw CLI::CallForHelp(); }, "Print this help message and exit")
        ->trigger_on_parse();
    CLI::App& c = *app;
    using scenario::parse_map_point, scenario::parse_placement, scenario::parse_timed_step,
        scenario::parse_timed_code, scenario::parse_window_point, scenario::parse_timed_castle_step;
    // Short names for the rows below, in the order of the members they fill.
    constexpr auto kShown = Shown::InHelp;
    constexpr auto kHidden = Shown::Hidden;
    constexpr auto kOnce = Repeat::Once;
    constexpr auto kEach = Repeat::Each;
    constexpr auto kBytes = Encoding::AnyBytes;

    // A player's option, marked `kShown`. Whatever is shown in the help should also be copied by
    // `Args::for_players`, which lists these same fields by hand.
    add_value(c,
              {"-s,--server", "SERVER",
               "The game server's address, `host:port`. Unset: the server list opens first, and "
               "its first server, 凯尔沃, is 127.0.0.1:55901 (this computer); with `--username` "
               "and `--password` the login goes to 127.0.0.1:55901 at once",
               kShown},
              text(a.server));
    add_value(c,
              {"-u,--username", "USERNAME",
               "Account, filled into the login window. With `--password` too, the login is sent "
               "at once",
               kShown},
              text(a.username));
    add_value(c,
              {"-p,--password", "PASSWORD",
               "Password, filled into the login window. With `--username` too, the login is sent "
               "at once",
               kShown},
              text(a.password));
    add_value(c,
              {"-c,--character", "CHARACTER",
               "With `--username` and `--password`: enter this character without asking", kShown},
              text(a.character));
    add_value(c,
              {"--create", "CREATE",
               "Make this character (a 剑士) when the account has none by that name. For "
               "development"},
              text(a.create));
    // A path need not be valid UTF-8, so the encoding check is switched off with `kBytes`; the two
    // values before it are defaults written out to reach that position.
    add_value(c,
              {"--data-dir", "DATA_DIR",
               "The client's files: a folder, or a packed `kelvor.data` as a `.app` ships "
               "(default: `data/` in the working directory, then beside the executable). For "
               "development",
               kHidden, kOnce, kBytes},
              path(a.data_dir));
    add_value(c,
              {"--font", "FONT",
               "A font file for the text, instead of the Chinese font found on the system. In a "
               "collection (`.ttc`), `FILE#N` takes face `N` for the text and `FILE#N,B` face `B` "
               "for the bold font",
               kShown, kOnce, kBytes},
              path(a.font));
    add_value(c,
              {"--scale", "SCALE",
               "With `--screenshot`: physical pixels per point, 2 for a Retina screen. The window "
               "uses the display's own"},
              f32(a.scale));
    add_value(c,
              {"--offline", "OFFLINE",
               "No server: show a map around a tile, `map,x,y` (e.g. `0,135,125`). For "
               "development"},
              one(a.offline, parse_map_point));
    // Repeatable, which takes two matching parts: `kEach` in the row, so CLI11 accepts several
    // uses, and the `each` reader, so the field collects them.
    add_value(c,
              {"--spawn", "SPAWN",
               "With `--offline`: put a monster of this class on this tile, `class@x,y` (e.g. "
               "`--spawn 3@135,125`); again for more. For development",
               kHidden, kEach},
              each(a.spawn, parse_placement));
    add_value(c,
              {"--kill-at", "KILL_AT",
               "With `--offline`: every monster put there by `--spawn` dies at this many seconds. "
               "For development"},
              f32(a.kill_at));
    // `--weather 3` fails with "invalid value for '--weather <WEATHER>': not in 0..=2".
    add_value(c,
              {"--weather", "WEATHER",
               "With `--offline` on 青穹关 (map 34): start with this weather, 0 clear, 1 rain, 2 "
               "fog (the client starts with 2). For development"},
              integer(a.weather, 0, 2));
    add_value(c,
              {"--level-up-at", "LEVEL_UP_AT",
               "With `--offline`: the hero and every player put there by `--dress` level up at "
               "this many seconds. For development"},
              f32(a.level_up_at));
    add_value(c,
              {"--swing-at", "SWING_AT",
               "With `--offline`: every player put there by `--dress` swings at this many "
               "seconds, with the attack its hands give. For development"},
              f32(a.swing_at));
    add_value(c,
              {"--stroll", "STROLL",
               "With `--offline`: every player put there by `--dress` walks this many tiles from "
               "where it stands, in a straight line, at this time, `dx,dy@seconds` (e.g. "
               "`--stroll 6,0@1`); again for more. For development",
               kHidden, kEach},
              each(a.stroll, parse_timed_step));
    // Shares its reader with `--act`, `--monster-cast` and `--raven`: all four are a code and a
    // time, so a change to `parse_timed_code` reaches every one of them.
    add_value(c,
              {"--cast", "CAST",
               "With `--offline`: every player put there by `--dress` casts a skill at this time, "
               "`skill@seconds` (e.g. `--cast 0x04@1`), at the nearest monster put there by "
               "`--spawn`, else at the tile three ahead; again for more. For development",
               kHidden, kEach},
              each(a.cast, parse_timed_code));
    add_value(c,
              {"--act", "ACT",
               "With `--offline`: every player put there by `--dress` takes this action from the "
               "server (`C1 18`) at this time, facing the way it does, `action@seconds` (e.g. "
               "`--act 128@1` sits, 129 leans, 130 heals, 122 stands); again for more. For "
               "development",
               kHidden, kEach},
              each(a.act, parse_timed_code));
    add_value(c,
              {"--monster-cast", "MONSTER_CAST",
               "With `--offline`: every monster put there by `--spawn` casts a skill at the "
               "nearest player put there by `--dress`, as the server shows it (`C3 19`), "
               "`skill@seconds` (e.g. `--monster-cast 0x03@1`); again for more. For development",
               kHidden, kEach},
              each(a.monster_cast, parse_timed_code));
    add_value(c,
              {"--raven", "RAVEN",
               "With `--offline`: the raven of every player put there by `--dress` holding one "
               "(13-5) attacks the nearest monster put there by `--spawn`, as the server shows it "
               "(`C1 A8`), `skill@seconds`: 0 a swoop, 1 a cast (e.g. `--raven 0@1`); again for "
               "more. For development",
               kHidden, kEach},
              each(a.raven, parse_timed_code));
    add_value(c,
              {"--castle", "CASTLE",
               "With `--offline` on a castle (maps 11..=17): a step of a Vesper Spire run as if "
               "the server sent it, `step@seconds`; the steps are `start`, `swing` (status 3), "
               "`bridge` (status 3 and the bridge's `C1 46`), `gate` (the gate down, 灰烛祭司 to "
               "kill), `carry` (the first `--dress`ed player carries the weapon), `countdown` "
               "(the fight ends in 30 s), `won`, `lost` (the result box), `end`; on 暮影庭 (map 9 "
               "or 32), `square-countdown` and `square-result` (the score window); again for "
               "more. For development",
               kHidden, kEach},
              each(a.castle, parse_timed_castle_step));
    // The reader is a static function of the type it makes, which fits `each` just as the free
    // functions of `scenario` do.
    add_value(c,
              {"--dress", "DRESS",
               "With `--offline`: a dressed player, `class@x,y,dir=items` (base class 0..=4, "
               "direction 0..=7, items `category-number[+level]`), e.g. `--dress "
               "1@135,123,3=0-0,6-0,8-1`; again for more. For development",
               kHidden, kEach},
              each(a.dress, app::Dressed::from_str));
    add_value(c,
              {"--drop", "DROP",
               "With `--offline`: drop an item, `category-number[+level]@x,y`, or gold, "
               "`gold=amount@x,y`, as the game starts (e.g. `--drop 0-5+7@136,124`); again for "
               "more. For development",
               kHidden, kEach},
              each(a.drop, app::Dropped::from_str));
    add_switch(c, "--demo-interface", a.demo_interface,
               "With `--offline`: show the interface with sample numbers (half life), chat lines "
               "of every kind and notices. For development");
    add_switch(c, "--demo-trade", a.demo_trade,
               "With `--offline`: a trade open with a made-up partner, as if the server had "
               "opened one. For development");
    add_switch(c, "--demo-party", a.demo_party,
               "With `--offline`: a made-up party we lead, its list at the screen's edge and its "
               "window (`P`). For development");
    add_switch(c, "--demo-guild", a.demo_guild,
               "With `--offline`: a made-up guild we lead, the first player put there in it and "
               "the second in another, their lines and marks, and its window (`G`). For "
               "development");
    add_value(c,
              {"--volume", "VOLUME",
               "The sound effects' loudness in tenths, 0 (silent) to 10 (full). Unset: the volume "
               "saved in `settings.toml`, else 5",
               kShown},
              integer(a.volume, 0, 10));
    // The pointer is kept because `--width` and `--height` are tied to this option below.
    CLI::Option* screenshot =
        add_value(c,
                  {"--screenshot", "SCREENSHOT",
                   "Run without a window and write what the screen shows to this PNG after "
                   "`--after` seconds, then exit. For development",
                   kHidden, kOnce, kBytes},
                  path(a.screenshot));
    // The help text is empty, and being hidden the option does not appear in the help anyway;
    // `--screenshot` explains it.
    add_value(c, {"--after", "AFTER", ""}, f32(a.after));
    // `needs` makes CLI11 refuse a width without `--screenshot`. Its `RequiresError` names options
    // alone, so `error_text` passes it on. The upper limit is that of 32 unsigned bits, which a
    // 64-bit number holds without loss.
    add_value(c,
              {"--width", "WIDTH",
               "With `--screenshot`: the screen in points, as the game's own sizes (800×600, "
               "1024×768, 1280×1024, 1600×1200); never below 800×600. Unset: `[window] size` of "
               "`settings.toml`. The game's window takes its size from there, set in the options "
               "window"},
              integer(a.width, 0, std::numeric_limits<std::uint32_t>::max()))
        ->needs(screenshot);
    add_value(c, {"--height", "HEIGHT", ""},
              integer(a.height, 0, std::numeric_limits<std::uint32_t>::max()))
        ->needs(screenshot);
    add_value(c,
              {"--every", "EVERY",
               "With `--screenshot`: also save a picture every this many seconds, numbered beside "
               "it (`x.png` → `x-001.png`, ...)"},
              f32(a.every));
    add_value(c,
              {"--click", "CLICK",
               "With `--screenshot`: click at these window points at these times, `x,y@seconds`, "
               "e.g. `--click 512,300@4`; `x,y@seconds+held` keeps the button down that long, "
               "e.g. `--click 512,300@4+3`",
               kHidden, kEach},
              each(a.click, headless::Click::from_str));
    add_value(c,
              {"--rclick", "RCLICK",
               "With `--screenshot`: the same with the right button (casts the skill in hand), "
               "e.g. `--rclick 512,300@4`",
               kHidden, kEach},
              each(a.rclick, headless::Click::from_str));
    add_value(c,
              {"--type", "TYPED",
               "With `--screenshot`: type a line into the chat at this time, `text@seconds` "
               "(Enter, the text, Enter), e.g. `--type 大家好@6`",
               kHidden, kEach},
              each(a.typed, headless::Typed::from_str));
    add_value(c,
              {"--whisper", "WHISPER",
               "With `--screenshot`: whisper a line at this time, `name>text@seconds` (Enter, "
               "Tab, the name, Tab, the text, Enter)",
               kHidden, kEach},
              each(a.whisper, headless::Whispered::from_str));
    add_value(c,
              {"--press", "PRESS",
               "With `--screenshot`: press a letter key at this time, `letter@seconds`, e.g. "
               "`--press v@1` (the inventory), a number key, e.g. `--press 2@1` (a skill), or the "
               "space bar, `space@seconds`. `shift+` holds Shift with the key: `--press "
               "shift+f3@1` starts a video, `--press shift+f3@4` stops it",
               kHidden, kEach},
              each(a.press, headless::Press::from_str));
    // One position for the whole run, hence `one` and no time, where the clicks above are lists
    // with a time each.
    add_value(c,
              {"--mouse", "MOUSE",
               "With `--screenshot`: the mouse rests at this window point, `x,y` (e.g. `--mouse "
               "512,300`), to see what pointing does"},
              one(a.mouse, parse_window_point));
    add_switch(c, "--alt", a.alt,
               "With `--screenshot`: hold Alt the whole time (items' names, the mouse looking for "
               "items and NPCs first)");
    return app;
}

// CLI11's messages of these kinds name options and counts only; the others (conversions,
// extras) can carry the values given, so they are told by kind.
std::string error_text(const CLI::Error& e) {
    // The casts pick the kinds by their dynamic type, as the caller knows just the base class. A
    // kind may join this list if its text holds no given value; the texts of `ValidationError`
    // qualify because `add_value` builds them that way.
    if (dynamic_cast<const CLI::ValidationError*>(&e) ||
        dynamic_cast<const CLI::ArgumentMismatch*>(&e) ||
        dynamic_cast<const CLI::RequiresError*>(&e) ||
        dynamic_cast<const CLI::ExcludesError*>(&e) || dynamic_cast<const CLI::RequiredError*>(&e))
        return e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e))
        return "unexpected arguments";
    // Names the kind of error, such as "ConversionError", and keeps CLI11's own text back.
    return fmt::format("the command line does not read ({})", e.get_name());
}

// Wraps one reason in the frame shared by all errors. The text ends in a line break, so
// `ParseError::exit` can write it as it is.
std::string usage_error(std::string_view what) {
    return fmt::format(
        "error: {}\n\nUsage: {} [OPTIONS]\n\nRun with --help for more information.\n", what, kName);
}

}  // namespace

// Copies the six player options over `defaults` and hands that back, so every other field, the
// development ones among them, has its value from `defaults` whatever the command line said. A new
// player option has to be added here or it is lost.
Args Args::for_players(Args defaults) const {
    defaults.server = server;
    defaults.username = username;
    defaults.password = password;
    defaults.character = character;
    defaults.font = font;
    defaults.volume = volume;
    return defaults;
}

void ParseError::exit() const {
    // Help was asked for and is normal output, so it can be piped; errors go to stderr and stay
    // out of a pipe.
    std::FILE* out = kind == Kind::Help ? stdout : stderr;
    std::fwrite(message.data(), 1, message.size(), out);
    std::fflush(out);
    // Ends the process without running the destructors of local objects further up the call stack,
    // so this belongs at the start of the program, before anything needs tidying up.
    std::exit(status());
}

std::expected<Args, ParseError> parse(std::span<const std::string> args) {
    // Declared before `app`, so it is destroyed after it: the app's callbacks hold references into
    // this object.
    Args parsed;
    // Outside the `try` so that the handler below can still reach it for the help text.
    std::unique_ptr<CLI::App> app;
    try {
        app = command(parsed);
        // CLI11 takes its arguments last first.
        std::vector<std::string> rest;
        // Drops the first argument, the program's name, while reversing: "vorn-3d --scale 2"
        // becomes "2", "--scale". The check for an empty span is needed because `rend() - 1` would
        // point outside one.
        if (!args.empty())
            rest.assign(args.rbegin(), args.rend() - 1);
        app->parse(rest);
        // Leftovers do not throw, since the app allows them, so they must be asked for after the
        // parse. The fields are filled by then, but the error is returned in place of `parsed`.
        if (const auto extras = app->remaining(); !extras.empty()) {
            return std::unexpected(
                ParseError{ParseError::Kind::Error, usage_error(unexpected_arguments(extras))});
        }
    } catch (const CLI::ParseError& e) {
        // A help request also arrives as an exception, with exit code 0, which tells it from real
        // errors. `app` is null if building the command itself threw, hence the empty text.
        if (e.get_exit_code() == 0) {
            return std::unexpected(ParseError{ParseError::Kind::Help, app ? app->help() : ""});
        }
        return std::unexpected(ParseError{ParseError::Kind::Error, usage_error(error_text(e))});
    } catch (const CLI::Error& e) {
        return std::unexpected(ParseError{ParseError::Kind::Error, usage_error(error_text(e))});
    }
    // Options that were not given leave their fields at the defaults of `Args`.
    return parsed;
}

std::expected<Args, ParseError> parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // A count of 0 or less reserves nothing and skips the loop; the empty list then parses like a
    // command line without options.
    args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parse(args);
}

}  // namespace vorn_3d::cli
