#include "platform/data/loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using pm::data::GameData;
using pm::data::LoadError;

constexpr const char* host_variable = "PELLOMAR_DOCUMENTS_HOST";

const char* const valid_game_yaml = R"yaml(settings:
  room_speed: 30
  documents_host: docs.example.org
styles:
  body:
    font: DejaVu Sans
    size: 20
    colour: "#102030"
  body_hi:
    font: DejaVu Sans Bold
    size: 22
    colour: "#ff000080"
    align: left
    valign: top
    line_spacing: 1.5
sprites:
  s_plate:
    size: [200, 100]
    origin: [100, 50]
    mask: [10, 20, 190, 80]
    language_image:
      arts: [plate_en.svg, plate_fr.svg]
      text: msg.title
      style: body
  s_caption:
    size: [300, 60]
    language_image:
      art: caption.svg
      text: msg.start
      style: body_hi
      box: [0, 10, 300, 40]
  s_button:
    size: [120, 40]
    language_button:
      art: button.svg
      art_highlighted: button_hi.svg
      text: msg.start
      style: body
      style_highlighted: body_hi
      box: [10, 5, 100, 30]
  s_close:
    size: [32, 32]
    two_frame:
      art: close.svg
      art_highlighted: close_hi.svg
  s_backdrop:
    size: [1024, 768]
    frames:
      - art: backdrop.svg
      - texts:
          - {text: msg.title, lang: 1, style: body, box: [0, 0, 512, 100]}
objects:
  - name: Init
  - name: o_button
    sprite: s_button
    variables: {zoom_spd: 0.1, label: "0.5", caption: hello}
  - name: o_start
    sprite: s_button
    parent: o_button
  - name: o_close
    sprite: s_close
object_files: [objects/more.yaml]
rooms: [r_title, r_menu]
)yaml";

// A second file of objects and sprites: its sprites follow those of game.yaml, its objects too, and an
// object may use a sprite or a parent of the other file.
const char* const valid_object_file = R"yaml(sprites:
  s_pages:
    size: [400, 300]
    language_pages:
      art: backdrop.svg
      style: body
      box: [10, 10, 380, 200]
      pages:
        - text: msg.title
        - {arts: [plate_en.svg, plate_fr.svg], text: msg.start, style: body_hi, box: [0, 0, 100, 50]}
        - art: close.svg
          texts:
            - {text: msg.start}
            - {text: msg.title, style: body_hi, box: [0, 250, 400, 50]}
objects:
  - name: o_pages
    sprite: s_pages
    parent: o_button
  - name: o_plate
    sprite: s_plate
)yaml";

const char* const valid_title_room = R"yaml(speed: 60
layers:
  - name: Instances
    depth: 100
    instances:
      - {id: 100000, object: Init, x: 0, y: 0}
      - {id: 100001, object: o_start, x: 112, y: 90, scale: [2, 0.5], frame: 1, visible: false}
  - name: Background
    depth: 200
    visible: false
    background: {sprite: s_backdrop, frame: 1}
  - name: Front
    depth: -10
    instances:
      - {id: 100003, object: o_close, x: 5.5, y: 6}
)yaml";

const char* const valid_menu_room = R"yaml(size: [2048, 768]
view: none
layers:
  - name: Instances
    depth: 0
    instances:
      - {id: 100002, object: o_close, x: 10, y: 20}
)yaml";

const char* const valid_english = R"yaml(msg.title: <i>Taenia solium</i>
msg.start: Start
)yaml";

const char* const valid_french = R"yaml(msg.title: <i>Taenia solium</i>
msg.start: "Commencer &amp; jouer"
)yaml";

const char* const picture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";

const std::vector<std::pair<std::string, std::string>> valid_game_files{
    {"game.yaml", valid_game_yaml},
    {"objects/more.yaml", valid_object_file},
    {"rooms/r_title.yaml", valid_title_room},
    {"rooms/r_menu.yaml", valid_menu_room},
    {"lang/en.yaml", valid_english},
    {"lang/fr.yaml", valid_french},
    {"art/plate_en.svg", picture},
    {"art/plate_fr.svg", picture},
    {"art/caption.svg", picture},
    {"art/button.svg", picture},
    {"art/button_hi.svg", picture},
    {"art/close.svg", picture},
    {"art/close_hi.svg", picture},
    {"art/backdrop.svg", picture},
};

// A temporary data folder holding the small valid game above, removed afterwards.
class GameFolder {
public:
    GameFolder() {
        for (const auto& [file, text] : valid_game_files) write(file, text);
    }

    const fs::path& path() const { return folder_.path(); }

    void write(const std::string& file, std::string_view text) const {
        fs::create_directories((path() / file).parent_path());
        std::ofstream(path() / file, std::ios::binary) << text;
    }

    std::string read(const std::string& file) const {
        std::ifstream stream(path() / file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    // Replaces the first occurrence of `from`, which must be there.
    void replace(const std::string& file, std::string_view from, std::string_view to) const {
        std::string text = read(file);
        const std::size_t at = text.find(from);
        if (at == std::string::npos) throw std::runtime_error(file + " does not hold: " + std::string(from));
        write(file, text.replace(at, from.size(), to));
    }

    void remove(const std::string& file) const { fs::remove(path() / file); }

    // The 1-based line where `part` first starts in the file, or -1 when it is not there.
    int line_of(const std::string& file, std::string_view part) const {
        const std::string text = read(file);
        const std::size_t at = text.find(part);
        if (at == std::string::npos) return -1;
        return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    }

private:
    pellomar_test::TempFolder folder_{"pellomar-loader"};
};

// Sets or unsets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnvironment() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void set(const char* value) const {
        if (value != nullptr) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

    std::string name_;
    std::optional<std::string> old_;
};

// One change to the valid game: text replaced in a file, a whole file rewritten, or a file removed.
struct Patch {
    enum class Kind { Replace, Rewrite, Remove };
    Kind kind;
    std::string file;
    std::string from;
    std::string to;

    void apply(const GameFolder& game) const {
        switch (kind) {
            case Kind::Replace:
                game.replace(file, from, to);
                break;
            case Kind::Rewrite:
                game.write(file, to);
                break;
            case Kind::Remove:
                game.remove(file);
                break;
        }
    }
};

Patch replace(std::string file, std::string from, std::string to) {
    return {Patch::Kind::Replace, std::move(file), std::move(from), std::move(to)};
}
Patch rewrite(std::string file, std::string text) {
    return {Patch::Kind::Rewrite, std::move(file), "", std::move(text)};
}
Patch remove(std::string file) { return {Patch::Kind::Remove, std::move(file), "", ""}; }

std::optional<LoadError> load_fault(const fs::path& folder) {
    try {
        pm::data::load_game(folder);
    } catch (const LoadError& error) {
        return error;
    }
    return std::nullopt;
}

// Every test starts from the valid game, with the host override unset.
class LoaderTest : public ::testing::Test {
protected:
    ScopedEnvironment no_host_override_{host_variable, nullptr};
    GameFolder game_;
};

// ---- generated texts of the bounds' cases

// `count` lines "- ITEM".
std::string list_of(std::size_t count, std::string_view item = "x") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "- " + std::string(item) + "\n";
    return text;
}

