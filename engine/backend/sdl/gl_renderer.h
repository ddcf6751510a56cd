#pragma once
// OpenGL 3.3 core renderer (functions through libepoxy; shaders kept within what also
// compiles as OpenGL ES 3.0). The world passes draw into an offscreen target at the
// letterboxed size, with depth and a glow target; the glow is blurred, and one pass puts the
// scene with its glow into the window, where the canvases are drawn straight on top. A frame
// kept for reading back (a capture), or one with a world drawn after a canvas (it needs the
// target's depth), is drawn whole into the offscreen target and copied into the window.
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/sdl/sdl_glyphs.h"
#include "engine/gfx/renderer.h"

struct SDL_Surface;

namespace eng {

class GlRenderer : public gfx::Renderer {
public:
    // Needs a current OpenGL 3.3 core context; null with the reason (a shader's compile log).
    static std::unique_ptr<GlRenderer> Create(std::string* error);
    ~GlRenderer() override;

    gfx::GlyphSource* glyphs() override { return &glyphs_; }
    void Draw(const gfx::DrawList& list) override;
    void Finish() override;
    int DrawMeshNow(const Mesh& mesh, const Material& mat, const Mat4& model, const Camera& cam, int times) override;
    void SetPassTiming(bool on) override;
    const gfx::PassTimes& passTimes() const override { return times_; }
    std::size_t textureBytes() const override { return textureBytes_; }
    using gfx::Renderer::Prefetch;
    void Prefetch(gfx::TextureId id) override;
    std::size_t picturesPending() const override { return asked_.size() + pendingAsks_.size(); }
    void SetPictureIdleFrames(int frames) override { idleFrames_ = frames; }
    const gfx::PictureWork& pictureWork() const override { return work_; }

    // Where frames are shown: at (x, y, w, h) of a windowW x windowH window's framebuffer
    // (pixels, bottom-left origin), black around it; the picture is drawn at w x h.
    void SetWindowRect(int windowW, int windowH, int x, int y, int w, int h);
    // Frames from here on are drawn whole into the offscreen target at w x h and stay there
    // for ReadPixels (captures), until SetWindowRect.
    void SetOffscreen(int w, int h);
    int targetWidth() const { return width_; }
    int targetHeight() const { return height_; }
    // Finishes the frame in the window's framebuffer (a frame drawn offscreen is copied there).
    void Present();
    // The window's buffers are swapped: the frame's timing closes (the swap counts as present).
    void PresentDone();
    // The frame drawn offscreen, rows top first, RGBA.
    bool ReadPixels(std::vector<std::uint8_t>& rgba) const;
    // The picture last presented in the window, at its rect, rows top first, RGBA.
    bool ReadWindow(std::vector<std::uint8_t>& rgba) const;
    // Compiles and links one program (bodies without their version line); 0 with the
    // compiler's or linker's log in error.
    static unsigned BuildProgram(const char* vertexBody, const char* fragmentBody, const char* name,
                                 std::string* error);

private:
    GlRenderer() = default;
    bool Init(std::string* error);
    void EnsureTargets();
    // Makes every picture this frame draws ready, hands asked-for ones over and gives idle
    // ones back.
    void UploadTextures(const gfx::DrawList& list);
    struct Decoded {
        SDL_Surface* rgba = nullptr;  // RGBA32, rows packed
        std::string error;
    };
    // A picture file's way to the driver: decoded on a worker, then handed over in bands of
    // rows into a texture that is its own once the last band is in.
    struct PictureSlot {
        std::future<Decoded> decoding;
        Decoded decoded;
        unsigned partial = 0;  // the texture being filled
        int rowsIn = 0;
        long long lastUse = -1000000;  // frame last drawn or asked for
        bool failed = false;           // unreadable: the placeholder, logged once
    };
    static Decoded DecodePicture(const std::string& file);
    bool IsFilePicture(gfx::TextureId id) const;
    void MakeOwnTexture(gfx::TextureId id);
    void StartDecode(gfx::TextureId id);
    // Takes a finished decode (waiting for it when wait); false while it runs.
    bool TakeDecoded(gfx::TextureId id, bool wait);
    // Hands up to maxBytes of rows over (at least one row; what went in *moved); true once the
    // picture is the driver's.
    bool HandOver(gfx::TextureId id, std::size_t maxBytes, std::size_t* moved);
    void ReleaseIdle();
    unsigned Texture(gfx::TextureId id) const;
    // The depth under the world pass `first` (and those after it sharing its depth), cleared.
    void ClearDepthUnder(const gfx::DrawList& list, std::size_t first);
    // Glow texels [x0, x1) x [y0, y1) (bottom-left origin): where the glow can be.
    struct GlowRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    GlowRect GlowArea(const gfx::DrawList& list) const;
    // The glow at a quarter of the size, blurred, into blurTex_[0]; black outside q.
    void BlurGlow(const GlowRect& q);
    // The world's picture (scene and blurred glow) into the frame's output, ready for canvases.
    void Compose(const gfx::DrawList& list, bool anyWorld);
    // Binds where canvases go and their state.
    void BindOutput();
    void SetTargetSize(int w, int h);
    // Reads w x h at (x, y) of the bound read framebuffer, rows top first, alpha opaque.
    void ReadRect(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba) const;
    // Pass timing: what is drawn from here on counts as `part`; EndTiming closes the frame.
    void Mark(std::string_view part);
    void EndTiming();

