/*
 * Checks the way from JSON files to render components: templates, materials, textures, meshes and
 * animation clips. Each test creates Roots first, which points Resources at a temporary folder and
 * fills it with a few shared files, then writes its own files and loads them through Assets. Good
 * input is checked property by property. Bad input must give an exact or partial message that
 * names the file and, for templates, the node.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "engine/render/animation.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/res/assets.h"
#include "engine/resources.h"
#include "tests/support/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// Has to be created before anything is loaded, because its constructor sets the resource root for
// the whole process. The files it writes are the ones kEffect and the later tests refer to.
struct Roots {
    testing_support::TempDir base;
    Roots() {
        eng::Resources::SetRoots(base.path());
        eng::Log::SetEnabled(true);
        Write("Materials/Red.json",
              R"({"shader": "Lit", "color": [1, 0, 0, 1], "texture": "Textures/Dot", "emission": 0.5})");
        Write("Materials/Glow.json", R"({"shader": "Additive"})");
        Write(
            "Animations/Spin.json",
            R"({"wrapMode": "Loop", "curves": [{"property": "localEulerAngles", "keys": [[0, 0,0,0], [1, 0,360,0]]}]})");
        // A 4 x 2 PNG header is all a headless run reads.
        const unsigned char png[24] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13,
                                       'I',  'H', 'D', 'R', 0,  0,  0,  4,  0, 0, 0, 2};
        fs::create_directories(base.path() / "Resources/Textures");
        // Binary mode matters: on Windows, text mode would turn a newline byte into two and shift
        // the bytes after it.
        std::ofstream(base.path() / "Resources/Textures/Dot.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png), 24);
    }
    // The path is relative to Resources. Missing folders are created and an existing file is
    // replaced, which lets a loop reuse one name for many cases.
    void Write(const std::string& rel, const std::string& text) const {
        const fs::path f = base.path() / "Resources" / rel;
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
    }
};

// Mixes the accepted spellings on purpose: short names ("Red") and full ones ("Materials/Glow"),
// single numbers and [min, max] pairs, colours as arrays and as hex text.
const char* kEffect = R"({
  "name": "Effect",
  "components": [
    {"type": "MeshRenderer", "mesh": "Cube", "material": "Red", "color": [1, 1, 1, 0.5], "emission": 1},
    {"type": "Animator", "clip": "Spin", "speed": 2, "enabled": false}],
  "children": [
    {"name": "Sparks", "components": [
      {"type": "ParticleSystem", "duration": 2, "loop": false, "playOnAwake": false, "rate": 0,
       "bursts": [{"time": 0, "count": 30}, {"time": 0.5, "count": 5, "cycles": 3, "interval": 0.1}],
       "startLifetime": [0.5, 1], "startSpeed": 3, "startSize": [0.1, 0.2], "startColor": [[1,0,0,1], "#00FF00"],
       "shape": {"type": "Sphere", "radius": 0.5}, "gravity": 1, "simulationSpace": "World", "maxParticles": 64,
       "additive": true, "endColor": [1, 1, 1, 0], "endSize": 0, "material": "Materials/Glow"}]},
    {"name": "Line", "components": [
      {"type": "LineRenderer", "positions": [[0,0,0], [0,1,0], [0,2,0]], "widthStart": 0.2, "widthEnd": 0,
       "color": [0, 0, 1, 1], "useWorldSpace": false},
      {"type": "PlayableDirector", "clip": "Animations/Spin", "loop": true, "playOnAwake": false}]}
  ]})";

}  // namespace

TEST(RenderTemplates, EveryWorldComponentLoadsWithItsProperties) {
    Roots r;
    r.Write("Prefabs/Effects/Effect.json", kEffect);
    eng::Node* root = eng::Assets::Instantiate("Prefabs/Effects/Effect");
    ASSERT_NE(root, nullptr);

    auto* mr = root->GetComponent<eng::MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    // Compares pointers: the template uses the shared built-in mesh and makes no copy.
    EXPECT_EQ(mr->mesh, eng::Meshes::Builtin("Cube"));
    ASSERT_NE(mr->sharedMaterial, nullptr);
    EXPECT_EQ(mr->sharedMaterial->kind, eng::ShaderKind::Lit);
    // Material and renderer colour are multiplied: (1, 0, 0, 1) * (1, 1, 1, 0.5).
    EXPECT_EQ(mr->finalColor(), (eng::Color{1, 0, 0, 0.5f}));
    // Emission is added instead: 0.5 from the material and 1 from the renderer.
    EXPECT_FLOAT_EQ(mr->finalEmission(), 1.5f);
    ASSERT_NE(mr->mainTexture(), nullptr);
    EXPECT_EQ(mr->mainTexture()->width, 4);
    EXPECT_EQ(mr->mainTexture()->height, 2);

    auto* anim = root->GetComponent<eng::Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->enabled());
    EXPECT_FLOAT_EQ(anim->speed, 2);
    EXPECT_EQ(anim->clip->name, "Spin");

    auto* ps = root->Find("Sparks")->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->loop);
    EXPECT_EQ(ps->bursts.size(), 2u);
    EXPECT_EQ(ps->bursts[1].cycles, 3);
    EXPECT_FLOAT_EQ(ps->startLifetime.max, 1);
    // The hex form has no alpha digits, so alpha becomes 1.
    EXPECT_EQ(ps->startColor.max, (eng::Color{0, 1, 0, 1}));
    EXPECT_EQ(ps->shape.type, eng::ParticleShape::Sphere);
    EXPECT_EQ(ps->simulationSpace, eng::SimulationSpace::World);
    EXPECT_EQ(ps->maxParticles, 64);
    EXPECT_TRUE(ps->additive);
    EXPECT_EQ(ps->material->renderQueue, 3000);

    auto* line = root->Find("Line")->GetComponent<eng::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(2), (eng::Vec3{0, 2, 0}));
    // The single "color" property reaches the end colour as well as the start.
    EXPECT_EQ(line->colorEnd, (eng::Color{0, 0, 1, 1}));
    EXPECT_FALSE(line->useWorldSpace);
    auto* dir = root->Find("Line")->GetComponent<eng::PlayableDirector>();
    ASSERT_NE(dir, nullptr);
    EXPECT_TRUE(dir->loop);
    EXPECT_TRUE(dir->isPlaying() == false);
}

TEST(RenderTemplates, BadPropertiesAndMissingResourcesAreRefusedNamingFileAndNode) {
    Roots r;
    // The material itself parses. Its missing texture makes the load fail, and the message names
    // both.
    r.Write("Materials/NoTex.json", R"({"texture": "Textures/Gone"})");
    struct Case {
        const char* component;
        const char* error;
    };
    // Each row is one component with one mistake and the part of the message that must appear.
    // Unknown properties are errors, so a spelling like "colour" is reported and not silently
    // ignored.
    const Case cases[] = {
        {R"({"type": "MeshRenderer", "material": "Blue"})", "material not found: Materials/Blue"},
        {R"({"type": "MeshRenderer", "material": "NoTex"})",
         "material \"Materials/NoTex\": texture not found: Textures/Gone"},
        {R"({"type": "MeshRenderer", "colour": [1, 1, 1, 1]})", "MeshRenderer: unknown property \"colour\""},
        {R"({"type": "ParticleSystem", "startSpeed": [1, 2, 3]})",
         "property \"startSpeed\" must be a number or [min, max]"},
        {R"({"type": "ParticleSystem", "shape": "Donut"})", "property \"shape\" must be"},
        {R"({"type": "ParticleSystem", "bursts": [{"time": 0, "count": 3, "every": 1}]})",
         "property \"bursts\" must be"},
        {R"({"type": "ParticleSystem", "simulationSpace": "Screen"})",
         "property \"simulationSpace\" is not one of the allowed names"},
        {R"({"type": "ParticleSystem", "maxParticles": -1})", "property \"maxParticles\" must not be negative"},
        {R"({"type": "ParticleSystem", "emission": 3})", "ParticleSystem: unknown property \"emission\""},
        {R"({"type": "LineRenderer", "positions": [[0, 0]]})", "property \"positions\" must be [[x, y, z], ...]"},
        {R"({"type": "Animator", "clip": "Wave"})", "animation clip not found: Animations/Wave"},
        {R"({"type": "PlayableDirector", "loop": 1})", "property \"loop\" must be true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        r.Write("Prefabs/Bad.json",
                std::string(R"({"name": "Root", "children": [{"name": "Fx", "components": [)") + c.component + "]}]}");
        // Every case rewrites the same path, so the cache is emptied to make the load read the new
        // file.
        eng::Assets::ClearCache();
        std::string err;
        EXPECT_EQ(eng::Assets::LoadTemplate("Prefabs/Bad", &err), nullptr);
        // rfind with position 0 can match only at the start, so this is a prefix test. The bad
        // component sits on a child to show that the message gives the full node path.
        EXPECT_EQ(err.rfind("template \"Prefabs/Bad\": node \"Root/Fx\": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
}

// Unlike a missing material, a mesh that cannot be had does not fail the template. The renderer
// gets the cube, is marked as a placeholder, and the error goes to the log.
TEST(RenderTemplates, AMissingMeshIsNamedAndStandsInAsAPlaceholder) {
    Roots r;
    r.Write("Meshes/Broken.json", R"({"positions": [[0, 0, 0]], "indices": [0, 1]})");
    // An unknown shape name, a file that does not exist, and a file whose indices do not fit its
    // single vertex.
    for (const char* mesh : {"Teapot", "Meshes/Gone", "Meshes/Broken"}) {
        SCOPED_TRACE(mesh);
        r.Write("Prefabs/Odd.json",
                std::string(R"({"name": "Root", "components": [{"type": "MeshRenderer", "mesh": ")") + mesh + "\"}]}");
        eng::Assets::ClearCache();
        std::string err;
        auto t = eng::Assets::LoadTemplate("Prefabs/Odd", &err);
        ASSERT_NE(t, nullptr) << err;
        eng::Node* n = t->Instantiate(nullptr);
        auto* m = n->GetComponent<eng::MeshRenderer>();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->placeholder);
        ASSERT_NE(m->mesh, nullptr);
        EXPECT_EQ(m->mesh->name, "Cube");
        ASSERT_FALSE(eng::Log::history().empty());
        const auto& last = eng::Log::history().back();
        EXPECT_EQ(last.level, eng::LogLevel::Error);
        EXPECT_NE(last.text.find(mesh), std::string::npos) << last.text;
        n->Destroy();
    }
}

TEST(RenderResources, MissingOrMalformedMaterialsTexturesAndClipsNameThePath) {
    Roots r;
    r.Write("Materials/Odd.json", R"({"shader": "Toon"})");
    r.Write("Animations/Bad.json", R"({"curves": [{"property": "localScale", "keys": [[0, 1, 1]]}]})");
    struct Case {
        // The loaders return different pointer types, so each row wraps its call and reduces the
        // result to whether it is null.
        std::function<bool(std::string*)> load;
        const char* error;
    };
    const Case cases[] = {
        {[](std::string* e) { return eng::Assets::LoadMaterial("Materials/None", e) != nullptr; },
         "material not found: Materials/None"},
        {[](std::string* e) { return eng::Assets::LoadSharedMaterial("Materials/Odd", e) != nullptr; },
         "material \"Materials/Odd\": \"shader\" must be \"Unlit\", \"Lit\", \"Additive\" or \"Transparent\""},
        {[](std::string* e) { return eng::Assets::LoadTexture("Textures/None", e) != nullptr; },
         "texture not found: Textures/None"},
        {[](std::string* e) { return eng::Assets::LoadAnimationClip("Animations/None", e) != nullptr; },
         "animation clip not found: Animations/None"},
        {[](std::string* e) { return eng::Assets::LoadAnimationClip("Animations/Bad", e) != nullptr; },
         "animation clip \"Animations/Bad\": curve 0: each key must be [time, 3 value(s)]"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(c.load(&err));
        // The whole message is compared here, not a part of it. In the clip case, localScale needs
        // three values after the time and the key has two.
        EXPECT_EQ(err, c.error);
        EXPECT_EQ(eng::Log::history().back().text, c.error);
        EXPECT_EQ(eng::Log::history().back().level, eng::LogLevel::Error);
    }
    // The shared copy is cached; LoadMaterial hands out copies of it.
    auto shared = eng::Assets::LoadSharedMaterial("Materials/Red");
    // The same object again, so a change to it would show on every renderer that uses it.
    EXPECT_EQ(eng::Assets::LoadSharedMaterial("Materials/Red"), shared);
    auto copy = eng::Assets::LoadMaterial("Materials/Red");
    EXPECT_NE(copy.get(), shared.get());
    // The copy is shallow: it has its own material values but points to the same texture.
    EXPECT_EQ(copy->mainTexture, shared->mainTexture);
}

TEST(RenderResources, PropertyBlockOverridesTextureAndColourOfOneRenderer) {
    Roots r;
    r.Write("Textures/Scene1/Wall_T2.png", "not really a png");
    auto* a = eng::Node::Create("A")->AddComponent<eng::MeshRenderer>();
    auto* b = eng::Node::Create("B")->AddComponent<eng::MeshRenderer>();
    ASSERT_TRUE(a->SetMaterial("Red") && b->SetMaterial("Materials/Red"));
    // The short and the full name lead to one shared material, so the block set on a below is the
    // only thing that can tell the two apart.
    EXPECT_EQ(a->sharedMaterial, b->sharedMaterial);
    EXPECT_FALSE(a->SetMaterial("Nope"));
    EXPECT_NE(a->sharedMaterial, nullptr);  // a failed change keeps the old one

    eng::MaterialPropertyBlock block;
    block.SetTexture("_MainTex", eng::Assets::LoadTexture("Textures/Scene1/Wall_T2"));
    block.SetColor("_Color", {0, 1, 0, 1});
    a->SetPropertyBlock(block);
    block.Clear();  // the renderer keeps its own copy
    EXPECT_EQ(a->mainTexture()->path, "Textures/Scene1/Wall_T2");
    EXPECT_EQ(a->mainTexture()->width, 0);  // not a PNG: size unknown, the renderer finds out
    // The block's colour replaces the material's. Multiplying green with the red material would
    // have given black.
    EXPECT_EQ(a->finalColor(), (eng::Color{0, 1, 0, 1}));
    EXPECT_EQ(b->mainTexture()->path, "Textures/Dot");
    EXPECT_EQ(b->finalColor(), (eng::Color{1, 0, 0, 1}));
    a->GetPropertyBlock(block);
    // The block was cleared above, so what it holds now was read back from the renderer.
    EXPECT_FALSE(block.isEmpty());
}
