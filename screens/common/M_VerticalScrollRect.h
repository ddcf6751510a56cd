#pragma once
// The recycling vertical list: only the rows that cover the viewport plus a margin exist, and
// they are re-bound to other data rows as the list scrolls. The scroll position is kept as if
// every row existed (FakeContentPos); the content's real position is that shifted back by the
// rows dropped above. Rows beyond two row heights are parked and reused, so scrolling a list of
// any length allocates nothing once the first screenfuls exist.
#include <functional>
#include <memory>
#include <vector>

#include "engine/res/template.h"
#include "engine/ring_queue.h"
#include "engine/ui/events.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/world.h"

class VerticalItem {
public:
    eng::RectTransform* Item = nullptr;
    float ItemHeight = 0;
    int dataIndex = 0;
    VerticalItem* Next = nullptr;
    eng::RectTransform* content = nullptr;
    eng::RectTransform* viewport = nullptr;
};

class M_VerticalScrollRect : public eng::Component,
                             public eng::IBeginDragHandler,
                             public eng::IDragHandler,
                             public eng::IEndDragHandler {
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1 };

    eng::RectTransform* m_Viewport = nullptr;
    eng::RectTransform* m_Rect = nullptr;
    eng::RectTransform* m_Content = nullptr;
    eng::RectTransform* m_ViewRect = nullptr;
    std::shared_ptr<const eng::Template> Item;  // the row template

    float ItemHeight = 164;
    MovementType m_MovementType = MovementType::Elastic;
    bool m_Inertia = true;
    float m_Elasticity = 0.1f;
    float DecelerationRate = 0.135f;

    std::function<void(eng::Vec2)> onValueChanged;
    eng::VerticalLayoutGroup* verticalLayoutGroup = nullptr;
    eng::Padding padding;
    float Spacing = 0;

    int _itemNum = 0;
    VerticalItem* FirstItem = nullptr;
    std::function<void(VerticalItem*)> dataChangedCb;
    eng::RingQueue<VerticalItem*> verticalItems;

    eng::Vec2 FakeContentPos{};
    eng::Bounds2 m_ContentBounds{}, m_ViewBounds{};
    float m_Velocity = 0;
    bool m_Dragging = false;
    eng::Vec2 m_PointerStartLocalCursor{}, m_ContentStartPosition{}, localCursor{}, m_PrevPosition{};
    eng::Vec3 m_Corners[4]{};

    M_VerticalScrollRect();
    ~M_VerticalScrollRect() override;

    int ItemNum() const { return _itemNum; }
    void set_ItemNum(int n) { SetItemCount(n); }
    void SetItemCount(int _itemCount);
    void OnDataChanged(std::function<void(VerticalItem*)> cb) { dataChangedCb = std::move(cb); }
    void OnValueChange(std::function<void(eng::Vec2)> cb) { onValueChanged = std::move(cb); }

    bool OpenLateUpdate() const { return openLateUpdate_; }
    void set_OpenLateUpdate(bool v) { openLateUpdate_ = v; }
    void SetLateUpdateState(bool _state);
    void StopMovement() { m_Velocity = 0; }
    eng::Vec2 RealContentPos() const { return m_Content ? m_Content->anchoredPosition() : eng::Vec2{}; }
    float viewportHeight() const;
    VerticalItem* EndItem() const;

    // Chain edits; each binds the new row through dataChangedCb.
    void AddItem(int dataIndex);
    VerticalItem* GetItem();
    void DisposeItem(VerticalItem* item);
    void AddAtEnd();
    void AddAtFirst();
    void RemoveFirst();
    void RemoveEnd();
    void SetContentAnchoredPosition(eng::Vec2 fake);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnBeginDrag(eng::PointerEventData& e) override;
    void OnDrag(eng::PointerEventData& e) override;
    void OnEndDrag(eng::PointerEventData& e) override;

    // Per frame: window maintenance, then (after the frame's updates) the release physics.
    void WindowUpdate();
    void LateUpdate(float dt);

    // Rows ever instantiated from the template.
    int rowsCreated() const { return static_cast<int>(rows_.size()); }
    int liveRows() const;

private:
    template <void (M_VerticalScrollRect::*F)(float)>
    struct Hook : eng::Updatable {
        M_VerticalScrollRect* self = nullptr;
        void EngineUpdate(float dt) override { (self->*F)(dt); }
    };
    void UpdateStep(float) { WindowUpdate(); }
    void FindLayout();
    void Relayout();
    void UpdateBounds();
    float CalculateOffset() const;
    void Park(VerticalItem* item);
    float Pitch() const { return ItemHeight + Spacing; }

    bool openLateUpdate_ = true;
    std::vector<std::unique_ptr<VerticalItem>> rows_;
    Hook<&M_VerticalScrollRect::UpdateStep> update_;
    Hook<&M_VerticalScrollRect::LateUpdate> late_;
};
