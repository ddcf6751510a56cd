#pragma once
// A headless host that hands out a renderer of the test's own: code that asks the frame loop's
// host for its renderer meets the test's stand-in.
#include "engine/backend/headless/headless_host.h"
#include "engine/gfx/renderer.h"

namespace testing_support {

class DrawingHost : public eng::HeadlessHost {
public:
    explicit DrawingHost(eng::gfx::Renderer* r) : r_(r) {}
    eng::gfx::Renderer* renderer() override { return r_; }

private:
    eng::gfx::Renderer* r_;
};

}  // namespace testing_support
