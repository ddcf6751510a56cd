#include "engine/backend/sdl/gl_renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <future>
#include <string>

#include "engine/camera.h"
#include "engine/gfx/frame_builder.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/screen.h"

namespace eng {

namespace {

// Desktop header; the bodies stay within GLSL ES 3.00 ("#version 300 es" and a default
// float precision make them compile there unchanged).
constexpr const char* kVersion = "#version 330 core\n";

// The attribute locations here must match the indices that Init passes to glVertexAttribPointer.
// uUVScale lets a batch give its texture coordinates in pixels; it is 1 for coordinates that
// already run from 0 to 1.
constexpr const char* kMainVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aEmission;
uniform mat4 uViewProj;
uniform vec2 uUVScale;
out vec2 vUV;
out vec4 vColor;
out vec3 vNormal;
out float vEmission;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vUV = aUV * uUVScale;
    vColor = aColor;
    vNormal = aNormal;
    vEmission = aEmission;
}
)";

// Writes two targets: the visible colour and the part of it that will glow. Lit surfaces are
// scaled from 0.5 facing away from the light to 1.1 facing it. With an emission of 2 the colour is
// multiplied by 1.5 and the glow output is also 1.5 times the colour; above 1.5 the glow stops
// growing while the colour goes on brightening up to 4.
constexpr const char* kMainFs = R"(
uniform sampler2D uTex;
uniform float uLit;
uniform vec3 uLightDir;
in vec2 vUV;
in vec4 vColor;
in vec3 vNormal;
in float vEmission;
layout(location = 0) out vec4 oColor;
layout(location = 1) out vec4 oGlow;
void main() {
    vec4 c = texture(uTex, vUV) * vColor;
    if (uLit > 0.5) {
        float d = max(dot(normalize(vNormal), -uLightDir), 0.0);
        c.rgb *= 0.5 + 0.6 * d;
    }
    float e = clamp(vEmission, 0.0, 4.0);
    oColor = vec4(c.rgb * (1.0 + 0.25 * e), c.a);
    oGlow = vec4(c.rgb * min(e, 1.5), c.a);
}
)";

// A triangle over the whole target, from the vertex id alone.
constexpr const char* kFullVs = R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One round of a separable blur as wide as the three rounds of a 9-tap Gaussian it replaces
// (variance 8.5 texels): the binomial of 34, its taps paired so that each bilinear fetch takes
// two at once.
constexpr const char* kBlurFs = R"(
uniform sampler2D uTex;
uniform vec2 uStep;
in vec2 vUV;
out vec4 oColor;
void main() {
    vec4 c = texture(uTex, vUV) * 0.1358603;
    c += (texture(uTex, vUV + uStep * 1.4571) + texture(uTex, vUV - uStep * 1.4571)) * 0.2363651;
    c += (texture(uTex, vUV + uStep * 3.4000) + texture(uTex, vUV - uStep * 3.4000)) * 0.1350658;
    c += (texture(uTex, vUV + uStep * 5.3429) + texture(uTex, vUV - uStep * 5.3429)) * 0.0485810;
    c += (texture(uTex, vUV + uStep * 7.2857) + texture(uTex, vUV - uStep * 7.2857)) * 0.0106878;
    c += (texture(uTex, vUV + uStep * 9.2286) + texture(uTex, vUV - uStep * 9.2286)) * 0.0013702;
    oColor = c;
}
)";

// A quarter-size copy: four bilinear taps cover each 4 x 4 block exactly.
constexpr const char* kDownFs = R"(
uniform sampler2D uTex;
uniform vec2 uStep;
in vec2 vUV;
out vec4 oColor;
void main() {
    oColor = 0.25 * (texture(uTex, vUV + uStep * vec2(-1.0, -1.0)) + texture(uTex, vUV + uStep * vec2(1.0, -1.0)) +
                     texture(uTex, vUV + uStep * vec2(-1.0, 1.0)) + texture(uTex, vUV + uStep * vec2(1.0, 1.0)));
}
)";

// Meant for additive blending, where uGain sets how strongly the blurred glow is laid over the
// scene.
constexpr const char* kAddFs = R"(
uniform sampler2D uTex;
uniform float uGain;
in vec2 vUV;
out vec4 oColor;
void main() { oColor = vec4(texture(uTex, vUV).rgb * uGain, 1.0); }
)";

// The world's picture into the window: the scene and its blurred glow in one opaque pass, the
// same sum the glow's additive pass makes on the scene target.
constexpr const char* kComposeFs = R"(
uniform sampler2D uScene;
uniform sampler2D uGlow;
uniform float uGain;
uniform ivec2 uOrigin;
in vec2 vUV;
out vec4 oColor;
void main() {
    // The scene one to one, fetched without filtering; the quarter-size glow spread bilinearly.
    vec3 scene = texelFetch(uScene, ivec2(gl_FragCoord.xy) - uOrigin, 0).rgb;
    oColor = vec4(scene + texture(uGlow, vUV).rgb * uGain, 1.0);
}
)";

// The scene alone into the window, where no glow reaches: a texture fetch less per pixel.
constexpr const char* kCopyFs = R"(
uniform sampler2D uScene;
uniform ivec2 uOrigin;
out vec4 oColor;
void main() { oColor = vec4(texelFetch(uScene, ivec2(gl_FragCoord.xy) - uOrigin, 0).rgb, 1.0); }
)";

