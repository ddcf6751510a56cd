#pragma once
// What a host with pixels draws with. Each frame the renderer's frame builder walks the
// world into one draw list, which the backend submits (engine/backend/sdl: OpenGL).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/frame_builder.h"
#include "engine/gfx/glyphs.h"
#include "engine/gfx/texture_registry.h"
#include "engine/math.h"

namespace eng {
class Camera;
class Mesh;
class Template;
struct Material;
}  // namespace eng

namespace eng::gfx {

// Where one frame's drawing time went, part by part in the order drawn: "clear" (clearing and
// uploads), "world" (and "world 2", ... for more world cameras), "bloom", "compose" (the
// world's picture put where the canvases go, when a backend has that step), "canvas 1", ...,
// "text" (every canvas's glyphs together) and "present".
struct PassTime {
    std::string name;
    double ms = 0;
};
struct PassTimes {
    // True: the driver's timer queries (time on the graphics card). False: wall time on the
    // CPU with the driver finished after each part (software rasterisers, which draw on the
    // CPU, and drivers without timer queries).
    bool gpu = false;
    std::vector<PassTime> passes;
    double totalMs() const {
        double t = 0;
        for (const PassTime& p : passes) t += p.ms;
        return t;
    }
};

// What the renderer did with pictures in the last frame it drew.
struct PictureWork {
    int drawnUnready = 0;  // drawn before they were ready: decoded and handed over in the frame
    int handedOver = 0;    // asked-for pictures whose last part went to the driver
    int released = 0;      // idle pictures given back
    double unreadyMs = 0;  // the frame's wait for drawn pictures that were not ready
    double aheadMs = 0;    // the frame's share of handing asked-for pictures over
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Builds this frame's draw list from the world and draws it.
    // Builds this frame's draw list from the world and draws it, then tells the post-render
    // listeners.
    void RenderFrame() {
        builder_.Build(list_, textures_, glyphs());
        Draw(list_);
        RunPostRender();
    }
    // Told after every frame the renderer draws; a listener that returns false is dropped.
    void AddPostRender(std::function<bool(Renderer&)> f) { postRender_.push_back(std::move(f)); }
    std::size_t postRenderCount() const { return postRender_.size(); }

    // Draws a mesh with a material at once, outside the frame's list: `times` draw calls of it,
    // placed by model and seen through cam, over what the last frame drew. Returns the number
    // made; 0 when this renderer cannot draw on demand. For measuring how fast a device draws.
    virtual int DrawMeshNow(const Mesh& mesh, const Material& mat, const Mat4& model, const Camera& cam, int times) {
        (void)mesh, (void)mat, (void)model, (void)cam, (void)times;
        return 0;
    }
    TextureRegistry& textures() { return textures_; }
    // The list of the last frame drawn (draw calls, state changes).
    const DrawList& lastFrame() const { return list_; }

    virtual GlyphSource* glyphs() = 0;
    virtual void Draw(const DrawList& list) = 0;
    // Waits until everything submitted so far is drawn (a frame's true cost, for measuring).
    virtual void Finish() {}

    // Per-part timing of frames (a frame-rate display, the benchmarks); off by default, as
    // CPU timing holds the driver back after each part. The figures of a frame are there
    // once a later frame has been presented.
    virtual void SetPassTiming(bool on) { (void)on; }
    virtual const PassTimes& passTimes() const { return noTimes_; }
    // Bytes of the pictures the driver holds now (its copies, wherever it keeps them).
    virtual std::size_t textureBytes() const { return 0; }

    // Pictures ahead of time: one asked for is decoded on a worker thread and handed to the
    // driver a bounded part per frame, so the frame that first draws it finds it there. One
    // drawn before it is ready is made ready in that frame (never drawn without it). A picture
    // neither drawn nor asked for in a while is given back and comes back the same way.
    virtual void Prefetch(TextureId id) { (void)id; }
    void PrefetchFile(std::string_view file) {
        if (!file.empty()) Prefetch(textures_.ForFile(file));
    }
    // Every picture the template's components name.
    void Prefetch(const Template& t);
    // Asked-for pictures not yet with the driver.
    virtual std::size_t picturesPending() const { return 0; }
    // Frames a picture stays with the driver after it was last drawn or asked for.
    virtual void SetPictureIdleFrames(int frames) { (void)frames; }
    virtual const PictureWork& pictureWork() const { return noWork_; }

protected:
    TextureRegistry textures_;

private:
    void RunPostRender() {
        // A listener may add another; each runs from its own copy, so the list may grow.
        for (std::size_t i = 0; i < postRender_.size();) {
            auto f = postRender_[i];
            if (f(*this))
                ++i;
            else
                postRender_.erase(postRender_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    std::vector<std::function<bool(Renderer&)>> postRender_;
    PassTimes noTimes_;
    PictureWork noWork_;
    FrameBuilder builder_;
    DrawList list_;
};

}  // namespace eng::gfx