// A valid SVG picture padded to `bytes` by a comment, or holding `elements` empty groups.
std::string padded_picture(std::size_t bytes) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><!--" + std::string(bytes, 'x') +
           "--></svg>";
}
std::string crowded_picture(std::size_t elements) {
    std::string groups;
    for (std::size_t i = 0; i < elements; ++i) groups += "<g/>";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">" + groups + "</svg>";
}

// A map whose second key repeats, through aliases, a list of 1000 items 101 times.
std::string aliased_lists() {
    std::string list = "[x";
    for (int i = 1; i < 1000; ++i) list += ", x";
    std::string aliases = "[*a";
    for (int i = 1; i < 101; ++i) aliases += ", *a";
    return "a: &a " + list + "]\nb: " + aliases + "]\n";
}

// ---- faults

struct FaultCase {
    const char* name;
    Patch patch;
    const char* file;      // where the fault is reported
    const char* at;        // text whose first line in that file is the reported line; "" for line 0
    std::string fragment;  // part of the message
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

const std::vector<FaultCase> fault_cases{
    // Files that cannot be read as YAML.
    {"UnclosedFlowList", replace("game.yaml", "origin: [100, 50]", "origin: [100, 50"), "game.yaml",
     "mask:", "end of sequence flow not found"},
    {"ExtraBracket", replace("rooms/r_menu.yaml", "size: [2048, 768]", "size: [2048, 768]]"), "rooms/r_menu.yaml",
     "size:", "illegal flow end"},
    {"MisindentedKey", replace("lang/fr.yaml", "msg.start:", " msg.start:"), "lang/fr.yaml", " msg.start",
     "illegal map value"},
    {"TwoDocuments", replace("rooms/r_title.yaml", "speed: 60", "speed: 60\n---\nspeed: 30"), "rooms/r_title.yaml",
     "---", "unexpected content after the end of the YAML document"},
    {"StrayCommaBeforeTheDocument", replace("game.yaml", "settings:", ",settings:"), "game.yaml",
     ",settings:", "unexpected content after the end of the YAML document"},
    {"StrayCommaAfterTheDocument", rewrite("rooms/r_menu.yaml", "- a\n,\n"), "rooms/r_menu.yaml", ",",
     "unexpected content after the end of the YAML document"},
    {"RootIsAList", rewrite("game.yaml", "- just\n- a list\n"), "game.yaml", "- just", "the file must be a map"},
    {"EmptyGameFile", rewrite("game.yaml", ""), "game.yaml", "", "the file must be a map"},
    {"CatalogIsAList", rewrite("lang/en.yaml", "[1, 2]\n"), "lang/en.yaml", "[1, 2]", "catalog must be a map"},
    {"SelfReferringAlias", rewrite("rooms/r_menu.yaml", "&a [*a]\n"), "rooms/r_menu.yaml", "&a", "must be a map"},

    // Missing files.
    {"MissingGameFile", remove("game.yaml"), "game.yaml", "", "file not found"},
    {"MissingRoomFile", remove("rooms/r_menu.yaml"), "game.yaml", "rooms: [",
     "room file 'rooms/r_menu.yaml' not found"},
    {"MissingEnglishCatalog", remove("lang/en.yaml"), "lang/en.yaml", "", "file not found"},
    {"MissingFrenchCatalog", remove("lang/fr.yaml"), "lang/fr.yaml", "", "file not found"},
    {"MissingArt", remove("art/close_hi.svg"), "game.yaml", "art_highlighted: close_hi.svg",
     "sprite 's_close' two_frame: art file 'art/close_hi.svg' not found"},
    {"MissingArtOfALanguage", remove("art/plate_fr.svg"), "game.yaml",
     "arts:", "art file 'art/plate_fr.svg' not found"},

    // Unknown, missing and repeated keys.
    {"UnknownTopLevelKey", replace("game.yaml", "rooms: [", "room_order: []\nrooms: ["), "game.yaml", "room_order",
     "unknown key 'room_order'"},
    {"UnknownSpriteKey", replace("game.yaml", "origin:", "orign:"), "game.yaml", "orign",
     "sprite 's_plate': unknown key 'orign'"},
    {"UnknownStyleKey", replace("game.yaml", "line_spacing", "linespacing"), "game.yaml", "linespacing",
     "style 'body_hi': unknown key 'linespacing'"},
    {"UnknownInstanceKey", replace("rooms/r_title.yaml", "scale:", "scael:"), "rooms/r_title.yaml", "scael",
     "instance '100001': unknown key 'scael'"},
    {"UnknownFrameTextKey", replace("game.yaml", "lang: 1", "language: 1"), "game.yaml", "language: 1",
     "sprite 's_backdrop' frame 1 text 0: unknown key 'language'"},
    {"RepeatedKey", replace("game.yaml", "  room_speed: 30\n", "  room_speed: 30\n  room_speed: 40\n"), "game.yaml",
     "room_speed: 40", "settings: duplicate key 'room_speed' (first at line 2)"},
    {"MissingSettings", replace("game.yaml", "settings:\n  room_speed: 30\n  documents_host: docs.example.org\n", ""),
     "game.yaml", "styles:", "missing 'settings'"},
    {"MissingLayerDepth", replace("rooms/r_menu.yaml", "    depth: 0\n", ""), "rooms/r_menu.yaml", "- name: Instances",
     "layer 'Instances': missing 'depth'"},
    {"MissingSpriteSize", replace("game.yaml", "    size: [32, 32]\n", ""), "game.yaml",
     "    two_frame:", "sprite 's_close': missing 'size'"},
    {"MissingHighlightedArt", replace("game.yaml", "      art_highlighted: close_hi.svg\n", ""), "game.yaml",
     "      art: close.svg", "missing 'art_highlighted'"},

    // Wrong types.
    {"SizeNotAPair", replace("game.yaml", "size: [200, 100]", "size: [200]"), "game.yaml", "size: [200]",
     "'size' must be a list of 2 whole numbers"},
    {"FractionalSize", replace("game.yaml", "size: [200, 100]", "size: [200.5, 100]"), "game.yaml", "size: [200.5",
     "'size' must be a list of 2 whole numbers"},
    {"DepthNotANumber", replace("rooms/r_menu.yaml", "depth: 0", "depth: deep"), "rooms/r_menu.yaml", "depth: deep",
     "'depth' must be a whole number"},
    {"RoomSpeedNotANumber", replace("game.yaml", "room_speed: 30", "room_speed: fast"), "game.yaml", "room_speed",
     "'room_speed' must be a number"},
    {"InfiniteCoordinate", replace("rooms/r_menu.yaml", "x: 10", "x: .inf"), "rooms/r_menu.yaml", "x: .inf",
     "'x' must be a number"},
    {"VisibleNotABoolean", replace("rooms/r_title.yaml", "visible: false\n", "visible: maybe\n"), "rooms/r_title.yaml",
     "visible: maybe", "'visible' must be true or false"},
    {"EmptyName", replace("game.yaml", "name: o_close", "name: \"\""), "game.yaml", "name: \"\"",
     "'name' must be a non-empty text"},
    {"VariablesNotAMap",
     replace("game.yaml", "variables: {zoom_spd: 0.1, label: \"0.5\", caption: hello}", "variables: [zoom_spd]"),
     "game.yaml", "variables:", "object 'o_button': 'variables' must be a map"},
    {"VariableIsAList", replace("game.yaml", "caption: hello", "caption: [1]"), "game.yaml",
     "variables:", "variable 'caption' must be a number or a text"},
    {"VariableIsATruthValue", replace("game.yaml", "caption: hello", "caption: yes"), "game.yaml",
     "variables:", "variable 'caption' must be a number or a text"},
    {"LanguageOutOfRange", replace("game.yaml", "lang: 1", "lang: 2"), "game.yaml", "lang: 2",
     "'lang' must be 0 (English) or 1 (French)"},
    {"ViewNeitherMapNorNone", replace("rooms/r_menu.yaml", "view: none", "view: off"), "rooms/r_menu.yaml",
     "view:", "'view' must be a map {x, y, width, height} or none"},
    {"UnknownAlign", replace("game.yaml", "align: left", "align: centre"), "game.yaml", "align: centre",
     "'align' must be one of left, center, right"},
    {"UnknownValign", replace("game.yaml", "valign: top", "valign: up"), "game.yaml", "valign: up",
     "'valign' must be one of top, middle, bottom"},
    {"ShortColour", replace("game.yaml", "\"#102030\"", "\"#10203\""), "game.yaml", "colour: \"#10203\"",
     "'colour' must be \"#rrggbb\" or \"#rrggbbaa\""},
    {"UnquotedColour", replace("game.yaml", "colour: \"#102030\"", "colour: #102030"), "game.yaml", "colour: #",
     "in quotes"},
    {"ColourNotHexadecimal", replace("game.yaml", "#ff000080", "#ff00zz80"), "game.yaml", "#ff00zz80",
     "'colour' must be"},

    // Names that refer to nothing, or twice to the same thing.
    {"UnknownInstanceObject", replace("rooms/r_menu.yaml", "object: o_close", "object: o_closed"), "rooms/r_menu.yaml",
     "o_closed", "instance '100002': unknown object 'o_closed'"},
    {"UnknownObjectSprite", replace("game.yaml", "sprite: s_close", "sprite: s_closed"), "game.yaml", "s_closed",
     "object 'o_close': unknown sprite 's_closed'"},
    {"UnknownHighlightedStyle", replace("game.yaml", "style_highlighted: body_hi", "style_highlighted: body_ho"),
     "game.yaml", "body_ho", "sprite 's_button' language_button: unknown style 'body_ho'"},
    {"UnknownFrameTextStyle", replace("game.yaml", "style: body, box", "style: bodi, box"), "game.yaml", "bodi",
     "unknown style 'bodi'"},
    {"UnknownParent", replace("game.yaml", "parent: o_button", "parent: o_nothing"), "game.yaml", "o_nothing",
     "object 'o_start': unknown parent object 'o_nothing'"},
    {"LaterParent", replace("game.yaml", "parent: o_button", "parent: o_close"), "game.yaml", "parent: o_close",
     "parent 'o_close' must come before it"},
    {"OwnParent", replace("game.yaml", "parent: o_button", "parent: o_start"), "game.yaml", "parent: o_start",
     "parent 'o_start' must come before it"},
    {"DuplicateSprite", replace("game.yaml", "  s_close:", "  s_button:"), "game.yaml", "  s_button:\n    size: [32",
     "duplicate sprite 's_button'"},
    {"DuplicateObject", replace("game.yaml", "name: o_close", "name: o_start"), "game.yaml",
     "name: o_start\n    sprite: s_close", "duplicate object 'o_start'"},
    {"DuplicateRoom", replace("game.yaml", "rooms: [r_title, r_menu]", "rooms: [r_title, r_title]"), "game.yaml",
     "rooms:", "duplicate room 'r_title'"},
    {"DuplicateStyle", replace("game.yaml", "  body_hi:", "  body:"), "game.yaml",
     "  body:\n    font: DejaVu Sans Bold", "duplicate style 'body'"},
    {"DuplicateLayer", replace("rooms/r_title.yaml", "name: Front", "name: Background"), "rooms/r_title.yaml",
     "name: Background\n    depth: -10", "duplicate layer 'Background'"},
    {"ObjectNamedLikeARoom", replace("game.yaml", "name: o_close", "name: r_menu"), "game.yaml", "name: r_menu",
     "object 'r_menu' bears the name of a room"},
    {"SpriteNamedLikeARoom", replace("game.yaml", "  s_close:", "  r_title:"), "game.yaml",
     "  r_title:", "sprite 'r_title' bears the name of a room"},
    {"RoomNameWithAFolder", replace("game.yaml", "r_menu]", "../r_menu]"), "game.yaml",
     "rooms:", "room '../r_menu' is not a plain file name"},
    {"EmptyRoomOrder", replace("game.yaml", "rooms: [r_title, r_menu]", "rooms: []"), "game.yaml", "rooms: []",
     "the room order is empty"},

    // Instance ids.
    {"InstanceIdUsedInAnotherRoom", replace("rooms/r_menu.yaml", "id: 100002", "id: 100001"), "rooms/r_menu.yaml",
     "id: 100001", "instance id 100001 is already used at rooms/r_title.yaml:7"},
    {"InstanceIdUsedInTheSameRoom", replace("rooms/r_title.yaml", "id: 100003", "id: 100000"), "rooms/r_title.yaml",
     "id: 100000, object: o_close", "instance id 100000 is already used at rooms/r_title.yaml:6"},
    {"InstanceIdTooLow", replace("rooms/r_title.yaml", "id: 100000", "id: 99999"), "rooms/r_title.yaml", "id: 99999",
     "'id' must be at least 100000"},
    {"FractionalInstanceId", replace("rooms/r_menu.yaml", "id: 100002", "id: 100002.5"), "rooms/r_menu.yaml",
     "id: 100002.5", "'id' must be a whole number"},

    // Messages and markup.
    {"UnknownMessage", replace("game.yaml", "text: msg.start", "text: msg.stop"), "game.yaml", "msg.stop",
     "sprite 's_caption' language_image: message 'msg.stop' is missing from lang/en.yaml"},
    {"MessageOnlyInEnglish", replace("lang/en.yaml", "msg.start: Start", "msg.start: Start\nmsg.extra: Extra"),
     "lang/en.yaml", "msg.extra", "message 'msg.extra' is missing from lang/fr.yaml"},
    {"MessageOnlyInFrench", replace("lang/fr.yaml", "msg.title:", "msg.seul: Seul\nmsg.title:"), "lang/fr.yaml",
     "msg.seul", "message 'msg.seul' is missing from lang/en.yaml"},
    {"DuplicateMessage", replace("lang/en.yaml", "msg.start: Start", "msg.start: Start\nmsg.start: Go"), "lang/en.yaml",
     "msg.start: Go", "duplicate message id 'msg.start'"},
    {"MismatchedTag", replace("lang/fr.yaml", "<i>Taenia solium</i>", "<i>Taenia solium</b>"), "lang/fr.yaml",
     "msg.title", "message 'msg.title': invalid markup"},
    {"BareAmpersand", replace("lang/en.yaml", "Start", "Start & go"), "lang/en.yaml", "msg.start",
     "message 'msg.start': invalid markup"},
    {"MessageIsAMap", replace("lang/en.yaml", "msg.start: Start", "msg.start: {text: Start}"), "lang/en.yaml",
     "msg.start", "message 'msg.start' must be a text"},

    // Sizes, masks and frames.
    {"ZeroSpriteWidth", replace("game.yaml", "size: [32, 32]", "size: [0, 32]"), "game.yaml", "size: [0, 32]",
     "'size' must be greater than 0"},
    {"NegativeFontSize", replace("game.yaml", "size: 22", "size: -1"), "game.yaml", "size: -1",
     "style 'body_hi': 'size' must be greater than 0"},
    {"ZeroLineSpacing", replace("game.yaml", "line_spacing: 1.5", "line_spacing: 0"), "game.yaml", "line_spacing",
     "'line_spacing' must be greater than 0"},
    {"ZeroRoomHeight", replace("rooms/r_menu.yaml", "size: [2048, 768]", "size: [2048, 0]"), "rooms/r_menu.yaml",
     "size:", "'size' must be greater than 0"},
    {"ZeroRoomSpeed", replace("rooms/r_title.yaml", "speed: 60", "speed: 0"), "rooms/r_title.yaml", "speed: 0",
     "'speed' must be at least 1 and at most 240"},
    {"ZeroDefaultRoomSpeed", replace("game.yaml", "room_speed: 30", "room_speed: 0"), "game.yaml", "room_speed",
     "'room_speed' must be at least 1 and at most 240"},
    {"RoomSpeedBelowOneStepASecond", replace("game.yaml", "room_speed: 30", "room_speed: 0.0001"), "game.yaml",
     "room_speed", "'room_speed' must be at least 1 and at most 240"},
    {"NegativeDesignHeight",
     replace("game.yaml", "  room_speed: 30\n", "  room_speed: 30\n  design_size: [1024, -768]\n"), "game.yaml",
     "design_size", "'design_size' must be greater than 0"},
    {"ZeroViewWidth", replace("rooms/r_menu.yaml", "view: none", "view: {x: 0, y: 0, width: 0, height: 768}"),
     "rooms/r_menu.yaml", "view:", "view: 'width' must be greater than 0"},
    {"ZeroBoxWidth", replace("game.yaml", "box: [10, 5, 100, 30]", "box: [10, 5, 0, 30]"), "game.yaml",
     "box: [10, 5, 0", "'box' must have a width and a height greater than 0"},
    {"MaskPastTheRight", replace("game.yaml", "mask: [10, 20, 190, 80]", "mask: [10, 20, 210, 80]"), "game.yaml",
     "mask:", "'mask' lies outside the 200x100 sprite"},
    {"MaskPastTheTop", replace("game.yaml", "mask: [10, 20, 190, 80]", "mask: [10, -1, 190, 80]"), "game.yaml",
     "mask:", "'mask' lies outside the 200x100 sprite"},
    {"EmptyMask", replace("game.yaml", "mask: [10, 20, 190, 80]", "mask: [10, 20, 10, 80]"), "game.yaml",
     "mask:", "'mask' is empty"},
    {"NoFrames",
     replace("game.yaml",
             "    frames:\n      - art: backdrop.svg\n      - texts:\n"
             "          - {text: msg.title, lang: 1, style: body, box: [0, 0, 512, 100]}\n",
             "    frames: []\n"),
     "game.yaml", "frames: []", "sprite 's_backdrop': 'frames' holds no frame"},
    {"TwoFrameDescriptions",
     replace("game.yaml", "    two_frame:\n", "    frames: [{art: close.svg}]\n    two_frame:\n"), "game.yaml",
     "    two_frame:", "'frames' and 'two_frame' exclude each other"},
    {"NoFrameDescription",
     replace("game.yaml", "    two_frame:\n      art: close.svg\n      art_highlighted: close_hi.svg\n", ""),
     "game.yaml", "size: [32, 32]", "needs one of 'frames', 'language_image', 'language_button', 'two_frame'"},
    {"ArtAndArts",
     replace("game.yaml", "      arts: [plate_en.svg, plate_fr.svg]\n",
             "      arts: [plate_en.svg, plate_fr.svg]\n      art: plate_en.svg\n"),
     "game.yaml", "arts:", "'art' and 'arts' exclude each other"},
    {"InstanceFrameOutsideItsSprite", replace("rooms/r_title.yaml", "frame: 1, visible", "frame: 4, visible"),
     "rooms/r_title.yaml", "frame: 4", "'frame' must be at least 0 and below 4, the frame count of sprite 's_button'"},
    {"NegativeInstanceFrame", replace("rooms/r_title.yaml", "frame: 1, visible", "frame: -1, visible"),
     "rooms/r_title.yaml", "frame: -1", "the frame count of sprite 's_button'"},
    {"BackgroundFrameOutsideItsSprite", replace("rooms/r_title.yaml", "s_backdrop, frame: 1", "s_backdrop, frame: 2"),
     "rooms/r_title.yaml", "frame: 2", "layer 'Background' background: 'frame' must be at least 0 and below 2"},
    {"UnknownBackgroundSprite", replace("rooms/r_title.yaml", "sprite: s_backdrop", "sprite: s_backdrap"),
     "rooms/r_title.yaml", "s_backdrap", "unknown sprite 's_backdrap'"},

    // Bounds that keep a picture, a text or a file within what a small machine holds.
    {"SpriteTooLarge", replace("game.yaml", "size: [200, 100]", "size: [30000, 30000]"), "game.yaml",
     "size: [30000", "'size' must be greater than 0 and at most 4096"},
    {"DesignSizeTooLarge",
     replace("game.yaml", "  documents_host:", "  design_size: [100000, 100000]\n  documents_host:"),
     "game.yaml", "design_size", "'design_size' must be greater than 0 and at most 4096"},
    {"RoomTooLarge", replace("rooms/r_menu.yaml", "size: [2048, 768]", "size: [2048, 8000]"), "rooms/r_menu.yaml",
     "size:", "'size' must be greater than 0 and at most 4096"},
    {"StyleSizeTooLarge", replace("game.yaml", "    size: 20\n", "    size: 1e15\n"), "game.yaml", "size: 1e15",
     "'size' must be greater than 0 and at most 400"},
    {"LineSpacingTooLarge", replace("game.yaml", "line_spacing: 1.5", "line_spacing: 1e9"), "game.yaml",
     "line_spacing", "'line_spacing' must be greater than 0 and at most 8"},
    {"SpeedTooHigh", replace("rooms/r_title.yaml", "speed: 60", "speed: 100000"), "rooms/r_title.yaml", "speed:",
     "'speed' must be at least 1 and at most 240"},
    {"ScaleTooLarge", replace("rooms/r_title.yaml", "scale: [2, 0.5]", "scale: [2, -1e6]"), "rooms/r_title.yaml",
     "scale:", "'scale' must lie between -16 and 16"},
    {"PositionTooFar", replace("rooms/r_title.yaml", "x: 112, y: 90", "x: 112, y: 1e300"), "rooms/r_title.yaml",
     "id: 100001", "'y' must lie between -16384 and 16384"},
    {"OriginTooFar", replace("game.yaml", "origin: [100, 50]", "origin: [100, 5e7]"), "game.yaml", "origin:",
     "'origin' must lie between -16384 and 16384"},
    {"ArtOutsideTheArtFolder", replace("game.yaml", "art: caption.svg", "art: ../../../../etc/passwd"), "game.yaml",
     "art: ../../", "art '../../../../etc/passwd' must be a relative path inside art/"},
    {"ArtWithAnAbsolutePath", replace("game.yaml", "art: caption.svg", "art: /etc/hostname"), "game.yaml",
     "art: /etc", "must be a relative path inside art/"},
    {"WindowIconNotFound", replace("game.yaml", "  room_speed: 30\n", "  room_speed: 30\n  window_icon: icon.svg\n"),
     "game.yaml", "window_icon", "art file 'art/icon.svg' not found"},
    {"WindowIconOutsideTheArtFolder",
     replace("game.yaml", "  room_speed: 30\n", "  room_speed: 30\n  window_icon: ../game.yaml\n"), "game.yaml",
     "window_icon", "art '../game.yaml' must be a relative path inside art/"},
    {"BrokenArt", rewrite("art/caption.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\""), "game.yaml",
     "art: caption.svg", "art file 'art/caption.svg' is not a readable SVG picture"},
    {"ArtWithoutASize", rewrite("art/caption.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"), "game.yaml",
     "art: caption.svg", "gives no width and height in pixels"},
    {"NestedTooDeeply",
     replace("rooms/r_menu.yaml", "view: none\n",
             "view: none\nextra: " + std::string(5000, '[') + std::string(5000, ']') + "\n"),
     "rooms/r_menu.yaml", "extra:", "nested too deeply"},
    {"FileTooLarge", rewrite("rooms/r_menu.yaml", "# " + std::string(5u << 20, 'x') + "\n"), "rooms/r_menu.yaml", "",
     "file is larger than 4 MiB"},

    // Object files and page blocks.
    {"ObjectFileMissing", replace("game.yaml", "[objects/more.yaml]", "[objects/none.yaml]"), "game.yaml",
     "object_files", "object file 'objects/none.yaml' not found"},
    {"ObjectFileOutsideTheFolder", replace("game.yaml", "[objects/more.yaml]", "[../more.yaml]"), "game.yaml",
     "object_files", "relative paths inside the data folder"},
    {"ObjectFileTwice", replace("game.yaml", "[objects/more.yaml]", "[objects/more.yaml, objects/more.yaml]"),
     "game.yaml", "object_files", "'objects/more.yaml' is named twice"},
    {"ObjectFileUnknownKey", replace("objects/more.yaml", "objects:", "rooms: []\nobjects:"), "objects/more.yaml",
     "rooms:", "unknown key 'rooms'"},
    {"ObjectFileDuplicateObject", replace("objects/more.yaml", "name: o_plate", "name: o_close"),
     "objects/more.yaml", "name: o_close", "duplicate object 'o_close'"},
    {"ObjectFileUnknownParent", replace("objects/more.yaml", "parent: o_button", "parent: o_plate"),
     "objects/more.yaml", "parent: o_plate", "parent 'o_plate' must come before it"},
    {"PagesEmpty", rewrite("objects/more.yaml", "sprites:\n  s_pages:\n    size: [4, 4]\n    language_pages:\n      pages: []\n"),
     "objects/more.yaml", "pages: []", "'pages' holds no page"},
    {"PageWithNothing",
     rewrite("objects/more.yaml", "sprites:\n  s_pages:\n    size: [4, 4]\n    language_pages:\n      pages:\n        - {box: [0, 0, 2, 2]}\n"),
     "objects/more.yaml", "{box:", "page 0: has neither art nor text"},
    {"PageTextWithoutStyle", replace("objects/more.yaml", "      style: body\n      box:", "      box:"),
     "objects/more.yaml", "- text: msg.title", "page 0: needs a 'style'"},
    {"PageUnknownMessage", replace("objects/more.yaml", "- text: msg.title", "- text: msg.none"), "objects/more.yaml",
     "text: msg.none", "message 'msg.none' is missing from lang/en.yaml"},

    // What a file may cost, beyond its bytes.
    {"ItemsPastTheFileBound", rewrite("rooms/r_menu.yaml", list_of(99999) + "- passing\n" + list_of(10)),
     "rooms/r_menu.yaml", "- passing", "holds more than 100000 items"},
    {"AliasesPastTheFileBound", rewrite("rooms/r_menu.yaml", aliased_lists()), "rooms/r_menu.yaml", "b:",
     "holds more than 100000 items"},
    {"ArtLargerThanOneMiB", rewrite("art/close.svg", padded_picture(1u << 20)), "game.yaml", "art: close.svg",
     "art file 'art/close.svg' is larger than 1 MiB"},
    {"ArtOfTooManyElements", rewrite("art/close.svg", crowded_picture(20000)), "game.yaml", "art: close.svg",
     "art file 'art/close.svg' holds more than 20000 elements"},
    {"LongValueCutInTheMessage", replace("game.yaml", "sprite: s_close\n", "sprite: s_" + std::string(300, 'a') + "\n"),
     "game.yaml", "sprite: s_aaa", "unknown sprite 's_" + std::string(98, 'a') + "...'"},

    // The documents host setting.
    {"HostWithAPath", replace("game.yaml", "docs.example.org", "docs.example.org/files"), "game.yaml", "documents_host",
     "'documents_host' is not a valid host"},
    {"HostWithABadPort", replace("game.yaml", "docs.example.org", "docs.example.org:99999"), "game.yaml",
     "documents_host", "'documents_host' is not a valid host"},
    {"MissingHost", replace("game.yaml", "  documents_host: docs.example.org\n", ""), "game.yaml", "room_speed",
     "settings: missing 'documents_host'"},
};

class LoadFaultTest : public LoaderTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LoadFaultTest, IsReportedWithFileLineAndMessage) {
    const FaultCase& fault = GetParam();
    fault.patch.apply(game_);
    const int expected_line = *fault.at == '\0' ? 0 : game_.line_of(fault.file, fault.at);
    ASSERT_NE(expected_line, -1) << "the case names text that is not in " << fault.file;