constexpr float kGlowGain = 1.6f;
// How far, in glow texels, the glow spreads beyond what emits it: the quarter-size copy's taps,
// the blur's widest pair of taps (9.23 texels, each fetch reaching one texel more) on each
// axis, and the bilinear spreading into the window, rounded up.
constexpr int kGlowReach = 14;

// Returns a shader name the caller must delete, or 0 with the driver's log in error. The version
// line has to be the first of the three parts, since GLSL allows only comments and white space
// ahead of it.
unsigned Compile(GLenum kind, const char* body, const char* what, std::string* error) {
    const GLuint s = glCreateShader(kind);
    const char* parts[] = {kVersion, "precision highp float;\n", body};
    // Desktop GLSL accepts the precision statement as a no-op.
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader ") + what + " does not compile: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns a program the caller owns, or 0 with a reason. Every failure path deletes what was
// created up to then.
unsigned Link(const char* vs, const char* fs, const char* what, std::string* error) {
    const unsigned v = Compile(GL_VERTEX_SHADER, vs, what, error);
    if (!v) return 0;
    const unsigned f = Compile(GL_FRAGMENT_SHADER, fs, what, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader ") + what + " does not link: " + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A null rgba only allocates storage, with undefined contents, which is what the render targets
// use. The texture stays bound on return.
unsigned MakeTexture(int w, int h, const void* rgba, bool linear) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // There are no mipmaps, and GL's default minifying filter expects them; without this line the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

unsigned GlRenderer::BuildProgram(const char* vs, const char* fs, const char* name, std::string* error) {
    return Link(vs, fs, name, error);
}

// When Init fails, the unique_ptr destroys the half-built renderer, so the caller gets either a
// working one or null with a reason.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->Init(error)) return nullptr;
    return r;
}

bool GlRenderer::Init(std::string* error) {
    program_ = Link(kMainVs, kMainFs, "\"main\"", error);
    blurProgram_ = program_ ? Link(kFullVs, kBlurFs, "\"blur\"", error) : 0;
    addProgram_ = blurProgram_ ? Link(kFullVs, kAddFs, "\"glow\"", error) : 0;
    downProgram_ = addProgram_ ? Link(kFullVs, kDownFs, "\"downsample\"", error) : 0;
    composeProgram_ = downProgram_ ? Link(kFullVs, kComposeFs, "\"compose\"", error) : 0;
    copyProgram_ = composeProgram_ ? Link(kFullVs, kCopyFs, "\"copy\"", error) : 0;
    if (!copyProgram_) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uUVScale_ = glGetUniformLocation(program_, "uUVScale");
    uLit_ = glGetUniformLocation(program_, "uLit");
    uLight_ = glGetUniformLocation(program_, "uLightDir");
    uTex_ = glGetUniformLocation(program_, "uTex");
    uBlurTex_ = glGetUniformLocation(blurProgram_, "uTex");
    uBlurStep_ = glGetUniformLocation(blurProgram_, "uStep");
    uAddTex_ = glGetUniformLocation(addProgram_, "uTex");
    uAddGain_ = glGetUniformLocation(addProgram_, "uGain");
    uDownTex_ = glGetUniformLocation(downProgram_, "uTex");
    uDownStep_ = glGetUniformLocation(downProgram_, "uStep");
    uComposeScene_ = glGetUniformLocation(composeProgram_, "uScene");
    uComposeGlow_ = glGetUniformLocation(composeProgram_, "uGlow");
    uComposeGain_ = glGetUniformLocation(composeProgram_, "uGain");
    uComposeOrigin_ = glGetUniformLocation(composeProgram_, "uOrigin");
    uCopyScene_ = glGetUniformLocation(copyProgram_, "uScene");
    uCopyOrigin_ = glGetUniformLocation(copyProgram_, "uOrigin");
    // The window's own buffer, drawn into by name once framebuffer 0 is bound again.
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    windowBuffer_ = drawBuffer;
    GLboolean doubled = GL_TRUE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    doubleBuffered_ = doubled == GL_TRUE;

    glGenVertexArrays(1, &vao_);
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(gfx::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gfx::Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gfx::Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gfx::Vertex, nx)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(gfx::Vertex, r)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(gfx::Vertex, emission)));
    glBindVertexArray(0);

    // Timer queries say nothing useful on a rasteriser that bins the whole frame and draws it on
    // the CPU at the end: there the parts are timed on the CPU with the driver finished.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string rendererName = name ? name : "";
    GLint bits = 0;
    glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &bits);
    gpuTimers_ = bits > 0 && rendererName.find("llvmpipe") == std::string::npos &&
                 rendererName.find("softpipe") == std::string::npos &&
                 rendererName.find("SwiftShader") == std::string::npos;

    glyphs_.SetAtlasTexture(textures_.Reserve("glyph atlas"));
    SetOffscreen(Screen::kDesignWidth, Screen::kDesignHeight);
    return true;
}

