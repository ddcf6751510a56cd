/*
 * Resolves which camera a canvas uses and estimates how large images and texts want to be. Camera
 * lookup climbs the node tree from the outermost canvas, so nested canvases share one answer. Text
 * sizes are computed from the parsed runs and the line breaks, without font data.
 */
#include "engine/ui/widgets.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/ui/rich_text.h"

namespace eng {

// A camera assigned to the root canvas wins; one assigned to a nested canvas is not consulted. The
// search upwards includes the root canvas's own node.
Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->worldCamera) return root->worldCamera;
    for (const Node* n = root->node(); n; n = n->parent())
        if (auto* cam = n->GetComponent<Camera>()) return cam;
    return nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* top = const_cast<Canvas*>(this);
    // Keeps climbing after a match, so the last canvas found is the outermost.
    for (const Node* n = node() ? node()->parent() : nullptr; n; n = n->parent())
        if (auto* c = n->GetComponent<Canvas>()) top = c;
    return top;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

Camera* GraphicRaycaster::eventCamera() const {
    auto* c = node() ? node()->GetComponent<Canvas>() : nullptr;
    return c ? c->eventCamera() : nullptr;
}

void Image::SetNativeSize() {
    if (!sprite || !rectTransform()) return;
    RectTransform* rt = rectTransform();
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite->width);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite->height);
}

std::string Text::plainText() const { return richText ? StripRichText(text) : text; }

namespace {
// Code points of a UTF-8 string (continuation bytes are not counted).
std::size_t Glyphs(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

float Text::preferredWidth() const {
    // Widest line; a glyph is about 0.55 of its size wide.
    float widest = 0, line = 0;
    auto runs = richText ? ParseRichText(text) : std::vector<TextRun>{{text}};
    for (const auto& r : runs) {
        const float sz = r.size > 0 ? r.size : fontSize;
        std::size_t start = 0;
        for (;;) {
            const std::size_t nl = r.text.find('\n', start);
            // Without a line break nl is npos, and substr cuts the huge length to the rest of the
            // run. Four glyphs at size 28 add 4 * 28 * 0.55 = 61.6.
            line += static_cast<float>(Glyphs(std::string_view(r.text).substr(start, nl - start))) * sz * 0.55f;
            if (nl == std::string::npos) break;
            widest = std::max(widest, line);
            line = 0;
            start = nl + 1;
        }
    }
    return std::max(widest, line);
}

// Empty text counts as one line. Two lines at size 28 and spacing 1 give 2 * 28 * 1.2 = 67.2; size
// tags do not affect it.
float Text::preferredHeight() const {
    const std::string plain = plainText();
    const float lines = 1.0f + static_cast<float>(std::count(plain.begin(), plain.end(), '\n'));
    return lines * fontSize * 1.2f * lineSpacing;
}

}  // namespace eng
