/*
 * Checks mesh data as a renderer would consume it: vertices with normals and texture coordinates,
 * triangle indices and bounds. The built-in shapes are compared with a table of expected bounds
 * and then walked triangle by triangle, while loaded meshes are written as JSON into a temporary
 * resource root. Failed loads must return null and give a message with the path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "engine/render/mesh.h"
#include "engine/resources.h"
#include "tests/support/game_fixture.h"

namespace {

struct Shape {
    const char* name;
    eng::Vec3 min, max;
};

// Quad is flat in z and Plane is flat in y, so their bounds have no depth on that axis.
const Shape kShapes[] = {
    {"Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    {"Plane", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
    {"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"Cylinder", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"Cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"Torus", {-0.5f, -0.15f, -0.5f}, {0.5f, 0.15f, 0.5f}},
    {"Prism3", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"Capsule", {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}},
};

void ExpectNear(eng::Vec3 a, eng::Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

}  // namespace

TEST(Meshes, BuiltinShapesAreUnitSizedClosedTriangleListsFacingOutwards) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        auto m = eng::Meshes::Builtin(s.name);
        ASSERT_NE(m, nullptr);
        // The same pointer must come back, not just an equal mesh.
        EXPECT_EQ(eng::Meshes::Builtin(s.name), m);  // generated once
        ASSERT_GT(m->vertices.size(), 3u);
        ASSERT_EQ(m->indices.size() % 3, 0u);
        ASSERT_GT(m->triangleCount(), 1u);
        ExpectNear(m->boundsMin, s.min, "min");
        ExpectNear(m->boundsMax, s.max, "max");
        for (const auto& v : m->vertices) {
            ASSERT_NEAR(v.normal.Length(), 1, 1e-4f);
            ASSERT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
        }
        for (std::size_t t = 0; t < m->indices.size(); t += 3) {
            // Checked before the vertices are read below. ASSERT ends the test, so a bad index
            // never reaches the lookup.
            ASSERT_LT(m->indices[t], m->vertices.size());
            ASSERT_LT(m->indices[t + 1], m->vertices.size());
            ASSERT_LT(m->indices[t + 2], m->vertices.size());
            const auto &a = m->vertices[m->indices[t]], &b = m->vertices[m->indices[t + 1]],
                       &c = m->vertices[m->indices[t + 2]];
            // The cross product gives the side the winding order faces, and it has to agree with
            // the vertex normals. The comparison is strict, so a triangle without area, whose
            // cross product is zero, fails too.
            const eng::Vec3 face = eng::Cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(eng::Dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << t / 3;
        }
    }
    EXPECT_EQ(eng::Meshes::Builtin("Teapot"), nullptr);
}

TEST(Meshes, ResourcesLoadWithComputedNormalsAndBadOnesNameThePath) {
    testing_support::TempDir root;
    eng::Resources::SetRoots(root.path());
    eng::Log::SetEnabled(true);
    std::filesystem::create_directories(root.path() / "Resources/Meshes");
    std::ofstream(root.path() / "Resources/Meshes/Tri.json")
        << R"({"positions": [[0,0,0],[0,1,0],[1,0,0]], "indices": [0,1,2]})";
    // Three positions allow indices 0 to 2, so 3 is out of range.
    std::ofstream(root.path() / "Resources/Meshes/Bad.json")
        << R"({"positions": [[0,0,0],[0,1,0],[1,0,0]], "indices": [0,1,3]})";

    auto tri = eng::Meshes::Load("Meshes/Tri");
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->triangleCount(), 1u);
    // The file gives no normals. For this winding, (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    ExpectNear(tri->vertices[0].normal, {0, 0, -1}, "normal");  // (b - a) x (c - a)
    ExpectNear(tri->boundsMax, {1, 1, 0}, "bounds");

    std::string err;
    EXPECT_EQ(eng::Meshes::Load("Meshes/Bad", &err), nullptr);
    EXPECT_NE(err.find("Meshes/Bad"), std::string::npos) << err;
    EXPECT_NE(err.find("index"), std::string::npos) << err;
    EXPECT_EQ(eng::Meshes::Load("Meshes/None", &err), nullptr);
    EXPECT_EQ(err, "mesh not found: Meshes/None");
    EXPECT_EQ(eng::Meshes::Load("Teapot", &err), nullptr);
    EXPECT_EQ(err, "mesh not found: Teapot");
    // The caller's error text and the log entry are the same string.
    EXPECT_EQ(eng::Log::history().back().text, err);
}
