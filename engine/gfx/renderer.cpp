/*
 * Hands each picture file a template lists to PrefetchFile, which skips empty names.
 */
#include "engine/gfx/renderer.h"

#include "engine/res/template.h"

namespace eng::gfx {

void Renderer::Prefetch(const Template& t) {
    for (const std::string& file : t.pictures()) PrefetchFile(file);
}

}  // namespace eng::gfx
