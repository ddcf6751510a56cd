/*
 * Checks how node templates, atlases and materials are read from JSON in temporary directories. A
 * test creates a Roots first, which points resource lookup at a fresh base and overlay, then puts
 * files there with Write, loads them through eng::Assets and inspects the result. Good input is
 * judged by the nodes and values it builds, bad input by the null result, the error text and the
 * log. World and log are shared by the whole process, so the table tests call eng::ResetAll before
 * the next row.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "engine/res/assets.h"
#include "engine/reset.h"
#include "engine/resources.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {
// The stream is a temporary, so the file is flushed and closed by the end of its statement and can
// be loaded right after the call. An ofstream creates no directories, hence create_directories
// first.
void Write(const fs::path& root, const std::string& rel, const std::string& text) {
    const fs::path f = root / "Resources" / rel;
    fs::create_directories(f.parent_path());
    std::ofstream(f) << text;
}

// Holds both temporary directories, so it has to stay in scope for as long as a test loads from
// them.
struct Roots {
    testing_support::TempDir base, overlay;
    Roots() {
        eng::Resources::SetRoots(base.path(), overlay.path());
        eng::Log::SetEnabled(true);
        eng::Log::SetSink(nullptr);
    }
};

// The ScrollRect names View and View/Content by path although those nodes come later in the text,
// so its references can be resolved only once the children exist. The positions checked below
// follow from the sizes, anchors and pivots here.
const char* kPanel = R"({
  "name": "Panel", "layer": 5,
  "components": [{"type": "RectTransform", "sizeDelta": [400, 300]}, {"type": "Canvas"}, {"type": "GraphicRaycaster"},
                 {"type": "ScrollRect", "content": "View/Content", "viewport": "View", "horizontal": false}],
  "children": [
    {"name": "View", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                    {"type": "RectMask"}],
     "children": [{"name": "Content", "components": [{"type": "RectTransform"}, {"type": "VerticalLayoutGroup", "spacing": 8, "padding": [1, 2, 3, 4]}]}]},
    {"name": "Title", "active": false, "position": [0, 120, 0],
     "components": [{"type": "RectTransform"}, {"type": "Text", "text": "<size=30>Hi</size>", "color": "#FF0000"}]},
    {"name": "Close", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                      "anchoredPosition": [-10, -10], "sizeDelta": [60, 60]},
                                     {"type": "Image", "sprite": "Atlas/Test:close", "color": [1, 1, 1, 0.5]},
                                     {"type": "Button", "targetGraphic": ""}]},
    {"name": "Row", "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                                    "anchoredPosition": [0, -10], "sizeDelta": [200, 80]}],
     "children": [{"name": "Ground", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]}
  ]})";
}  // namespace

TEST(Templates, BuildTheTreeWithComponentsAndReferences) {
    Roots r;
    Write(r.base.path(), "Atlas/Test.json", R"({"texture": "Test.png", "sprites": {"close": [0, 0, 64, 64]}})");
    Write(r.base.path(), "Prefabs/UI/Panel.json", kPanel);
    eng::Node* root = eng::Assets::Instantiate("Prefabs/UI/Panel");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layer(), 5);
    auto* scroll = root->GetComponent<eng::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->content, eng::RectTransform::Of(root->Find("View/Content")));
    EXPECT_EQ(scroll->viewport, eng::RectTransform::Of(root->Find("View")));
    EXPECT_FALSE(scroll->horizontal);
    auto* layout = root->Find("View/Content")->GetComponent<eng::VerticalLayoutGroup>();
    EXPECT_FLOAT_EQ(layout->spacing, 8);
    // The padding is [1, 2, 3, 4] and its third entry is the top; a reader that put the top first
    // would give 1.
    EXPECT_FLOAT_EQ(layout->padding.top, 3);
    eng::Node* title = root->Find("Title");
    EXPECT_FALSE(title->activeSelf());
    EXPECT_FLOAT_EQ(title->localPosition().y, 120);
    // #FF0000 carries no alpha, and the colour must then come out opaque.
    EXPECT_EQ(title->GetComponent<eng::Text>()->color, (eng::Color{1, 0, 0, 1}));
    eng::Node* close = root->Find("Close");
    // The panel is 400 wide, so its right edge lies 200 from its centre. Close is anchored there
    // with its pivot on its own right edge, and the -10 offset brings it to 190.
    EXPECT_FLOAT_EQ(close->localPosition().x, 200 - 10);
    auto* img = close->GetComponent<eng::Image>();
    // Only the atlas JSON was written, not Test.png, so the sprite has to resolve without its
    // texture file.
    ASSERT_TRUE(img->sprite);
    EXPECT_EQ(img->sprite->name, "close");
    EXPECT_FLOAT_EQ(img->sprite->width, 64);
    EXPECT_EQ(close->GetComponent<eng::Button>()->targetGraphic, nullptr);  // "" is the root: no graphic there
    // A stretched child without a position covers its parent, whose pivot is its top edge.
    eng::Node* ground = root->Find("Row/Ground");
    EXPECT_FLOAT_EQ(ground->localPosition().x, 0);
    // Row is 80 high and Ground fills it, so Ground's centre lies 80 / 2 = 40 below Row's top
    // edge.
    EXPECT_FLOAT_EQ(ground->localPosition().y, -40);
    // A second instance is independent.
    eng::Node* second = eng::Assets::Instantiate("Prefabs/UI/Panel");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Find("Close"), close);
}

TEST(Templates, BadFilesAreRefusedNamingFileAndNode) {
    // The numeric rows fail at different stages. 1e400 overflows a double, so the JSON parser
    // refuses it, at byte 32, the last digit of the number. 1e300 is a valid double but too large
    // for a float, as is -1e39, so the property check refuses those. Layer 4294967301 is 2^32 + 5:
    // cut to 32 bits it would pass as layer 5.
    struct Case {
        const char* json;
        // A fragment of the message, not the whole. Node paths start at the root, as in A/B, and a
        // node without a name appears as "?".
        const char* wantInError;
    } cases[] = {
        {R"({"name": "A", "components": [{"type": "Wobbler"}]})", R"(node "A": unknown component "Wobbler")"},
        {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Image", "fillAmount": "full"}]}]})",
         R"(node "A/B": Image: property "fillAmount" must be a number)"},
        {R"({"name": "A", "components": [{"type": "Text", "txt": "x"}]})", R"(Text: unknown property "txt")"},
        {R"({"name": "A", "children": {"name": "B"}})", R"(node "A": "children" must be an array)"},
        {R"({"name": "A", "children": [{"components": []}]})", R"(node "A/?": a node needs a non-empty "name")"},
        {R"({"name": "A", "components": [{"type": "ScrollRect", "content": "Nope"}]})", R"(names no node "Nope")"},
        {R"({"name": "A", "layer": "NoSuchLayer"})", R"("layer" must name a defined layer)"},
        {R"({"name": "A", "colour": 1})", R"(unknown key "colour")"},
        {R"({"name": "A", "components": [{"type": "Image", "imageType": "Round"}]})",
         R"(is not one of the allowed names)"},
        {R"({"name": "A", )", "invalid JSON"},
        {R"({"name": "A", "position": [1e400, 0, 0]})",
         "invalid JSON at byte 32 (line 1, column 32): number out of range"},
        {R"({"name": "A", "position": [1e300, 0, 0]})", R"(node "A": "position" must be [x, y, z])"},
        {R"({"name": "A", "layer": 4294967301})", R"("layer" must name a defined layer)"},
        {R"({"name": "A", "components": [{"type": "Image", "fillAmount": -1e39}]})",
         R"("fillAmount" must be a number)"},
    };
    for (const auto& c : cases) {
        Roots r;
        Write(r.base.path(), "Prefabs/Bad.json", c.json);
        // Counted before either attempt, so a root left behind by a failed build would show up as
        // a difference.
        const std::size_t roots = eng::World::Get().rootCount();
        std::string err;
        EXPECT_EQ(eng::Assets::LoadTemplate("Prefabs/Bad", &err), nullptr) << c.json;
        // The message quotes the resource path as the caller gave it, without the .json ending.
        EXPECT_NE(err.find("\"Prefabs/Bad\""), std::string::npos) << err;
        EXPECT_NE(err.find(c.wantInError), std::string::npos) << err;
        EXPECT_EQ(eng::Assets::Instantiate("Prefabs/Bad"), nullptr);
        EXPECT_EQ(eng::World::Get().rootCount(), roots);  // nothing half-built
        ASSERT_FALSE(eng::Log::history().empty());
        EXPECT_EQ(eng::Log::history().back().level, eng::LogLevel::Error);
        // Runs while r still exists, so the reset comes before the temporary directories go out of
        // scope.
        eng::ResetAll();
    }
}

TEST(Templates, GameCodeRegistersItsOwnComponents) {
    struct Spinner : eng::Component {
        float speed = 0;
    };
    // Registration has to come before the load, because a template with an unknown component type
    // is refused. The JSON uses the registered string, not the C++ type name, and the callback
    // copies its properties into the new component.
    eng::ComponentRegistry::Register<Spinner>("TestSpinner",
                                              [](Spinner& s, eng::PropReader& r) { r.Float("speed", s.speed); });
    Roots r;
    Write(r.base.path(), "Prefabs/S.json", R"({"name": "S", "components": [{"type": "TestSpinner", "speed": 2.5}]})");
    eng::Node* n = eng::Assets::Instantiate("Prefabs/S");
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->GetComponent<Spinner>()->speed, 2.5f);
}

TEST(Resources, OverlayFirstMissingIsNullAndLogged) {
    Roots r;
    Write(r.base.path(), "Atlas/Song.json", R"({"sprites": {"a": [0, 0, 1, 1]}})");
    Write(r.overlay.path(), "Atlas/Song.json", R"({"sprites": {"b": [0, 0, 2, 2]}})");
    auto atlas = eng::Assets::LoadAtlas("Atlas/Song");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->GetSprite("b"));
    // The overlay's file replaces the base's file whole. The two are not merged, so sprite "a"
    // from the base cannot be found.
    EXPECT_FALSE(atlas->GetSprite("a"));
    EXPECT_FALSE(eng::Assets::LoadSprite("Atlas/Song:nope"));

    EXPECT_EQ(eng::Assets::LoadAtlas("Atlas/Missing"), nullptr);
    EXPECT_EQ(eng::Log::history().back().text, "atlas not found: Atlas/Missing");
    EXPECT_EQ(eng::Assets::LoadTemplate("Prefabs/None"), nullptr);
    EXPECT_EQ(eng::Log::history().back().text, "template not found: Prefabs/None");

    Write(r.base.path(), "Materials/Blue.json", R"({"shader": "Unlit", "color": [0, 0, 1, 1]})");
    auto m1 = eng::Assets::LoadMaterial("Materials/Blue");
    // m1 is still held here, so a different pointer really means a second object and not a reused
    // address.
    auto m2 = eng::Assets::LoadMaterial("Materials/Blue");
    ASSERT_TRUE(m1 && m2);
    EXPECT_NE(m1, m2);  // read anew each time
    // The file sets no name; it comes from the last part of the path.
    EXPECT_EQ(m1->name, "Blue");
    EXPECT_FLOAT_EQ(m1->color.b, 1);
    EXPECT_EQ(eng::Assets::LoadText("csv/none"), nullptr);
}

// Numbers JSON or a float cannot hold refuse the atlas or material, naming it (and the position).
TEST(Resources, AtlasAndMaterialNumbersThatDoNotFit) {
    // As with templates, 1e400 is stopped by the JSON parser, which can give a position: column 30
    // is the last digit of the number. 1e300 parses and is stopped by the check on the sprite's
    // rectangle, which names the sprite instead.
    struct Case {
        const char* path;
        const char* json;
        const char* want;
    } cases[] = {
        {"Atlas/Huge", R"({"sprites": {"a": [0, 0, 1e400, 1]}})", "(line 1, column 30): number out of range"},
        {"Atlas/Wide", R"({"sprites": {"a": [0, 0, 1e300, 1]}})", R"(sprite "a" must be [x, y, width, height])"},
        {"Materials/Huge", R"({"color": [1e400, 0, 0, 1]})", "number out of range"},
    };
    for (const auto& c : cases) {
        Roots r;
        Write(r.overlay.path(), std::string(c.path) + ".json", c.json);
        std::string err;
        // The start of the path picks the loader, so a new row has to begin with "Atlas" or it is
        // loaded as a material.
        const bool loaded = std::string(c.path).starts_with("Atlas")
                                ? eng::Assets::LoadAtlas(c.path, &err) != nullptr
                                : eng::Assets::LoadMaterial(c.path, &err) != nullptr;
        EXPECT_FALSE(loaded) << c.path;
        EXPECT_NE(err.find(std::string("\"") + c.path + "\""), std::string::npos) << err;
        EXPECT_NE(err.find(c.want), std::string::npos) << err;
        eng::ResetAll();
    }
}