GlRenderer::~GlRenderer() {
    if (!program_) return;
    for (const auto* list : {&segments_, &pending_})
        for (const Segment& seg : *list)
            if (seg.query) freeQueries_.push_back(seg.query);
    if (!freeQueries_.empty()) glDeleteQueries(static_cast<GLsizei>(freeQueries_.size()), freeQueries_.data());
    for (unsigned t : textures_gl_) glDeleteTextures(1, &t);
    for (PictureSlot& s : slots_) {
        if (s.decoding.valid()) s.decoded = s.decoding.get();
        if (s.decoded.rgba) SDL_FreeSurface(s.decoded.rgba);
        if (s.partial) glDeleteTextures(1, &s.partial);
    }
    const unsigned targets[] = {sceneColor_, glowColor_, blurTex_[0], blurTex_[1]};
    glDeleteTextures(4, targets);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteFramebuffers(2, blurFbo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(program_);
    glDeleteProgram(blurProgram_);
    glDeleteProgram(addProgram_);
    glDeleteProgram(downProgram_);
    glDeleteProgram(composeProgram_);
    glDeleteProgram(copyProgram_);
}

// Only records the wish; the GL objects are rebuilt by EnsureTargets at the next Draw. Sizes of
// zero or less become 1, because a framebuffer cannot be complete with an empty attachment.
void GlRenderer::SetTargetSize(int w, int h) {
    width_ = std::max(1, w);
    height_ = std::max(1, h);
}

void GlRenderer::SetWindowRect(int windowW, int windowH, int x, int y, int w, int h) {
    windowW_ = std::max(1, windowW);
    windowH_ = std::max(1, windowH);
    outX_ = x;
    outY_ = y;
    toWindow_ = true;
    SetTargetSize(w, h);
}

void GlRenderer::SetOffscreen(int w, int h) {
    toWindow_ = false;
    SetTargetSize(w, h);
}

void GlRenderer::EnsureTargets() {
    // Targets are kept from frame to frame and replaced only when the size differs from the one
    // they were built with.
    if (builtW_ == width_ && builtH_ == height_) return;
    const unsigned old[] = {sceneColor_, glowColor_, blurTex_[0], blurTex_[1]};
    glDeleteTextures(4, old);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteFramebuffers(2, blurFbo_);
    sceneColor_ = MakeTexture(width_, height_, nullptr, true);
    glowColor_ = MakeTexture(width_, height_, nullptr, true);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    // Attachment 0 receives the shader's oColor and attachment 1 its oGlow. Both share one depth
    // buffer, so hidden surfaces do not glow through.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, glowColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // The glow is blurred at a quarter of the size: wide for few taps, and little work.
    blurW_ = std::max(1, width_ / 4);
    // The floor of 1 keeps targets under four pixels valid: a height of 3 would otherwise give 3 /
    // 4 = 0.
    blurH_ = std::max(1, height_ / 4);
    glGenFramebuffers(2, blurFbo_);
    for (int i = 0; i < 2; ++i) {
        blurTex_[i] = MakeTexture(blurW_, blurH_, nullptr, true);
        glBindFramebuffer(GL_FRAMEBUFFER, blurFbo_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurTex_[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    builtW_ = width_;
    builtH_ = height_;
}

GlRenderer::Decoded GlRenderer::DecodePicture(const std::string& file) {
    Decoded d;
    SDL_Surface* s = file.empty() ? nullptr : IMG_Load(file.c_str());
    d.rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (d.rgba && d.rgba->pitch != d.rgba->w * 4) {
        SDL_FreeSurface(d.rgba);
        d.rgba = nullptr;
    }
    if (!d.rgba) d.error = file.empty() ? "no file" : SDL_GetError();  // the error is per thread in SDL
    return d;
}

namespace {

// What one frame hands over of asked-for pictures: a few milliseconds of copying on a
// software rasteriser, nothing on a graphics card.
constexpr std::size_t kHandOverBytesPerFrame = 3u << 20;
// Asked-for pictures decoded at once (each on a thread of its own, beside the game's).
constexpr int kDecodesAhead = 2;

}  // namespace

bool GlRenderer::IsFilePicture(gfx::TextureId id) const {
    return id != gfx::kWhiteTexture && id != gfx::TextureRegistry::kMissing && id != gfx::TextureRegistry::kSoftDot &&
           id != glyphs_.atlas();
}

void GlRenderer::MakeOwnTexture(gfx::TextureId id) {
    unsigned t = 0;
    int w = 1, h = 1;
    if (id == gfx::kWhiteTexture) {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        t = MakeTexture(1, 1, white, false);
    } else if (id == gfx::TextureRegistry::kMissing) {
        const std::uint8_t magenta[4] = {255, 0, 255, 255};
        t = MakeTexture(1, 1, magenta, false);
    } else if (id == gfx::TextureRegistry::kSoftDot) {
        w = h = 64;
        std::vector<std::uint8_t> dot(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1;
                const float f = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
                dot[(y * 64 + x) * 4 + 3] = static_cast<std::uint8_t>(255 * f * f);
            }
        t = MakeTexture(w, h, dot.data(), true);
    } else {
        w = h = SdlGlyphs::kAtlasSize;
        // One byte a texel, read as white with that coverage: a quarter of the memory of
        // an RGBA atlas, here and in the driver.
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, glyphs_.pixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        int y0, y1;
        glyphs_.TakeDirty(&y0, &y1);
    }
    textures_gl_[id] = t;
    sizes_[id] = {w, h};
    textureBytes_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * (id == glyphs_.atlas() ? 1 : 4);
}

void GlRenderer::StartDecode(gfx::TextureId id) {
    PictureSlot& s = slots_[id];
    if (s.decoding.valid() || s.decoded.rgba || textures_gl_[id] || s.failed) return;
    // SDL_image decodes on any thread; only the driver's part stays on the context's thread.
    s.decoding = std::async(std::launch::async, DecodePicture, textures_.entry(id).file);
}

bool GlRenderer::TakeDecoded(gfx::TextureId id, bool wait) {
    PictureSlot& s = slots_[id];
    if (s.decoded.rgba) return true;
    if (!s.decoding.valid()) return false;
    if (!wait && s.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    s.decoded = s.decoding.get();
    if (!s.decoded.rgba) {
        // Once per picture: the id keeps pointing at the placeholder.
        s.failed = true;
        Log::Error("picture \"" + textures_.entry(id).label + "\" cannot be read (" + s.decoded.error +
                   "); drawn as a magenta placeholder");
        return false;
    }
    return true;
}

bool GlRenderer::HandOver(gfx::TextureId id, std::size_t maxBytes, std::size_t* moved) {
    PictureSlot& s = slots_[id];
    SDL_Surface* pic = s.decoded.rgba;
    if (!pic) return false;
    const int w = pic->w, h = pic->h;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    if (!s.partial && maxBytes >= rowBytes * h) {
        // Whole at once.
        s.partial = MakeTexture(w, h, pic->pixels, true);
        s.rowsIn = h;
        textureBytes_ += rowBytes * h;
        if (moved) *moved = rowBytes * h;
    } else {
        if (!s.partial) {
            s.partial = MakeTexture(w, h, nullptr, true);
            textureBytes_ += rowBytes * h;
        }
        const auto rows =
            static_cast<int>(std::clamp<std::size_t>(maxBytes / rowBytes, 1, static_cast<std::size_t>(h - s.rowsIn)));
        glBindTexture(GL_TEXTURE_2D, s.partial);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, s.rowsIn, w, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                        static_cast<const std::uint8_t*>(pic->pixels) + rowBytes * s.rowsIn);
        s.rowsIn += rows;
        if (moved) *moved = rowBytes * rows;
    }
    if (s.rowsIn < h) return false;
    textures_gl_[id] = s.partial;
    sizes_[id] = {w, h};
    s.partial = 0;
    s.rowsIn = 0;
    SDL_FreeSurface(pic);
    s.decoded.rgba = nullptr;
    return true;
}

void GlRenderer::Prefetch(gfx::TextureId id) {
    if (id >= textures_.size() || !IsFilePicture(id)) return;
    if (slots_.size() <= id) {
        // Known to the registry, not yet to this renderer: the next frame takes it in.
        pendingAsks_.push_back(id);
        return;
    }
    PictureSlot& s = slots_[id];
    s.lastUse = frame_;
    if (textures_gl_[id] || s.failed) return;
    if (std::find(asked_.begin(), asked_.end(), id) == asked_.end()) asked_.push_back(id);
}

void GlRenderer::ReleaseIdle() {
    bool freed = false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const auto id = static_cast<gfx::TextureId>(i);
        PictureSlot& s = slots_[id];
        if (!IsFilePicture(id) || s.lastUse >= frame_ - idleFrames_ || s.decoding.valid()) continue;
        const std::size_t bytes = static_cast<std::size_t>(sizes_[id].first) * sizes_[id].second * 4;
        if (textures_gl_[id]) {
            glDeleteTextures(1, &textures_gl_[id]);
            textures_gl_[id] = 0;
            textureBytes_ -= bytes;
            ++work_.released;
            freed = true;
        }
        if (s.partial) {
            glDeleteTextures(1, &s.partial);
            s.partial = 0;
            s.rowsIn = 0;
            textureBytes_ -= static_cast<std::size_t>(s.decoded.rgba->w) * s.decoded.rgba->h * 4;
        }
        if (s.decoded.rgba) {
            SDL_FreeSurface(s.decoded.rgba);
            s.decoded.rgba = nullptr;
            freed = true;
        }
        asked_.erase(std::remove(asked_.begin(), asked_.end(), id), asked_.end());
    }
    // The driver mallocs its copies: give the pages back, not only to the allocator.
    if (freed) malloc_trim(0);
}

void GlRenderer::UploadTextures(const gfx::DrawList& list) {
    ++frame_;
    work_ = {};
    while (textures_gl_.size() < textures_.size()) {
        const auto id = static_cast<gfx::TextureId>(textures_gl_.size());
        textures_gl_.push_back(0);
        sizes_.emplace_back(1, 1);
        slots_.emplace_back();
        if (!IsFilePicture(id)) MakeOwnTexture(id);
    }
    for (gfx::TextureId id : pendingAsks_) Prefetch(id);
    pendingAsks_.clear();

    // This frame's pictures: each is the driver's before anything is drawn. Those not ready
    // are decoded side by side (decoding PNGs is most of their cost), then handed over whole.
    const auto t0 = std::chrono::steady_clock::now();
    needed_.clear();
    for (const gfx::Batch& b : list.batches) {
        const gfx::TextureId id = b.state.texture;
        if (id >= slots_.size()) continue;
        slots_[id].lastUse = frame_;
        if (!textures_gl_[id] && !slots_[id].failed && IsFilePicture(id)) needed_.push_back(id);
    }
    std::sort(needed_.begin(), needed_.end());
    needed_.erase(std::unique(needed_.begin(), needed_.end()), needed_.end());
    for (gfx::TextureId id : needed_) StartDecode(id);
    for (gfx::TextureId id : needed_) {
        if (TakeDecoded(id, true)) HandOver(id, static_cast<std::size_t>(-1), nullptr);
        ++work_.drawnUnready;
    }
    const auto t1 = std::chrono::steady_clock::now();
    work_.unreadyMs = std::chrono::duration<double, std::milli>(t1 - t0).count();

    // Asked-for pictures, in the order asked: a few decoding at once, a bounded part handed
    // over per frame.
    std::size_t budget = kHandOverBytesPerFrame;
    int decoding = 0;
    for (auto it = asked_.begin(); it != asked_.end();) {
        const gfx::TextureId id = *it;
        PictureSlot& s = slots_[id];
        if (textures_gl_[id] || s.failed) {
            it = asked_.erase(it);
            continue;
        }
        if (!s.decoded.rgba && !s.decoding.valid() && decoding < kDecodesAhead) StartDecode(id);
        if (s.decoding.valid()) ++decoding;
        if (budget > 0 && TakeDecoded(id, false)) {
            std::size_t moved = 0;
            const bool done = HandOver(id, budget, &moved);
            budget = moved >= budget ? 0 : budget - moved;
            if (done) {
                ++work_.handedOver;
                it = asked_.erase(it);
                continue;
            }
        }
        ++it;
    }
    work_.aheadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count();
    if (frame_ % 30 == 0) ReleaseIdle();
    // Decoded pictures are freed once handed over, but the allocator keeps their pages (the
    // decoding threads' arenas above all): tens of megabytes resident for nothing.
    if (!needed_.empty() || (work_.handedOver && asked_.empty())) malloc_trim(0);

    int y0 = 0, y1 = 0;
    if (glyphs_.atlas() < textures_gl_.size() && glyphs_.TakeDirty(&y0, &y1)) {
        glBindTexture(GL_TEXTURE_2D, textures_gl_[glyphs_.atlas()]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, SdlGlyphs::kAtlasSize, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                        glyphs_.pixels().data() + static_cast<std::size_t>(y0) * SdlGlyphs::kAtlasSize);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}

// Maps ids beyond the loaded range, and pictures that failed to load, to the magenta placeholder.
// UploadTextures must have run first, so that the placeholder exists.
unsigned GlRenderer::Texture(gfx::TextureId id) const {
    const unsigned missing = textures_gl_[gfx::TextureRegistry::kMissing];
    if (id >= textures_gl_.size() || textures_gl_[id] == 0) return missing;
    return textures_gl_[id];
}

void GlRenderer::Finish() { glFinish(); }

void GlRenderer::SetPassTiming(bool on) {
    timing_ = on;
    if (!on) {
        for (const auto* list : {&segments_, &pending_})
            for (const Segment& seg : *list)
                if (seg.query) freeQueries_.push_back(seg.query);
        segments_.clear();
        pending_.clear();
        times_ = {};
        current_.clear();
    }
}

void GlRenderer::Mark(std::string_view part) {
    if (!timing_ || part == current_) return;
    current_ = part;
    Segment seg{std::string(part), 0, {}};
    if (gpuTimers_) {
        if (freeQueries_.empty()) {
            freeQueries_.resize(8);
            glGenQueries(8, freeQueries_.data());
        }
        seg.query = freeQueries_.back();
        freeQueries_.pop_back();
        glQueryCounter(seg.query, GL_TIMESTAMP);
    } else {
        glFinish();
        seg.start = std::chrono::steady_clock::now();
    }
    segments_.push_back(std::move(seg));
}

void GlRenderer::EndTiming() {
    if (!timing_ || segments_.empty()) return;
    Mark("");  // the end of the last part
    auto add = [](gfx::PassTimes& t, const std::string& part, double ms) {
        for (gfx::PassTime& p : t.passes)
            if (p.name == part) {
                p.ms += ms;
                return;
            }
        t.passes.push_back({part, ms});
    };
    gfx::PassTimes t;
    t.gpu = gpuTimers_;
    if (gpuTimers_) {
        // The previous frame's timestamps are in by now (or nearly): reading them waits at most
        // for the end of that frame, never this one.
        for (std::size_t i = 0; i + 1 < pending_.size(); ++i) {
            GLuint64 a = 0, b = 0;
            glGetQueryObjectui64v(pending_[i].query, GL_QUERY_RESULT, &a);
            glGetQueryObjectui64v(pending_[i + 1].query, GL_QUERY_RESULT, &b);
            add(t, pending_[i].part, b > a ? static_cast<double>(b - a) / 1e6 : 0);
        }
        for (const Segment& seg : pending_) freeQueries_.push_back(seg.query);
        pending_ = std::move(segments_);
        if (!t.passes.empty()) times_ = std::move(t);
    } else {
        for (std::size_t i = 0; i + 1 < segments_.size(); ++i)
            add(t, segments_[i].part,
                std::chrono::duration<double, std::milli>(segments_[i + 1].start - segments_[i].start).count());
        times_ = std::move(t);
    }
    segments_.clear();
    current_.clear();
}

void GlRenderer::Draw(const gfx::DrawList& list) {
    EndTiming();  // a frame drawn without being presented (a capture)
    Mark("clear");
    EnsureTargets();
    UploadTextures(list);

    bool anyWorld = false, lateWorld = false, canvasSeen = false;
    for (const gfx::Pass& pass : list.passes) {
        const bool world = pass.kind == gfx::Pass::Kind::World;
        lateWorld = lateWorld || (world && canvasSeen);
        anyWorld = anyWorld || world;
        canvasSeen = canvasSeen || !world;
    }
    // A world drawn after a canvas needs the target's depth under it: that frame is drawn
    // whole offscreen and copied.
    direct_ = toWindow_ && !lateWorld;
    drewDirect_ = direct_;
    presented_ = false;

    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // Straight into the window with no world, the target is not drawn at all.
    if (anyWorld || !direct_) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, width_, height_);
        glDrawBuffers(2, both);
        const float clear[4] = {list.clearColor.r, list.clearColor.g, list.clearColor.b, 1};
        const float black[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, clear);
        if (anyWorld) {
            glClearBufferfv(GL_COLOR, 1, black);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
    }

    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(gfx::Vertex)),
                 list.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(std::uint32_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glUseProgram(program_);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);

    bool composed = false, worldSoFar = false;
    int worlds = 0, canvases = 0;
    std::string part;
    // Canvases are laid out in design pixels over the picture wherever it is.
    const float sx = static_cast<float>(width_) / static_cast<float>(Screen::width);
    const float sy = static_cast<float>(height_) / static_cast<float>(Screen::height);
    for (const gfx::Pass& pass : list.passes) {
        const bool world = pass.kind == gfx::Pass::Kind::World;
        // The glow is blurred once, under the first canvas that follows a world (offscreen, a
        // canvas may come first); in the window the first canvas needs the picture under it.
        if (!world && !composed && (direct_ || worldSoFar)) {
            Compose(list, worldSoFar);
            composed = true;
        }
        worldSoFar = worldSoFar || world;
        const int n = world ? ++worlds : ++canvases;
        if (timing_) {
            part =
                world ? (n == 1 ? std::string("world") : "world " + std::to_string(n)) : "canvas " + std::to_string(n);
            Mark(part);
        }
        // Only the offscreen target has a glow attachment; the window has its one buffer.
        const bool onTarget = world || !direct_;
        if (onTarget) glDrawBuffers(world ? 2 : 1, both);
        if (world && pass.clearDepth && worlds > 1)
            ClearDepthUnder(list, static_cast<std::size_t>(&pass - list.passes.data()));
        const int ox = onTarget ? 0 : outX_, oy = onTarget ? 0 : outY_;
        glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, pass.viewProj.m);
        const Vec3 l = pass.lightDir;
        const float len = std::max(1e-6f, l.Length());
        glUniform3f(uLight_, l.x / len, l.y / len, l.z / len);
        for (std::uint32_t b = pass.firstBatch; b < pass.firstBatch + pass.batchCount; ++b) {
            const gfx::Batch& batch = list.batches[b];
            const gfx::State& s = batch.state;
            if (batch.indexCount == 0) continue;
            if (timing_ && !world)
                Mark(s.texture == glyphs_.atlas() ? std::string_view("text") : std::string_view(part));
            if (s.depth && onTarget) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(GL_LEQUAL);
                glDepthMask(s.blend == gfx::Blend::Opaque ? GL_TRUE : GL_FALSE);
            } else {
                glDisable(GL_DEPTH_TEST);
                glDepthMask(GL_FALSE);
            }
            // Opaque surfaces of the world overwrite what is behind them: blending them too
            // would read every covered pixel of both targets back for nothing.
            if (world && s.blend == gfx::Blend::Opaque)
                glDisable(GL_BLEND);
            else
                glEnable(GL_BLEND);
            if (s.blend == gfx::Blend::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            if (s.clipped) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(ox + static_cast<GLint>(s.clip.x * sx), oy + static_cast<GLint>(s.clip.y * sy),
                          static_cast<GLsizei>(std::max(0.0f, s.clip.width * sx + 0.5f)),
                          static_cast<GLsizei>(std::max(0.0f, s.clip.height * sy + 0.5f)));
            } else if (!onTarget) {
                // The picture's own rect: a shaken picture leaves the bars black.
                glEnable(GL_SCISSOR_TEST);
                glScissor(outX_, outY_, width_, height_);
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            const gfx::TextureId id = s.texture < sizes_.size() ? s.texture : gfx::TextureRegistry::kMissing;
            glBindTexture(GL_TEXTURE_2D, Texture(id));
            if (s.pixelUV)
                glUniform2f(uUVScale_, 1.0f / static_cast<float>(sizes_[id].first),
                            1.0f / static_cast<float>(sizes_[id].second));
            else
                glUniform2f(uUVScale_, 1, 1);
            glUniform1f(uLit_, s.lit ? 1.0f : 0.0f);
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstIndex) * sizeof(std::uint32_t)));
        }
    }
    if (!composed) Compose(list, worldSoFar);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    // An atlas that filled up during this frame starts over before the next one is built.
    glyphs_.BeginFrame();
}

