#pragma once
// UI components: canvases, the per-canvas hit tester, graphics (images, texts), canvas
// groups and rect masks. Event routing is in engine/ui/events.h, hit testing and the drawing
// order in engine/ui/raycast.h.
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/res/sprite.h"
#include "engine/ui/rect_transform.h"

namespace eng {

class Camera;
class Graphic;

// Where content sits in its box (texts, layout groups).
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A canvas root. Nested canvases draw in sibling order with the rest of their root canvas;
// a canvas is drawn only when its node's layer is in the camera's culling mask.
class Canvas : public Component {
public:
    bool overrideSorting = false;
    int sortingOrder = 0;
    Camera* worldCamera = nullptr;  // null: the nearest camera above the canvas, if any

    // The camera that draws this canvas and maps touches into it (null: screen space).
    Camera* eventCamera() const;
    // The outermost canvas above (or this one).
    Canvas* rootCanvas() const;
    bool isRootCanvas() const;
};

// Hit tests the graphics of its canvas (those whose nearest canvas is this node's).
class GraphicRaycaster : public Component {
public:
    bool ignoreReversedGraphics = true;
    // Asked once per hit test; false makes this canvas find nothing.
    virtual bool AcceptsRaycasts() { return true; }
    Camera* eventCamera() const;
};

// Where, in its canvas's drawing order, the world seen by the camera that draws the canvas
// goes: that camera's world geometry then covers this node's own graphic and what comes
// before it, and is covered by its children and what comes after, instead of lying under all
// of the camera's canvases. A 3-D model shown
// inside a screen (over the screen's background, under its own buttons and later dialogs)
// needs one. The first one drawn counts; with none in sight the world goes first as usual.
class WorldSlot : public Component {};

// Fades and gates the interaction of everything under it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Clips the graphics under it (that are maskable) to its rect, for drawing and hit tests.
class RectMask : public Component {};

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    bool maskable = true;

    RectTransform* rectTransform() const { return RectTransform::Of(node()); }
    // A finer test inside the rect (local point); the rect itself is already known to hold it.
    virtual bool IsRaycastLocationValid(Vec2 /*local*/) const { return true; }
    // Size the graphic wants for layouts; 0 when it has no opinion.
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<const Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;  // radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    bool radialFill() const {
        return type == Type::Filled && (fillMethod == FillMethod::Radial90 || fillMethod == FillMethod::Radial180 ||
                                        fillMethod == FillMethod::Radial360);
    }
    void SetNativeSize();
    float preferredWidth() const override { return sprite ? sprite->width : 0; }
    float preferredHeight() const override { return sprite ? sprite->height : 0; }
};

class Text : public Graphic {
public:
    using Anchor = TextAnchor;

    std::string text;
    std::string font;
    float fontSize = 28;
    float lineSpacing = 1;
    Anchor alignment = Anchor::UpperLeft;
    bool richText = true;

    // The text without its markup.
    std::string plainText() const;
    // Estimates from the glyph count (the windowed renderer measures exactly).
    float preferredWidth() const override;
    float preferredHeight() const override;
};

}  // namespace eng