    const std::optional<LoadError> error = load_fault(game_.path());
    ASSERT_TRUE(error.has_value()) << "the game loaded";
    EXPECT_EQ(error->file(), fault.file) << error->what();
    EXPECT_EQ(error->line(), expected_line) << error->what();
    EXPECT_NE(error->message().find(fault.fragment), std::string::npos) << error->what();
    EXPECT_EQ(std::string(error->what()),
              error->file() + ":" + std::to_string(error->line()) + ": " + error->message());
}

INSTANTIATE_TEST_SUITE_P(Faults, LoadFaultTest, ::testing::ValuesIn(fault_cases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---- bounds of the whole data folder

TEST_F(LoaderTest, TheItemsOfEveryFileTogetherAreBounded) {
    // Two catalogs and a room file, each under the bound of one file, together past the bound of all:
    // the room file, read last, is refused.
    std::string messages;
    for (int i = 0; i < 49990; ++i) messages += "extra." + std::to_string(i) + ": text\n";
    for (const char* file : {"lang/en.yaml", "lang/fr.yaml"}) game_.write(file, game_.read(file) + messages);
    game_.write("rooms/r_menu.yaml", list_of(99990));
    const std::optional<LoadError> error = load_fault(game_.path());
    ASSERT_TRUE(error.has_value()) << "the game loaded";
    EXPECT_EQ(error->file(), "rooms/r_menu.yaml") << error->what();
    EXPECT_GT(error->line(), 90000) << error->what();
    EXPECT_NE(error->message().find("hold more than 300000 items"), std::string::npos) << error->what();
}

TEST_F(LoaderTest, TheBytesOfEveryFileTogetherAreBounded) {
    // Five files of 3.5 MiB, each under the 4 MiB of one file: the fifth read passes 16 MiB.
    const std::string padding(7u << 19, '#');
    for (const char* file : {"lang/en.yaml", "lang/fr.yaml", "objects/more.yaml", "rooms/r_title.yaml", "rooms/r_menu.yaml"}) {
        game_.write(file, game_.read(file) + padding + "\n");
    }
    const std::optional<LoadError> error = load_fault(game_.path());
    ASSERT_TRUE(error.has_value()) << "the game loaded";
    EXPECT_EQ(error->file(), "rooms/r_menu.yaml") << error->what();
    EXPECT_EQ(error->line(), 0) << error->what();
    EXPECT_NE(error->message().find("pass 16 MiB together"), std::string::npos) << error->what();
}

TEST_F(LoaderTest, TheArtOfEveryFileTogetherIsBounded) {
    struct Case {
        const char* name;
        int files;
        std::string picture;  // of each file, within the bounds of one
        const char* fragment;
    };
    const Case cases[] = {
        {"elements", 13, crowded_picture(19990), "makes the art files hold more than 250000 elements together"},
        {"bytes", 17, padded_picture((1u << 20) - 4096), "makes the art files pass 16 MiB together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        std::string frames;
        for (int i = 1; i <= c.files; ++i) {
            const std::string art = "many/" + std::to_string(i) + ".svg";
            game.write("art/" + art, c.picture);
            frames += "      - art: " + art + "\n";
        }
        game.write("objects/more.yaml", "sprites:\n  s_many:\n    size: [4, 4]\n    frames:\n" + frames);
        const std::optional<LoadError> error = load_fault(game.path());
        ASSERT_TRUE(error.has_value()) << "the game loaded";
        EXPECT_EQ(error->file(), "objects/more.yaml");
        EXPECT_EQ(error->line(), game.line_of("objects/more.yaml", "art: many/" + std::to_string(c.files) + ".svg"));
        EXPECT_NE(error->message().find(c.fragment), std::string::npos) << error->what();
    }
}

TEST_F(LoaderTest, ArtLinkedFromOutsideTheFolderIsRefused) {
    const pellomar_test::TempFolder outside{"pellomar-outside"};
    std::ofstream(outside.path() / "close.svg") << picture;
    fs::remove(game_.path() / "art/close.svg");
    fs::create_symlink(outside.path() / "close.svg", game_.path() / "art/close.svg");
    const std::optional<LoadError> error = load_fault(game_.path());
    ASSERT_TRUE(error.has_value()) << "the game loaded";
    EXPECT_EQ(error->file(), "game.yaml");
    EXPECT_EQ(error->line(), game_.line_of("game.yaml", "art: close.svg"));
    EXPECT_NE(error->message().find("'art/close.svg' leads out of the data folder"), std::string::npos)
        << error->what();
}

TEST_F(LoaderTest, ArtLinkedWithinTheFolderLoads) {
    fs::remove(game_.path() / "art/close.svg");
    fs::create_symlink("button.svg", game_.path() / "art/close.svg");
    EXPECT_NO_THROW(pm::data::load_game(game_.path()));
}

TEST_F(LoaderTest, TheListsOfRoomsAndObjectsAreFound) {
    const GameData data = pm::data::load_game(game_.path());
    EXPECT_EQ(data.room_order.file, "game.yaml");
    EXPECT_EQ(data.room_order.line, game_.line_of("game.yaml", "rooms:"));
    EXPECT_EQ(data.object_order.file, "game.yaml");
    EXPECT_EQ(data.object_order.line, game_.line_of("game.yaml", "object_files:"));
}

TEST(QuotedValue, EscapesWhatIsNotPrintableUtf8AndCutsLongValues) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "'plain'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},  // UTF-8 kept
        {"a\tb", "'a\\x09b'"},
        {"bad\xff\xc3", "'bad\\xff\\xc3'"},  // a stray byte, a sequence cut short
        {std::string("nul\0", 4), "'nul\\x00'"},
        {std::string(100, 'a'), "'" + std::string(100, 'a') + "'"},
        {std::string(101, 'a'), "'" + std::string(100, 'a') + "...'"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(pm::data::quoted(value), expected);
}

// ---- the valid game

TEST_F(LoaderTest, IndexesFollowTheOrderInTheFiles) {
    const GameData data = pm::data::load_game(game_.path());
    const std::vector<std::string> sprites{"s_plate", "s_caption", "s_button", "s_close", "s_backdrop", "s_pages"};
    const std::vector<std::string> objects{"Init", "o_button", "o_start", "o_close", "o_pages", "o_plate"};
    const std::vector<std::string> rooms{"r_title", "r_menu"};
    ASSERT_EQ(data.sprites.size(), sprites.size());
    ASSERT_EQ(data.objects.size(), objects.size());
    ASSERT_EQ(data.rooms.size(), rooms.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(data.sprites[i].name, sprites[i]);
        EXPECT_EQ(data.sprites[i].index, static_cast<int>(i));
        EXPECT_EQ(data.find_sprite(sprites[i]), static_cast<int>(i));
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(data.objects[i].name, objects[i]);
        EXPECT_EQ(data.objects[i].index, static_cast<int>(i));
        EXPECT_EQ(data.find_object(objects[i]), static_cast<int>(i));
    }
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        EXPECT_EQ(data.rooms[i].name, rooms[i]);
        EXPECT_EQ(data.rooms[i].index, static_cast<int>(i));
        EXPECT_EQ(data.find_room(rooms[i]), static_cast<int>(i));
    }
    EXPECT_EQ(data.find_sprite("Init"), -1);
    EXPECT_EQ(data.find_object("s_plate"), -1);
    EXPECT_EQ(data.find_room("nowhere"), -1);
    EXPECT_EQ(data.folder, game_.path());
    EXPECT_EQ(data.art_path("close.svg"), game_.path() / "art" / "close.svg");
}

// A frame summarised as "art|message/language/style@x,y,w,h|..." for compact comparisons.
std::string describe(const pm::data::Frame& frame) {
    std::string text = frame.art;
    for (const pm::data::TextPart& part : frame.texts) {
        std::ostringstream out;
        out << "|" << part.message << "/" << part.language << "/" << part.style << "@" << part.box.x << ","
            << part.box.y << "," << part.box.width << "," << part.box.height;
        text += out.str();
    }
    return text;
}

std::vector<std::string> describe_frames(const GameData& data, std::string_view sprite) {
    std::vector<std::string> frames;
    for (const pm::data::Frame& frame : data.sprites.at(data.find_sprite(sprite)).frames) {
        frames.push_back(describe(frame));
    }
    return frames;
}

TEST_F(LoaderTest, ShorthandsExpandToExplicitFrames) {
    const GameData data = pm::data::load_game(game_.path());
    const std::map<std::string, std::vector<std::string>> expected{
        {"s_plate", {"plate_en.svg|msg.title/0/body@0,0,200,100", "plate_fr.svg|msg.title/1/body@0,0,200,100"}},
        {"s_caption", {"caption.svg|msg.start/0/body_hi@0,10,300,40", "caption.svg|msg.start/1/body_hi@0,10,300,40"}},
        {"s_button",
         {"button.svg|msg.start/0/body@10,5,100,30", "button_hi.svg|msg.start/0/body_hi@10,5,100,30",
          "button.svg|msg.start/1/body@10,5,100,30", "button_hi.svg|msg.start/1/body_hi@10,5,100,30"}},
        {"s_close", {"close.svg", "close_hi.svg"}},
        {"s_backdrop", {"backdrop.svg", "|msg.title/1/body@0,0,512,100"}},
        {"s_pages",
         {"backdrop.svg|msg.title/0/body@10,10,380,200", "plate_en.svg|msg.start/0/body_hi@0,0,100,50",
          "close.svg|msg.start/0/body@10,10,380,200|msg.title/0/body_hi@0,250,400,50",
          "backdrop.svg|msg.title/1/body@10,10,380,200", "plate_fr.svg|msg.start/1/body_hi@0,0,100,50",
          "close.svg|msg.start/1/body@10,10,380,200|msg.title/1/body_hi@0,250,400,50"}},
    };
    for (const auto& [sprite, frames] : expected) EXPECT_EQ(describe_frames(data, sprite), frames) << sprite;
}

TEST_F(LoaderTest, GameWithoutObjectFilesHoldsItsOwnObjectsOnly) {
    game_.replace("game.yaml", "object_files: [objects/more.yaml]\n", "");
    const GameData data = pm::data::load_game(game_.path());
    EXPECT_EQ(data.objects.size(), 4u);
    EXPECT_EQ(data.find_object("o_pages"), -1);
}

TEST_F(LoaderTest, HighlightedButtonStyleDefaultsToTheRestStyle) {
    game_.replace("game.yaml", "      style_highlighted: body_hi\n", "");
    const GameData data = pm::data::load_game(game_.path());
    EXPECT_EQ(describe_frames(data, "s_button"),
              (std::vector<std::string>{
                  "button.svg|msg.start/0/body@10,5,100,30", "button_hi.svg|msg.start/0/body@10,5,100,30",
                  "button.svg|msg.start/1/body@10,5,100,30", "button_hi.svg|msg.start/1/body@10,5,100,30"}));
}

TEST_F(LoaderTest, SpritesReadSizeOriginAndMaskWithDefaults) {
    const GameData data = pm::data::load_game(game_.path());
    const pm::data::Sprite& plate = data.sprites[0];
    EXPECT_EQ(plate.width, 200);
    EXPECT_EQ(plate.height, 100);
    EXPECT_EQ(plate.origin_x, 100);
    EXPECT_EQ(plate.origin_y, 50);
    EXPECT_EQ(plate.mask.left, 10);
    EXPECT_EQ(plate.mask.top, 20);
    EXPECT_EQ(plate.mask.right, 190);
    EXPECT_EQ(plate.mask.bottom, 80);

    const pm::data::Sprite& button = data.sprites[2];
    EXPECT_EQ(button.origin_x, 0);
    EXPECT_EQ(button.origin_y, 0);
    EXPECT_EQ(button.mask.left, 0);
    EXPECT_EQ(button.mask.top, 0);
    EXPECT_EQ(button.mask.right, 120);
    EXPECT_EQ(button.mask.bottom, 40);
    EXPECT_EQ(button.pos.file, "game.yaml");
    EXPECT_EQ(button.pos.line, game_.line_of("game.yaml", "  s_button:"));
}

TEST_F(LoaderTest, StylesReadColoursAndDefaults) {
    const GameData data = pm::data::load_game(game_.path());
    const pm::data::TextStyle& body = data.styles.at("body");
    EXPECT_EQ(body.name, "body");
    EXPECT_EQ(body.font, "DejaVu Sans");
    EXPECT_EQ(body.size, 20);
    EXPECT_EQ(body.colour, 0x102030ffu);
    EXPECT_EQ(body.align, "center");
    EXPECT_EQ(body.valign, "middle");
    EXPECT_EQ(body.line_spacing, 1.0);

    const pm::data::TextStyle& highlighted = data.styles.at("body_hi");
    EXPECT_EQ(highlighted.font, "DejaVu Sans Bold");
    EXPECT_EQ(highlighted.size, 22);
    EXPECT_EQ(highlighted.colour, 0xff000080u);
    EXPECT_EQ(highlighted.align, "left");
    EXPECT_EQ(highlighted.valign, "top");
    EXPECT_EQ(highlighted.line_spacing, 1.5);
}

TEST_F(LoaderTest, ObjectsResolveSpritesParentsAndVariables) {
    const GameData data = pm::data::load_game(game_.path());
    EXPECT_EQ(data.objects[0].sprite, -1);
    EXPECT_EQ(data.objects[0].parent, -1);
    EXPECT_EQ(data.objects[1].sprite, data.find_sprite("s_button"));
    EXPECT_EQ(data.objects[2].parent, 1);
    EXPECT_EQ(data.objects[3].sprite, data.find_sprite("s_close"));

    const std::vector<pm::data::VariableDefinition>& variables = data.objects[1].variables;
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_EQ(variables[0].name, "zoom_spd");
    ASSERT_TRUE(variables[0].value.is_number());
    EXPECT_DOUBLE_EQ(variables[0].value.number(), 0.1);
    EXPECT_EQ(variables[1].name, "label");
    ASSERT_TRUE(variables[1].value.is_string()) << "a quoted number stays a text";
    EXPECT_EQ(variables[1].value.str(), "0.5");
    EXPECT_EQ(variables[2].name, "caption");
    ASSERT_TRUE(variables[2].value.is_string());
    EXPECT_EQ(variables[2].value.str(), "hello");
}

TEST_F(LoaderTest, RoomsReadLayersAndInstancesInFileOrder) {
    const GameData data = pm::data::load_game(game_.path());
    const pm::data::Room& title = data.rooms[0];
    EXPECT_EQ(title.speed, 60);
    EXPECT_EQ(title.width, 1024);
    EXPECT_EQ(title.height, 768);
    EXPECT_TRUE(title.view.enabled);
    EXPECT_EQ(title.view.x, 0);
    EXPECT_EQ(title.view.y, 0);
    EXPECT_EQ(title.view.width, 1024);
    EXPECT_EQ(title.view.height, 768);
    EXPECT_EQ(title.pos.file, "rooms/r_title.yaml");

    ASSERT_EQ(title.layers.size(), 3u);
    EXPECT_EQ(title.layers[0].name, "Instances");
    EXPECT_EQ(title.layers[0].depth, 100);
    EXPECT_TRUE(title.layers[0].visible);
    EXPECT_FALSE(title.layers[0].background.has_value());
    EXPECT_EQ(title.layers[1].depth, 200);
    EXPECT_FALSE(title.layers[1].visible);
    ASSERT_TRUE(title.layers[1].background.has_value());
    EXPECT_EQ(title.layers[1].background->sprite, data.find_sprite("s_backdrop"));
    EXPECT_EQ(title.layers[1].background->frame, 1);
    EXPECT_EQ(title.layers[2].depth, -10);

    ASSERT_EQ(title.instances.size(), 3u);
    const std::vector<std::pair<int, int>> ids_and_layers{{100000, 0}, {100001, 0}, {100003, 2}};
    for (std::size_t i = 0; i < ids_and_layers.size(); ++i) {
        EXPECT_EQ(title.instances[i].id, ids_and_layers[i].first);
        EXPECT_EQ(title.instances[i].layer, ids_and_layers[i].second);
    }
    const pm::data::Placed& start = title.instances[1];
    EXPECT_EQ(start.object, data.find_object("o_start"));
    EXPECT_EQ(start.x, 112);
    EXPECT_EQ(start.y, 90);
    EXPECT_EQ(start.xscale, 2);
    EXPECT_EQ(start.yscale, 0.5);
    EXPECT_EQ(start.frame, 1);
    EXPECT_FALSE(start.visible);
    EXPECT_EQ(start.pos.file, "rooms/r_title.yaml");
    EXPECT_EQ(start.pos.line, game_.line_of("rooms/r_title.yaml", "{id: 100001"));
    const pm::data::Placed& close = title.instances[2];
    EXPECT_EQ(close.x, 5.5);
    EXPECT_EQ(close.xscale, 1);
    EXPECT_EQ(close.yscale, 1);
    EXPECT_EQ(close.frame, 0);
    EXPECT_TRUE(close.visible);

    const pm::data::Room& menu = data.rooms[1];
    EXPECT_EQ(menu.width, 2048);
    EXPECT_EQ(menu.height, 768);
    EXPECT_EQ(menu.speed, 30);
    EXPECT_FALSE(menu.view.enabled);
    ASSERT_EQ(menu.instances.size(), 1u);
    EXPECT_EQ(menu.instances[0].layer, 0);
}

TEST_F(LoaderTest, DesignSizeIsTheDefaultRoomAndViewSize) {
    game_.replace("game.yaml", "  room_speed: 30\n", "  room_speed: 25\n  design_size: [800, 600]\n");
    game_.replace("rooms/r_menu.yaml", "view: none", "view: {x: 10, y: 20, width: 640}");
    const GameData data = pm::data::load_game(game_.path());
    EXPECT_EQ(data.settings.design_width, 800);
    EXPECT_EQ(data.settings.design_height, 600);
    const pm::data::Room& title = data.rooms[0];
    EXPECT_EQ(title.width, 800);
    EXPECT_EQ(title.height, 600);
    EXPECT_EQ(title.view.width, 800);
    EXPECT_EQ(title.view.height, 600);
    const pm::data::Room& menu = data.rooms[1];
    EXPECT_EQ(menu.speed, 25);
    EXPECT_TRUE(menu.view.enabled);
    EXPECT_EQ(menu.view.x, 10);
    EXPECT_EQ(menu.view.y, 20);
    EXPECT_EQ(menu.view.width, 640);
    EXPECT_EQ(menu.view.height, 600);
}

TEST_F(LoaderTest, SettingsAndCatalogsAreRead) {
    const GameData data = pm::data::load_game(game_.path());
    EXPECT_EQ(data.settings.room_speed, 30);
    EXPECT_EQ(data.settings.documents_host, "docs.example.org");
    EXPECT_EQ(data.settings.design_width, 1024);
    EXPECT_EQ(data.settings.design_height, 768);
    ASSERT_EQ(data.catalogs.size(), 2u);
    EXPECT_EQ(data.catalogs[0].at("msg.title"), "<i>Taenia solium</i>");
    EXPECT_EQ(data.catalogs[0].at("msg.start"), "Start");
    EXPECT_EQ(data.catalogs[1].at("msg.start"), "Commencer &amp; jouer");
}

// ---- the documents host

TEST_F(LoaderTest, HostVariableOverridesTheSetting) {
    const ScopedEnvironment host(host_variable, "localhost:8080");
    EXPECT_EQ(pm::data::load_game(game_.path()).settings.documents_host, "localhost:8080");
}

TEST_F(LoaderTest, HostVariableStandsInForAMissingSetting) {
    game_.replace("game.yaml", "  documents_host: docs.example.org\n", "");
    const ScopedEnvironment host(host_variable, "files.example");
    EXPECT_EQ(pm::data::load_game(game_.path()).settings.documents_host, "files.example");
}

TEST_F(LoaderTest, HostVariableIsValidated) {
    for (const char* bad : {"", "docs example", "docs.example.org:0"}) {
        const ScopedEnvironment host(host_variable, bad);
        const std::optional<LoadError> error = load_fault(game_.path());
        ASSERT_TRUE(error.has_value()) << bad;
        EXPECT_EQ(error->file(), host_variable);
        EXPECT_EQ(error->line(), 0);
        EXPECT_NE(error->message().find("'" + std::string(bad) + "' is not a valid documents host"), std::string::npos)
            << error->what();
    }
}

TEST_F(LoaderTest, ControlCharactersOfABadHostAreEscapedInItsMessage) {
    const ScopedEnvironment host(host_variable, "docs\n\x1b[2Jexample\x7f");
    const std::optional<LoadError> error = load_fault(game_.path());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message().find_first_of("\n\x1b\x7f"), std::string::npos) << error->what();
    EXPECT_NE(error->message().find("'docs\\x0a\\x1b[2Jexample\\x7f' is not a valid"), std::string::npos)
        << error->what();
}

TEST(DocumentsHost, AcceptsHostNamesWithAnOptionalPort) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"docs.example.org", true},
        {"localhost", true},
        {"Docs-2.Example.ORG", true},
        {"127.0.0.1", true},
        {"docs.example.org:8080", true},
        {"localhost:1", true},
        {"localhost:65535", true},
        {std::string(63, 'a') + ".example", true},
        {"", false},
        {":8080", false},
        {"localhost:", false},
        {"localhost:0", false},
        {"localhost:65536", false},
        {"localhost:123456", false},
        {"localhost:+80", false},
        {"localhost:80a", false},
        {"localhost:80:80", false},
        {".example.org", false},
        {"example.org.", false},
        {"docs..example", false},
        {"-docs.example", false},
        {"docs-.example", false},
        {"docs.-example", false},
        {"docs_example.org", false},
        {"docs example.org", false},
        {"http://docs.example.org", false},
        {"docs.example.org/path", false},
        {"d\xc3\xb4"
         "cs.example",
         false},
        {std::string(64, 'a') + ".example", false},
    };
    for (const auto& [host, valid] : cases) EXPECT_EQ(pm::data::valid_documents_host(host), valid) << host;
}

}  // namespace
