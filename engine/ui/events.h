#pragma once
// The event system: turns the primary touch into pointer events for the UI. A press hit-tests
// the canvases (engine/ui/raycast.h) and finds, from the hit node upwards, the handler of each
// event kind. Moving past the drag threshold starts a drag on the drag handler and cancels the
// press (no click). Releasing sends up to the pressed node and a click when the release lands
// on the same click handler.
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/node_ref.h"
#include "engine/ui/ui_event.h"
#include "engine/world.h"

namespace eng {

struct PointerEventData {
    int button = 0;  // the primary touch counts as the left button
    Vec2 position;
    Vec2 delta;
    Vec2 pressPosition;
    Node* pointerPress = nullptr;           // the node that took the press
    Node* pointerDrag = nullptr;            // the node that takes the drag
    Node* pointerCurrentRaycast = nullptr;  // what the latest hit test found
    Vec3 worldPosition;
    Camera* pressEventCamera = nullptr;
    Camera* enterEventCamera = nullptr;
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    int clickCount = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Callbacks for any pointer event on its node, for code that does not subclass.
class PointerListener : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
public:
    UIEvent<PointerEventData&> onDown, onUp, onClick, onBeginDrag, onDrag, onEndDrag;
    void OnPointerDown(PointerEventData& e) override { onDown.Invoke(e); }
    void OnPointerUp(PointerEventData& e) override { onUp.Invoke(e); }
    void OnPointerClick(PointerEventData& e) override { onClick.Invoke(e); }
    void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
    void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
    void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }
};

// One per scene; steps with the engine's per-frame components.
class EventSystem : public Component, public Updatable {
public:
    float dragThreshold = 10;  // design pixels

    static EventSystem* current() { return current_; }
    void Awake() override;
    void OnDestroy() override;
    void EngineUpdate(float dt) override;

    // The node (from `from` upwards) with an enabled component handling H, or null.
    template <class H>
    static Node* FindHandler(Node* from) {
        for (Node* n = from; n; n = n->parent())
            for (const auto& c : n->components())
                if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return n;
        return nullptr;
    }
    // Calls every enabled H of the node; false when it has none.
    template <class H, class F>
    static bool Execute(Node* n, F&& call) {
        if (!n) return false;
        bool any = false;
        // Index loop: a handler may add components to its node.
        for (std::size_t i = 0; i < n->components().size(); ++i) {
            Component* c = n->components()[i].get();
            if (auto* h = dynamic_cast<H*>(c); h && c->isActiveAndEnabled()) {
                call(*h);
                any = true;
            }
        }
        return any;
    }

    bool dragging() const { return data_.dragging; }
    const PointerEventData& pointer() const { return data_; }

private:
    void Press(Vec2 pos);
    void Move(Vec2 pos);
    void Release(Vec2 pos);
    void Refresh();  // drops references to destroyed nodes

    static inline EventSystem* current_ = nullptr;
    PointerEventData data_;
    NodeRef press_, drag_;
    bool pressed_ = false;
    Vec2 last_;
};

}  // namespace eng
