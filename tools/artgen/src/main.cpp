// laneshot-artgen: paints the game's pictures and builds its meshes from the packed tables and
// templates of the source tree, into a resources tree (the build's assets).
//   laneshot-artgen --source assets/Resources --out build/assets/Resources
// With --icons DIR it draws only the game's desktop icon there (SVG and PNGs).
//   laneshot-artgen --icons build/icons
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app_icon.h"
#include "atlas.h"
#include "tables.h"
#include "ui_art.h"
#include "world_art.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    fs::path source, out, icons;
    const char* usage = "usage: laneshot-artgen --source RESOURCES_DIR --out RESOURCES_DIR | --icons DIR\n";
    // An option counts only when a value follows it, so a trailing "--out" falls through to the
    // usage text and exit code 2. A repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--source" && i + 1 < argc)
            source = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--icons" && i + 1 < argc)
            icons = argv[++i];
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // Icon mode returns before the tables, templates or SDL are touched, so --source and --out
    // have no effect alongside --icons.
    if (!icons.empty()) {
        std::string why;
        std::error_code ec;
        fs::create_directories(icons, ec);
        if (!art::WriteAppIcons(icons.string(), &why)) {
            std::fprintf(stderr, "laneshot-artgen: %s\n", why.c_str());
            return 1;
        }
        return 0;
    }
    if (source.empty() || out.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // Prints the reason and returns 1, so a failed step can end main in one statement; exit code 2
    // is kept for a wrong command line.
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "laneshot-artgen: %s\n", why.c_str());
        return 1;
    };
    std::string why;
    art::Tables tables;
    if (!art::ReadTables(source / "csv", &tables, &why)) return fail(why);
    const auto uses = art::ScanTemplates(source / "Prefabs", &why);
    // ScanTemplates returns a list rather than a status, so a filled `why` is its failure signal.
    // That needs `why` to be still empty after a successful ReadTables.
    if (!why.empty()) return fail(why);
    // Zero flags start no SDL subsystem, so no window or audio device is opened.
    if (SDL_Init(0) != 0) return fail(std::string("SDL did not start: ") + SDL_GetError());
    if (!art::InitText(&why)) return fail(why);

    art::Catalogue sprites;
    std::vector<std::string> notes;
    art::BuildUiSprites(sprites, tables, uses, &notes);
    // Notes are printed for information and do not stop the run.
    for (const std::string& n : notes) std::printf("laneshot-artgen: %s\n", n.c_str());
    if (!art::WriteAtlases(sprites, out, &why)) return fail(why);
    art::WorldArtCounts world;
    if (!art::WriteWorldArt(source, out, &world, &why)) return fail(why);

    art::ShutdownText();
    SDL_Quit();
    // The time covers everything from reading the tables to shutting SDL down.
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "laneshot-artgen: %zu sprites in %zu atlases, %d scene textures, %d meshes, %d other textures in %.1f s\n",
        sprites.sprites().size(), sprites.atlases().size(), world.sceneTextures, world.meshes, world.textures, s);
    return 0;
}
