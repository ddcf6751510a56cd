#pragma once
// Walks the scene graph and the canvases into one draw list per frame: for every enabled
// camera in depth order, the world geometry on the layers it draws (in perspective or
// orthographic projection, with depth), then the canvases it draws, in sibling order; last
// the canvases drawn straight onto the screen. A world slot in one of a camera's canvases
// (eng::WorldSlot) moves that camera's world to its place among the canvas graphics. Nodes on
// the hidden-UI layer are never drawn.
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/glyphs.h"
#include "engine/gfx/text_layout.h"
#include "engine/gfx/texture_registry.h"
#include "engine/gfx/world_sink.h"
#include "engine/render/renderables.h"
#include "engine/ui/raycast.h"

namespace eng::gfx {

// The view-projection a camera draws the world with (design aspect).
Mat4 CameraViewProjection(const Camera& cam);

class FrameBuilder {
public:
    // Reuses out's storage. glyphs may be null (texts then show placeholders).
    void Build(DrawList& out, TextureRegistry& textures, GlyphSource* glyphs);

private:
    void CollectCameras(Node* n);
    void AddWorld(DrawList& out, const Camera& cam, const Mat4& viewProj, TextureRegistry& textures);
    void CanvasItems(DrawList& out, const Camera* cam, TextureRegistry& textures, GlyphSource* glyphs);
    void FlushWorld(DrawList& out, const Camera& cam);
    const Camera* DrawnBy(const UIDrawItem& item) const;  // null: straight onto the screen
    bool Hidden(const UIDrawItem& item) const;            // on the hidden-UI layer
    void AddImage(DrawList& out, const UIDrawItem& item, const Image& img, TextureRegistry& textures);
    void AddText(DrawList& out, const UIDrawItem& item, const Text& text, GlyphSource* glyphs);

    std::vector<Camera*> cameras_;
    Renderables renderables_;
    std::vector<Vec3> points_;
    std::vector<UIDrawItem> ui_;
    std::vector<char> uiDone_;
    std::vector<PlacedGlyph> glyphs_;
    TextLayout layout_;
    WorldSink sink_;
    int hideLayer_ = -1;
};

}  // namespace eng::gfx
