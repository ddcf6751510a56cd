#pragma once
// Reading a drawn frame where the UI's rects are: a node's rect in top-left design pixels and
// how many near-white pixels (texts) lie inside a rect.
#include <gtest/gtest.h>

#include "engine/gfx/picture.h"
#include "engine/screen.h"
#include "engine/ui/raycast.h"
#include "engine/ui/rect_transform.h"

namespace testing_support {

inline eng::Rect TopLeftRect(const eng::Node* n) {
    eng::Rect r;
    EXPECT_TRUE(eng::UIRaycast::ScreenRectOf(eng::RectTransform::Of(n), &r));
    return {r.x, static_cast<float>(eng::Screen::kDesignHeight) - r.y - r.height, r.width, r.height};
}

inline int Ink(const eng::gfx::Picture& p, const eng::Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            const eng::Color c = p.At(x, y);
            n += c.r > 0.7f && c.g > 0.7f && c.b > 0.7f;
        }
    return n;
}

}  // namespace testing_support
