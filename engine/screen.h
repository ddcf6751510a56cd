#pragma once
// The logical screen the game draws to: always the design resolution; the window scales it.
namespace eng {

struct Screen {
    static constexpr int kDesignWidth = 720;
    static constexpr int kDesignHeight = 1560;
    static inline int width = kDesignWidth;
    static inline int height = kDesignHeight;
};

}  // namespace eng