int GlRenderer::DrawMeshNow(const Mesh& mesh, const Material& mat, const Mat4& model, const Camera& cam, int times) {
    // Only over a frame already drawn: the targets and the white texture exist by then.
    if (times <= 0 || mesh.indices.empty() || !sceneFbo_ || textures_gl_.empty()) return 0;
    const auto byte = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    nowVertices_.resize(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& m = mesh.vertices[i];
        const Vec3 p = model.MultiplyPoint(m.position), n = model.MultiplyVector(m.normal);
        nowVertices_[i] = {p.x,
                           p.y,
                           p.z,
                           m.uv.x,
                           m.uv.y,
                           n.x,
                           n.y,
                           n.z,
                           byte(mat.color.r),
                           byte(mat.color.g),
                           byte(mat.color.b),
                           byte(mat.color.a),
                           mat.emission};
    }
    // The frame's buffers are free once it is drawn; a capture builds them anew.
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, width_, height_);
    const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, both);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nowVertices_.size() * sizeof(gfx::Vertex)),
                 nowVertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STREAM_DRAW);
    glUseProgram(program_);
    const Mat4 viewProj = gfx::CameraViewProjection(cam);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m);
    glUniform3f(uLight_, 0.3f, -0.8f, 0.5f);
    glUniform2f(uUVScale_, 1, 1);
    glUniform1f(uLit_, mat.kind == ShaderKind::Lit ? 1.0f : 0.0f);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Texture(gfx::kWhiteTexture));
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    if (mat.blended()) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        if (mat.kind == ShaderKind::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    const auto count = static_cast<GLsizei>(mesh.indices.size());
    for (int i = 0; i < times; ++i) glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBindVertexArray(0);
    return times;
}

