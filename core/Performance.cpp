#include "core/Performance.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/AppSet.h"
#include "engine/camera.h"
#include "engine/host.h"
#include "engine/log.h"
#include "engine/loop.h"

namespace {

// Draws go in small runs between looks at the clock: a frame overruns its 16 ms by at most one
// run, and the clock is not read once per draw.
constexpr int kDrawsPerRun = 64;

std::string Number(double v) {
    std::string s = std::to_string(v);
    // "12.500000" -> "12.5", "3.000000" -> "3"
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

void Performance::Start() {
    eng::Host* host = eng::FrameLoop::Get().host();
    eng::gfx::Renderer* renderer = host ? host->renderer() : nullptr;
    if (!renderer) {
        Skip("this host draws no pixels");
        return;
    }
    if (!node()->GetComponent<eng::Camera>()) {
        Skip("not on a camera");
        return;
    }
    if (!mesh) mesh = eng::Meshes::Builtin("Cube");
    if (!mat) mat = std::make_shared<const eng::Material>();
    alive_ = std::make_shared<bool>(true);
    renderer->AddPostRender([this, alive = alive_](eng::gfx::Renderer& r) {
        // The probe may remove itself in there: only the captured flag is read afterwards.
        return *alive && OnPostRender(r) && *alive;
    });
}

void Performance::OnDestroy() {
    if (alive_) *alive_ = false;
}

void Performance::Skip(const char* why) {
    eng::Log::Info(std::string("Performance test skipped: ") + why);
    _State = 2;
    node()->RemoveComponent(this);
}

bool Performance::OnPostRender(eng::gfx::Renderer& renderer) {
    if (_State == 2 || !isActiveAndEnabled()) return _State != 2;
    const eng::Camera* cam = node()->GetComponent<eng::Camera>();
    if (!cam || !mesh || !mat) {
        Skip("no camera, mesh or material");
        return false;
    }
    if (_State == 0) {
        eng::Log::Info("Performance test begin----------------");
        _State = 1;
    }
    const eng::Mat4 model = eng::Mat4::TRS({0, 0, -10000}, {}, {1, 1, 1});
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    double ms = 0;
    int draws = 0;
    while (draws < kMaxDrawsPerFrame) {
        const int made =
            renderer.DrawMeshNow(*mesh, *mat, model, *cam, std::min(kDrawsPerRun, kMaxDrawsPerFrame - draws));
        if (made <= 0) break;
        draws += made;
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (ms > kFrameBudgetMs) break;
    }
    if (draws == 0) {
        Skip("this renderer cannot draw on demand");
        return false;
    }
    _TotalDrawTimes += static_cast<float>(draws);
    _TotalDrawMilliseconds += static_cast<float>(ms);
    _FrameCount += 1;
    if (_FrameCount <= kFrames) return true;
    // A clock too coarse to see the draws would make the score infinite: count them as a
    // microsecond.
    TestScore = _TotalDrawTimes / std::max(_TotalDrawMilliseconds, 0.001f);
    eng::Log::Error("Performance test draw mesh time(MS): " + Number(_TotalDrawMilliseconds) +
                    ", draw times: " + Number(_TotalDrawTimes) + ", score: " + Number(TestScore));
    AppSet::Score = TestScore;
    _State = 2;
    node()->RemoveComponent(this);
    return false;
}
