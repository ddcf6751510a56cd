// Template properties of the engine's own components.
#include "engine/audio.h"
#include "engine/res/template.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/widgets.h"

namespace eng {

namespace {

// Shared by Image and Text, which both derive from Graphic, so a property added here reaches both.
void GraphicProps(Graphic& g, PropReader& r) {
    r.Colour("color", g.color);
    r.Bool("raycastTarget", g.raycastTarget);
    r.Bool("maskable", g.maskable);
}

// The array holds left, right, top, bottom both when filled and when written back, so Padding's
// initialiser must take them in that order. [10, 20, 5, 6] gives left 10, right 20, top 5, bottom
// 6. Sprite borders in an atlas use another order: left, bottom, right, top.
void PaddingProp(PropReader& r, Padding& p) {
    float v[4] = {p.left, p.right, p.top, p.bottom};
    r.Numbers("padding", v, 4);  // left, right, top, bottom
    p = {v[0], v[1], v[2], v[3]};
}

// The key is a parameter because the layout groups call it childAlignment and Text calls it
// alignment. The nine names are the spellings a template uses.
void AnchorProp(PropReader& r, const char* key, TextAnchor& a) {
    r.Enum(key, a,
           {{"UpperLeft", TextAnchor::UpperLeft},
            {"UpperCenter", TextAnchor::UpperCenter},
            {"UpperRight", TextAnchor::UpperRight},
            {"MiddleLeft", TextAnchor::MiddleLeft},
            {"MiddleCenter", TextAnchor::MiddleCenter},
            {"MiddleRight", TextAnchor::MiddleRight},
            {"LowerLeft", TextAnchor::LowerLeft},
            {"LowerCenter", TextAnchor::LowerCenter},
            {"LowerRight", TextAnchor::LowerRight}});
}

// Takes the common base, so the vertical and the horizontal group read the same keys and cannot
// drift apart.
void StackProps(HorizontalOrVerticalLayoutGroup& g, PropReader& r) {
    PaddingProp(r, g.padding);
    r.Float("spacing", g.spacing);
    AnchorProp(r, "childAlignment", g.childAlignment);
    r.Bool("childControlWidth", g.childControlWidth);
    r.Bool("childControlHeight", g.childControlHeight);
    r.Bool("childForceExpandWidth", g.childForceExpandWidth);
    r.Bool("childForceExpandHeight", g.childForceExpandHeight);
    r.Bool("reverseArrangement", g.reverseArrangement);
}

}  // namespace

// Outside the anonymous namespace, unlike the helpers above, so other files can link to it; it is
// also the callback registered below for ScrollRect.
void ScrollRectProps(ScrollRect& s, PropReader& r) {
    r.ComponentRef("content", s.content);
    r.ComponentRef("viewport", s.viewport);
    r.Bool("horizontal", s.horizontal);
    r.Bool("vertical", s.vertical);
    r.Enum("movementType", s.movementType,
           {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
            {"Elastic", ScrollRect::MovementType::Elastic},
            {"Clamped", ScrollRect::MovementType::Clamped}});
    r.Float("elasticity", s.elasticity);
    r.Bool("inertia", s.inertia);
    r.Float("decelerationRate", s.decelerationRate);
}

// Ties a component's template name to its type and to a callback that reads its properties. A
// callback may run on a component without a node, when properties are merely checked, so code that
// needs node() has to test it first. The key strings are part of the template format and cannot be
// renamed without changing the templates.
void RegisterEngineComponents() {
    ComponentRegistry::Register<RectTransform>("RectTransform", [](RectTransform& rt, PropReader& r) {
        // Anchors, pivot and size go through setters, so they are read into locals that start from
        // the current values and are written back afterwards. pos starts at zero and is used only
        // when the template has anchoredPosition.
        Vec2 amin = rt.anchorMin(), amax = rt.anchorMax(), pivot = rt.pivot(), size = rt.sizeDelta(), pos{};
        r.Vector2("anchorMin", amin);
        r.Vector2("anchorMax", amax);
        r.Vector2("pivot", pivot);
        r.Vector2("sizeDelta", size);
        r.Vector2("anchoredPosition", pos);
        // Without an anchored position the node's own "position" stands.
        const Vec3 local = rt.node() ? rt.node()->localPosition() : Vec3{};
        // The node's position is saved before these setters and put back after them, so that it
        // does not depend on what they do to the node. With anchoredPosition present, that value
        // is applied last instead, when anchors, pivot and size are final.
        rt.set_anchors(amin, amax);
        rt.set_pivot(pivot);
        rt.set_sizeDelta(size);
        if (r.Has("anchoredPosition"))
            rt.set_anchoredPosition(pos);
        else if (rt.node())
            rt.node()->set_localPosition(local);
    });
    ComponentRegistry::Register<Canvas>("Canvas", [](Canvas& c, PropReader& r) {
        r.Bool("overrideSorting", c.overrideSorting);
        r.Int("sortingOrder", c.sortingOrder);
    });
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster", [](GraphicRaycaster& g, PropReader& r) {
        r.Bool("ignoreReversedGraphics", g.ignoreReversedGraphics);
    });
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, PropReader& r) {
        r.Float("alpha", g.alpha);
        r.Bool("interactable", g.interactable);
        r.Bool("blocksRaycasts", g.blocksRaycasts);
        r.Bool("ignoreParentGroups", g.ignoreParentGroups);
    });
    // No callback: the component is registered under its name but reads no properties.
    // PointerListener below is the same.
    ComponentRegistry::Register<RectMask>("RectMask", nullptr);
    ComponentRegistry::Register<Image>("Image", [](Image& i, PropReader& r) {
        GraphicProps(i, r);
        r.SpriteRef("sprite", i.sprite);
        // The template key is imageType although the field is type.
        r.Enum("imageType", i.type,
               {{"Simple", Image::Type::Simple},
                {"Sliced", Image::Type::Sliced},
                {"Tiled", Image::Type::Tiled},
                {"Filled", Image::Type::Filled}});
        r.Enum("fillMethod", i.fillMethod,
               {{"Horizontal", Image::FillMethod::Horizontal},
                {"Vertical", Image::FillMethod::Vertical},
                {"Radial90", Image::FillMethod::Radial90},
                {"Radial180", Image::FillMethod::Radial180},
                {"Radial360", Image::FillMethod::Radial360}});
        // Read as a plain integer, unlike the fill method above, which is given by name.
        r.Int("fillOrigin", i.fillOrigin);
        r.Bool("fillClockwise", i.fillClockwise);
        r.Float("fillAmount", i.fillAmount);
        r.Bool("preserveAspect", i.preserveAspect);
    });
    ComponentRegistry::Register<Text>("Text", [](Text& t, PropReader& r) {
        GraphicProps(t, r);
        r.String("text", t.text);
        r.String("font", t.font);
        r.Float("fontSize", t.fontSize);
        r.Float("lineSpacing", t.lineSpacing);
        r.Bool("richText", t.richText);
        AnchorProp(r, "alignment", t.alignment);
    });
    ComponentRegistry::Register<Button>("Button", [](Button& b, PropReader& r) {
        r.Bool("interactable", b.interactable);
        r.ComponentRef("targetGraphic", b.targetGraphic);
    });
    ComponentRegistry::Register<Slider>("Slider", [](Slider& s, PropReader& r) {
        r.Bool("interactable", s.interactable);
        r.Enum("direction", s.direction,
               {{"LeftToRight", Slider::Direction::LeftToRight},
                {"RightToLeft", Slider::Direction::RightToLeft},
                {"BottomToTop", Slider::Direction::BottomToTop},
                {"TopToBottom", Slider::Direction::TopToBottom}});
        r.Float("minValue", s.minValue);
        r.Float("maxValue", s.maxValue);
        r.Bool("wholeNumbers", s.wholeNumbers);
        // The value is set through a method, so it passes through a local. It comes after the
        // range and wholeNumbers: with minValue 0, maxValue 10 and value 7, the slider already has
        // its 0 to 10 range when it receives the 7.
        float v = s.value();
        r.Float("value", v);
        s.SetValueWithoutNotify(v);
        r.ComponentRef("fillRect", s.fillRect);
        r.ComponentRef("handleRect", s.handleRect);
    });
    ComponentRegistry::Register<ScrollRect>("ScrollRect", ScrollRectProps);
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup",
                                                     [](VerticalLayoutGroup& g, PropReader& r) { StackProps(g, r); });
    ComponentRegistry::Register<HorizontalLayoutGroup>(
        "HorizontalLayoutGroup", [](HorizontalLayoutGroup& g, PropReader& r) { StackProps(g, r); });
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter", [](ContentSizeFitter& f, PropReader& r) {
        // One list serves both axes. It has to stay a local used within this callback, since its
        // backing array lives just as long as the list does.
        const std::initializer_list<std::pair<const char*, ContentSizeFitter::FitMode>> modes = {
            {"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
            {"MinSize", ContentSizeFitter::FitMode::MinSize},
            {"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
        r.Enum("horizontalFit", f.horizontalFit, modes);
        r.Enum("verticalFit", f.verticalFit, modes);
    });
    ComponentRegistry::Register<LayoutElement>("LayoutElement", [](LayoutElement& e, PropReader& r) {
        r.Bool("ignoreLayout", e.ignoreLayout);
        r.Float("minWidth", e.minWidth);
        r.Float("minHeight", e.minHeight);
        r.Float("preferredWidth", e.preferredWidth);
        r.Float("preferredHeight", e.preferredHeight);
        r.Float("flexibleWidth", e.flexibleWidth);
        r.Float("flexibleHeight", e.flexibleHeight);
    });
    ComponentRegistry::Register<PointerListener>("PointerListener", nullptr);
    ComponentRegistry::Register<AudioSource>("AudioSource", [](AudioSource& a, PropReader& r) {
        // The template holds a path while the component holds a loaded clip, so the path goes
        // through a local. An empty path or a component without a node leaves a.clip untouched and
        // loads no audio; the remaining properties are read either way.
        std::string clip;
        r.String("clip", clip);
        // Only a real instance plays; the load check reads the properties alone.
        if (!clip.empty() && a.node()) a.clip = Audio::LoadClip(clip);
        r.Float("volume", a.volume);
        r.Bool("loop", a.loop);
        r.Bool("mute", a.mute);
        r.Bool("playOnAwake", a.playOnAwake);
    });
    // Chained on here so that callers register both groups with one call.
    RegisterRenderComponents();
}

}  // namespace eng
