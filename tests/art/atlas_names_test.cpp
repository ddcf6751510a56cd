// Every sprite name the game asks for is in the atlases the art generator built: the names the
// templates give their images, the literal names the code looks up, and the names the code puts
// together from the tables or picks by state. A name missing here would be a placeholder on
// screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = LANESHOT_SOURCE_DIR;

// A file that can't be opened gives an empty string, not an error; callers that parse it as JSON
// then get a discarded value.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// atlas name ("Song", "account", ...) -> its sprite names, from the built manifests.
std::map<std::string, std::set<std::string>> BuiltAtlases() {
    std::map<std::string, std::set<std::string>> out;
    for (const auto& e : fs::directory_iterator(testing_support::AssetsDir() / "Resources" / "Atlas")) {
        if (e.path().extension() != ".json") continue;
        const auto j = nlohmann::json::parse(ReadFile(e.path()), nullptr, false);
        if (!j.is_object() || !j.contains("sprites")) continue;
        // The key is the manifest's file stem with its case kept, so "account" and "Song" must be
        // spelled exactly so wherever a use is recorded.
        auto& names = out[e.path().stem().string()];
        for (auto it = j["sprites"].begin(); it != j["sprites"].end(); ++it) names.insert(it.key());
    }
    return out;
}

// Splits on every comma with no quoting, so a cell can't contain one. An empty last cell is
// dropped: "a,b," gives two cells, which is why Column checks each row's length.
std::vector<std::vector<std::string>> CsvRows(const std::string& table) {
    std::istringstream in(ReadFile(kSource / "assets/Resources/csv" / (table + ".csv")));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        // Files with CRLF line ends would otherwise leave a carriage return on the last cell, and
        // its name would match no header or sprite.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::stringstream l(line);
        for (std::string c; std::getline(l, c, ',');) cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}

// One column of a table, by its header name.
std::vector<std::string> Column(const std::string& table, const std::string& name) {
    const auto rows = CsvRows(table);
    std::vector<std::string> out;
    if (rows.empty()) return out;
    std::size_t col = 0;
    while (col < rows[0].size() && rows[0][col] != name) ++col;
    // Row 0 is the header. If the name isn't in it, col equals the header's width, and rows no
    // wider than the header add nothing. Empty cells are skipped because they name no sprite.
    for (std::size_t r = 1; r < rows.size(); ++r)
        if (col < rows[r].size() && !rows[r][col].empty()) out.push_back(rows[r][col]);
    return out;
}

struct Use {
    std::string atlas, name, where;
};

// Walks arrays and the values of objects at any depth, and appends to out. "Atlas/Song:play"
// becomes atlas "Song" and name "play"; strings of another shape are ignored, and so is a
// discarded value, being neither a string nor structured.
void StringsIn(const nlohmann::json& j, const std::string& where, std::vector<Use>& out) {
    static const std::regex ref("^Atlas/([A-Za-z]+):(.+)$");
    if (j.is_string()) {
        std::smatch m;
        // The match results point into this string, so it must be a named variable that outlives
        // them.
        const std::string s = j.get<std::string>();
        if (std::regex_match(s, m, ref)) out.push_back({m[1], m[2], where});
    } else if (j.is_structured()) {
        for (const auto& v : j) StringsIn(v, where, out);
    }
}

}  // namespace

TEST(Atlases, EveryNameTheTemplatesAndTheCodeAskForIsBuilt) {
    const auto atlases = BuiltAtlases();
    // Stops here when the art hasn't been built, rather than listing every name as missing.
    ASSERT_FALSE(atlases.empty()) << "no atlases under " << testing_support::AssetsDir();
    std::vector<Use> uses;

    for (const auto& e : fs::recursive_directory_iterator(kSource / "assets/Resources/Prefabs")) {
        if (e.path().extension() != ".json") continue;
        StringsIn(nlohmann::json::parse(ReadFile(e.path()), nullptr, false), e.path().filename().string(), uses);
    }
    // A floor on the count: if the templates moved or their references changed form, nothing would
    // be collected and the test would pass without checking anything.
    ASSERT_GT(uses.size(), 20u);

    // Literal look-ups: AtlasMgr::GetSongSprite("play") and its siblings.
    const std::map<std::string, std::string> byGetter = {{"Song", "Song"},     {"SingIn", "SingIn"},
                                                         {"Main", "Main"},     {"Equip", "Equip"},
                                                         {"Common", "Common"}, {"Account", "account"}};
    // The last group tells a whole name from a prefix: ")" right after the literal ends the call,
    // "+" means more is joined on. GetAccountSprite("play") gives "Account" and "play", and
    // byGetter turns the first into the atlas "account". A getter added to this pattern needs an
    // entry there too, or at() throws.
    static const std::regex call("Get(Song|SingIn|Main|Equip|Common|Account)Sprite\\(\"([^\"]+)\"\\s*([+)])");
    std::size_t literal = 0;
    // Each directory must exist under the source root, since the iterator throws on a missing one.
    for (const char* dir : {"app", "data", "music", "gameplay", "screens", "services"})
        for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string text = ReadFile(e.path());
            // The iterator and its matches refer into text, so text has to stay alive and
            // unchanged through the loop.
            for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
                if ((*m)[3] == "+") continue;  // a prefix, put together below
                uses.push_back({byGetter.at((*m)[1]), (*m)[2], e.path().filename().string()});
                ++literal;
            }
        }
    EXPECT_GT(literal, 5u);

    // Names the code puts together or picks by state.
    auto add = [&](const std::string& atlas, const std::vector<std::string>& names, const std::string& where) {
        for (const auto& n : names) uses.push_back({atlas, n, where});
    };
    // The table columns follow the CSV files by themselves, but the literal lists further down are
    // kept by hand: a name the code newly picks by state is checked only once it is added here.
    add("Song", Column("song_list", "icon"), "song_list.csv icon (the song list's covers)");
    add("Common", Column("scene_list", "sceneTitle"), "scene_list.csv sceneTitle (the song list's scene picture)");
    add("Equip", Column("scene_list", "icon"), "scene_list.csv icon (the store)");
    add("Equip", Column("equip_list", "icon"), "equip_list.csv icon (the store)");
    add("Main", {"bg0", "bg1"}, "MainBGViewCtrl (the menu's two grounds)");
    add("Song",
        {"hot", "sole", "clear", "difficulty", "mine", "liebiaodi", "js_lb", "dujia_di", "dujia_di2", "dujia_di3"},
        "SongItemView / SongView (row badges and grounds)");
    add("account", {"cover", "hot", "sole", "liebiaodi", "js_lb", "dujia_di", "dujia_di2", "dujia_di3", "play", "stop"},
        "AccountList (suggestion rows)");

    std::vector<std::string> missing;
    for (const Use& u : uses) {
        const auto a = atlases.find(u.atlas);
        // An atlas that wasn't built counts the same as a missing sprite. Misses are gathered
        // rather than asserted one by one, so a single run lists them all, each with the place
        // that asks for it.
        if (a == atlases.end() || !a->second.count(u.name))
            missing.push_back("Atlas/" + u.atlas + ":" + u.name + " (" + u.where + ")");
    }
    // The lambda is called on the spot, but the streamed message is evaluated only when the
    // expectation fails.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string s = "not in the built atlases:";
        for (const auto& m : missing) s += "\n  " + m;
        return s;
    }();
}
