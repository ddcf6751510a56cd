#pragma once
// Creation of the screen roots, full-canvas images and effect roots.
#include <string>

namespace eng {
class Node;
class Image;
}  // namespace eng

class RootTools {
public:
    static eng::Node* CreatCanvasChildRoot(const std::string& rootName);
    static eng::Image* CreateImage(eng::Node* parent);
    static eng::Node* Create3DEffectRoot();
    static eng::Node* Create2DEffectRoot();
};