    SdlGlyphs glyphs_;
    int width_ = 0, height_ = 0;
    int builtW_ = 0, builtH_ = 0;
    int windowW_ = 1, windowH_ = 1, outX_ = 0, outY_ = 0;
    bool toWindow_ = false;  // frames go straight into the window (else: the offscreen target)
    bool direct_ = false;    // the frame being drawn does
    bool drewDirect_ = false;
    bool presented_ = false;  // the window's buffers were swapped since the last frame went in
    int windowBuffer_ = 0;    // the window's draw buffer (GL_BACK, GL_FRONT when single)
    bool doubleBuffered_ = true;
    unsigned program_ = 0, blurProgram_ = 0, addProgram_ = 0, downProgram_ = 0, composeProgram_ = 0, copyProgram_ = 0;
    int uViewProj_ = -1, uUVScale_ = -1, uLit_ = -1, uLight_ = -1, uTex_ = -1;
    int uBlurTex_ = -1, uBlurStep_ = -1, uAddTex_ = -1, uAddGain_ = -1, uDownTex_ = -1, uDownStep_ = -1;
    int uComposeScene_ = -1, uComposeGlow_ = -1, uComposeGain_ = -1, uComposeOrigin_ = -1;
    int uCopyScene_ = -1, uCopyOrigin_ = -1;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, emptyVao_ = 0;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, glowColor_ = 0, depth_ = 0;
    unsigned blurFbo_[2] = {0, 0}, blurTex_[2] = {0, 0};
    int blurW_ = 0, blurH_ = 0;
    std::vector<gfx::Vertex> nowVertices_;  // DrawMeshNow's mesh, placed in the world
    std::vector<unsigned> textures_gl_;     // by texture id
    std::vector<std::pair<int, int>> sizes_;
    std::size_t textureBytes_ = 0;
    std::vector<PictureSlot> slots_;  // by texture id
    std::deque<gfx::TextureId> asked_;
    std::vector<gfx::TextureId> pendingAsks_;  // asked before this renderer knew the id
    std::vector<gfx::TextureId> needed_;
    long long frame_ = 0;
    int idleFrames_ = 600;
    gfx::PictureWork work_;

    struct Segment {
        std::string part;
        unsigned query = 0;  // timestamp at its start (timer queries)
        std::chrono::steady_clock::time_point start;
    };
    bool timing_ = false, gpuTimers_ = false;
    std::vector<Segment> segments_, pending_;  // this frame's; the last frame's, awaiting results
    std::vector<unsigned> freeQueries_;
    std::string current_;
    gfx::PassTimes times_;
};

}  // namespace eng
