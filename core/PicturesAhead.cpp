/*
 * Turns a view id, a scene name, the pool table or a single file name into prefetch requests on
 * the host's renderer. Each call looks the renderer up afresh and does nothing when the loop has
 * no host or the host has no renderer.
 */
#include "core/PicturesAhead.h"

#include "core/PoolMgr.h"
#include "engine/gfx/renderer.h"
#include "engine/loop.h"
#include "engine/res/assets.h"
#include "engine/res/scene.h"

namespace PicturesAhead {

namespace {

eng::gfx::Renderer* Renderer() {
    eng::Host* host = eng::FrameLoop::Get().host();
    return host ? host->renderer() : nullptr;
}

}  // namespace

bool Drawing() { return Renderer() != nullptr; }

void View(UIView view) {
    eng::gfx::Renderer* r = Renderer();
    const char* path = InfoOf(view).path;
    if (!r || !path || !*path) return;
    if (auto t = eng::Assets::LoadTemplate(path)) r->Prefetch(*t);
}

void Template(UIView view) {
    const char* path = InfoOf(view).path;
    if (Renderer() && path && *path) eng::Assets::LoadTemplate(path);
}

void Scene(std::string_view name) {
    if (eng::gfx::Renderer* r = Renderer())
        for (const std::string& file : eng::Scenes::Pictures(name)) r->PrefetchFile(file);
}

void Pools() {
    eng::gfx::Renderer* r = Renderer();
    if (!r) return;
    // Ids in the gap between LX and Unit (29 to 999) have no row in the pool table, so they come
    // back with an empty path and are skipped below.
    for (int t = 1; t < static_cast<int>(PoolType::Unit); ++t) {
        const std::string path = PoolTemplatePath(static_cast<PoolType>(t));
        // Empty for ids without a template; a folder for the weapons, chosen at the run.
        if (path.empty() || path.back() == '/') continue;
        if (auto tpl = eng::Assets::LoadTemplate(path)) r->Prefetch(*tpl);
    }
}

void File(const std::string& file) {
    if (eng::gfx::Renderer* r = Renderer()) r->PrefetchFile(file);
}

}  // namespace PicturesAhead
