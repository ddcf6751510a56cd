#pragma once
// What a host with pixels draws with. Each frame the renderer's frame builder walks the
// world into one draw list, which the backend submits (engine/backend/sdl: OpenGL).
#include "engine/gfx/draw_list.h"
#include "engine/gfx/frame_builder.h"
#include "engine/gfx/glyphs.h"
#include "engine/gfx/texture_registry.h"

namespace eng::gfx {

class Renderer {
public:
    virtual ~Renderer() = default;
    // Builds this frame's draw list from the world and draws it.
    void RenderFrame() {
        builder_.Build(list_, textures_, glyphs());
        Draw(list_);
    }
    TextureRegistry& textures() { return textures_; }
    // The list of the last frame drawn (draw calls, state changes).
    const DrawList& lastFrame() const { return list_; }

    virtual GlyphSource* glyphs() = 0;
    virtual void Draw(const DrawList& list) = 0;

protected:
    TextureRegistry textures_;

private:
    FrameBuilder builder_;
    DrawList list_;
};

}  // namespace eng::gfx