void GlRenderer::ClearDepthUnder(const gfx::DrawList& list, std::size_t first) {
    // The target's depth was cleared when the frame began; a later world that starts its depth
    // afresh clears it only under what it and the worlds sharing its depth draw: a whole
    // clear would be one more full-screen pass, and depth elsewhere is never tested again.
    Vec2 lo{1, 1}, hi{-1, -1};
    for (std::size_t i = first; i < list.passes.size(); ++i) {
        const gfx::Pass& p = list.passes[i];
        if (p.kind != gfx::Pass::Kind::World) continue;
        if (i > first && p.clearDepth) break;
        lo = {std::min(lo.x, p.boundsMin.x), std::min(lo.y, p.boundsMin.y)};
        hi = {std::max(hi.x, p.boundsMax.x), std::max(hi.y, p.boundsMax.y)};
    }
    if (lo.x > hi.x || lo.y > hi.y) return;
    // Clip space to target pixels, a pixel wider on each side.
    const auto pixel = [](float clip, int size, int pad) {
        const int p = static_cast<int>(std::floor((clip + 1) * 0.5f * static_cast<float>(size))) + pad;
        return std::clamp(p, 0, size);
    };
    const int x0 = pixel(lo.x, width_, -1), x1 = pixel(hi.x, width_, 2);
    const int y0 = pixel(lo.y, height_, -1), y1 = pixel(hi.y, height_, 2);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::BlurGlow(const GlowRect& q) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glViewport(0, 0, blurW_, blurH_);
    // Each step is drawn only where the glow can be; the rest reads as black, as it is.
    glDisable(GL_SCISSOR_TEST);
    const float black[4] = {0, 0, 0, 0};
    for (unsigned fbo : blurFbo_) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearBufferfv(GL_COLOR, 0, black);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0);
    glUseProgram(downProgram_);
    glUniform1i(uDownTex_, 0);
    glUniform2f(uDownStep_, 1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_));
    glBindFramebuffer(GL_FRAMEBUFFER, blurFbo_[0]);
    glBindTexture(GL_TEXTURE_2D, glowColor_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The separable blur: horizontal into 1, vertical back into 0. One wide round rather than
    // three narrow ones: on a software rasteriser every pass is a flush, and passes cost more
    // than taps.
    glUseProgram(blurProgram_);
    glUniform1i(uBlurTex_, 0);
    const float tx = 1.0f / static_cast<float>(blurW_), ty = 1.0f / static_cast<float>(blurH_);
    for (int axis = 0; axis < 2; ++axis) {
        glBindFramebuffer(GL_FRAMEBUFFER, blurFbo_[axis == 0 ? 1 : 0]);
        glBindTexture(GL_TEXTURE_2D, blurTex_[axis == 0 ? 0 : 1]);
        glUniform2f(uBlurStep_, axis == 0 ? tx : 0, axis == 1 ? ty : 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SCISSOR_TEST);
}

GlRenderer::GlowRect GlRenderer::GlowArea(const gfx::DrawList& list) const {
    // Clip space to glow texels, widened by how far the glow spreads.
    auto texel = [](float clip, int size, int pad) {
        const int t = static_cast<int>(std::floor((clip + 1) * 0.5f * static_cast<float>(size))) + pad;
        return std::clamp(t, 0, size);
    };
    GlowRect q;
    q.x0 = texel(list.glowMin.x, blurW_, -kGlowReach);
    q.y0 = texel(list.glowMin.y, blurH_, -kGlowReach);
    q.x1 = texel(list.glowMax.x, blurW_, kGlowReach + 1);
    q.y1 = texel(list.glowMax.y, blurH_, kGlowReach + 1);
    return q;
}

void GlRenderer::Compose(const gfx::DrawList& list, bool anyWorld) {
    // Nothing emits: the glow is black and not blurred at all.
    const bool bloom = anyWorld && list.bloom && list.glows();
    GlowRect q;
    if (bloom) {
        Mark("bloom");
        q = GlowArea(list);
        BlurGlow(q);
    }
    // The glow's texels in the picture's pixels.
    const auto px = [](int t, int texels, int pixels) {
        return static_cast<int>(std::lround(static_cast<double>(t) * pixels / texels));
    };
    const int gx0 = px(q.x0, blurW_, width_), gx1 = px(q.x1, blurW_, width_);
    const int gy0 = px(q.y0, blurH_, height_), gy1 = px(q.y1, blurH_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    if (direct_) {
        Mark("compose");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(static_cast<GLenum>(windowBuffer_));
        // Black bars only where the picture leaves some: a whole-window clear under a picture
        // that covers it is one full-screen pass for nothing.
        if (outX_ > 0 || outY_ > 0 || outX_ + width_ < windowW_ || outY_ + height_ < windowH_) {
            glViewport(0, 0, windowW_, windowH_);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glViewport(outX_, outY_, width_, height_);
        if (anyWorld) {
            glEnable(GL_SCISSOR_TEST);
            // The scene with its glow where the glow reaches, the scene alone around it.
            const auto part = [&](int x0, int y0, int x1, int y1) {
                if (x1 > x0 && y1 > y0) {
                    glScissor(outX_ + x0, outY_ + y0, x1 - x0, y1 - y0);
                    glDrawArrays(GL_TRIANGLES, 0, 3);
                }
            };
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, sceneColor_);
            if (bloom) {
                glUseProgram(composeProgram_);
                glUniform1i(uComposeScene_, 0);
                glUniform1i(uComposeGlow_, 1);
                glUniform1f(uComposeGain_, kGlowGain);
                glUniform2i(uComposeOrigin_, outX_, outY_);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, blurTex_[0]);
                glActiveTexture(GL_TEXTURE0);
                part(gx0, gy0, gx1, gy1);
            }
            glUseProgram(copyProgram_);
            glUniform1i(uCopyScene_, 0);
            glUniform2i(uCopyOrigin_, outX_, outY_);
            if (!bloom) {
                part(0, 0, width_, height_);
            } else {
                part(0, 0, width_, gy0);
                part(0, gy1, width_, height_);
                part(0, gy0, gx0, gy1);
                part(gx1, gy0, width_, gy1);
            }
            glDisable(GL_SCISSOR_TEST);
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(outX_, outY_, width_, height_);
            glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
    } else if (bloom) {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, width_, height_);
        const GLenum first[1] = {GL_COLOR_ATTACHMENT0};
        glDrawBuffers(1, first);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(gx0, gy0, gx1 - gx0, gy1 - gy0);
        glUseProgram(addProgram_);
        glUniform1i(uAddTex_, 0);
        glUniform1f(uAddGain_, kGlowGain);
        glBindTexture(GL_TEXTURE_2D, blurTex_[0]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDisable(GL_SCISSOR_TEST);
    }
    BindOutput();
}

void GlRenderer::BindOutput() {
    if (direct_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(static_cast<GLenum>(windowBuffer_));
        glViewport(outX_, outY_, width_, height_);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, width_, height_);
    }
    glBindVertexArray(vao_);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
}

void GlRenderer::Present() {
    Mark("present");
    if (!toWindow_ || drewDirect_) return;
    // A frame drawn whole offscreen is copied into the window.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(static_cast<GLenum>(windowBuffer_));
    glViewport(0, 0, windowW_, windowH_);
    glDisable(GL_SCISSOR_TEST);
    if (outX_ > 0 || outY_ > 0 || outX_ + width_ < windowW_ || outY_ + height_ < windowH_) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBlitFramebuffer(0, 0, width_, height_, outX_, outY_, outX_ + width_, outY_ + height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::PresentDone() {
    presented_ = true;
    EndTiming();
}

void GlRenderer::ReadRect(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba) const {
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // OpenGL's rows run bottom up.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> tmp(row);
    for (int r = 0; r < h / 2; ++r) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(r) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(h - 1 - r) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // The picture is opaque; blending leaves partial alpha behind.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba) const {
    if (!sceneFbo_ || drewDirect_) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    ReadRect(0, 0, width_, height_, rgba);
    return true;
}

bool GlRenderer::ReadWindow(std::vector<std::uint8_t>& rgba) const {
    if (!toWindow_) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Once swapped, a double-buffered window shows its front buffer; a single one (an
    // offscreen driver's surface) keeps the picture where it was drawn.
    glReadBuffer(presented_ && doubleBuffered_ ? GL_FRONT : static_cast<GLenum>(windowBuffer_));
    ReadRect(outX_, outY_, width_, height_, rgba);
    return true;
}

}  // namespace eng
