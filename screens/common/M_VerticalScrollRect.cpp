/*
 * Scrolls a long list with few live rows: a chain linked through Next from FirstItem covers
 * consecutive data indices, and rows cut from one end are pooled and re-bound through
 * dataChangedCb when either end grows. FakeContentPos is the scroll position as if no row had been
 * cut from the top; SetContentAnchoredPosition converts it to the real content position. Drags and
 * LateUpdate move the fake position, while WindowUpdate trims and extends the chain. SetItemCount
 * builds the first rows, so dataChangedCb has to be set before it for them to be bound.
 */
#include "screens/common/M_VerticalScrollRect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "engine/tween/smooth_damp.h"

using eng::Vec2;

M_VerticalScrollRect::M_VerticalScrollRect() {
    update_.self = this;
    late_.self = this;
}

M_VerticalScrollRect::~M_VerticalScrollRect() {
    // The world is given raw pointers to these members, so they must be unregistered before the
    // memory goes.
    eng::World::Get().RemoveUpdatable(&update_);
    eng::World::Get().RemoveLateUpdate(&late_);
}

void M_VerticalScrollRect::Awake() { m_Rect = eng::RectTransform::Of(node()); }

void M_VerticalScrollRect::FindLayout() {
    if (!m_Content) return;
    eng::Node* c = m_Content->node();
    verticalLayoutGroup = c->GetComponent<eng::VerticalLayoutGroup>();
    if (!verticalLayoutGroup) {
        // Rows keep their own size; the layout only stacks them.
        verticalLayoutGroup = c->AddComponent<eng::VerticalLayoutGroup>();
        verticalLayoutGroup->childControlWidth = verticalLayoutGroup->childControlHeight = false;
        verticalLayoutGroup->childForceExpandWidth = verticalLayoutGroup->childForceExpandHeight = false;
    }
    auto* fitter = c->GetComponent<eng::ContentSizeFitter>();
    if (!fitter) fitter = c->AddComponent<eng::ContentSizeFitter>();
    fitter->horizontalFit = eng::ContentSizeFitter::FitMode::Unconstrained;
    // The content's height follows its live rows; WindowUpdate reads it to decide when to add or
    // cut.
    fitter->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
    // These are copies: a later change to the layout group is not seen until FindLayout runs
    // again.
    padding = verticalLayoutGroup->padding;
    Spacing = verticalLayoutGroup->spacing;
}

void M_VerticalScrollRect::OnEnable() {
    if (!m_Rect) m_Rect = eng::RectTransform::Of(node());
    m_ViewRect = m_Viewport ? m_Viewport : m_Rect;
    FindLayout();
    eng::World::Get().AddUpdatable(&update_);
    eng::World::Get().AddLateUpdate(&late_);
}

void M_VerticalScrollRect::OnDisable() {
    eng::World::Get().RemoveUpdatable(&update_);
    eng::World::Get().RemoveLateUpdate(&late_);
    // A drag interrupted by disabling would otherwise still hold back inertia and spring-back
    // after re-enabling.
    m_Dragging = false;
}

void M_VerticalScrollRect::OnDestroy() { OnDisable(); }

void M_VerticalScrollRect::SetLateUpdateState(bool _state) {
    openLateUpdate_ = _state;
    if (!_state) StopMovement();
}

float M_VerticalScrollRect::viewportHeight() const {
    const eng::RectTransform* v = m_Viewport ? m_Viewport : m_ViewRect;
    return v ? v->rect().height : 0;
}

int M_VerticalScrollRect::liveRows() const {
    int n = 0;
    // Gives up at 1001, so a chain that loops cannot hang the caller.
    for (const VerticalItem* i = FirstItem; i && n <= 1000; i = i->Next) ++n;
    return n;
}

void M_VerticalScrollRect::Relayout() {
    if (m_Content) eng::UILayout::Rebuild(m_Content->node());
}

void M_VerticalScrollRect::SetItemCount(int n) {
    if (!m_Content) {
        eng::Log::Error("M_VerticalScrollRect: no content to fill");
        return;
    }
    if (!verticalLayoutGroup) FindLayout();
    _itemNum = n;
    // The rows on the content go with their nodes; parked rows stay for reuse.
    for (VerticalItem* it = FirstItem; it;) {
        // Read before the erase, which frees the row.
        VerticalItem* next = it->Next;
        std::erase_if(rows_, [it](const std::unique_ptr<VerticalItem>& r) { return r.get() == it; });
        it = next;
    }
    FirstItem = nullptr;
    eng::Node* c = m_Content->node();
    while (c->childCount() > 0) c->child(c->childCount() - 1)->Destroy();
    if (n <= 0) return;
    float y = padding.top;
    for (int i = 0;; ++i) {
        AddItem(i);
        y += Spacing + ItemHeight;
        // With no padding or spacing, 100-high rows and a 250-high viewport, y reaches 300 after
        // the third row and the fill stops there.
        if (y > viewportHeight() || i + 1 == n) break;
    }
    Relayout();
}

VerticalItem* M_VerticalScrollRect::EndItem() const {
    VerticalItem* cur = FirstItem;
    if (!cur) return nullptr;
    // A step is one move along Next; 101 of them that still leave rows behind mean a loop.
    for (int steps = 0; cur->Next; ++steps) {
        if (steps == 101) {
            eng::Log::Error(" 死循环检测 ， 超过 100 次了 ");
            return nullptr;
        }
        cur = cur->Next;
    }
    return cur;
}

VerticalItem* M_VerticalScrollRect::GetItem() {
    VerticalItem* it = nullptr;
    if (verticalItems.empty()) {
        eng::Node* n = Item ? Item->Instantiate(nullptr) : nullptr;
        eng::RectTransform* rt = eng::RectTransform::Of(n);
        if (!rt) {
            if (n) n->Destroy();
            eng::Log::Error("M_VerticalScrollRect: the row template has no rect");
            return nullptr;
        }
        // rows_ owns live and parked rows alike; the chain and the pool hold plain pointers.
        rows_.push_back(std::make_unique<VerticalItem>());
        it = rows_.back().get();
        it->Item = rt;
        it->ItemHeight = rt->rect().height;
    } else {
        it = verticalItems.pop();
    }
    // EndItem walks to the first null Next, so a row must enter the chain without an old link.
    it->Next = nullptr;
    it->content = m_Content;
    it->viewport = m_Viewport;
    eng::Node* node = it->Item->node();
    node->SetParent(m_Content->node(), false);
    node->set_localScale({1, 1, 1});
    it->Item->set_pivot({0, 1});
    it->Item->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    return it;
}

void M_VerticalScrollRect::Park(VerticalItem* item) {
    eng::Node* parent = m_Content->node()->parent();
    // Outside the content the row no longer counts in its layout or height. It is moved far away
    // rather than deactivated.
    item->Item->node()->SetParent(parent, false);
    item->Item->set_anchoredPosition({-5000, -5000});
}

void M_VerticalScrollRect::DisposeItem(VerticalItem* item) {
    if (!item) return;
    // A row pooled twice could be handed out for two data indices at once.
    if (verticalItems.contains(item)) {
        eng::Log::Error(" 已经包含 此元素了 ？？" + item->Item->node()->name());
        return;
    }
    Park(item);
    verticalItems.push(item);
}

// Serves the initial fill, so it leaves the layout to the single pass at the end of SetItemCount.
// The index is set before the callback, which needs it to bind the row.
void M_VerticalScrollRect::AddItem(int dataIndex) {
    VerticalItem* it = GetItem();
    if (!it) return;
    if (!FirstItem)
        FirstItem = it;
    else if (VerticalItem* end = EndItem())
        end->Next = it;
    it->dataIndex = dataIndex;
    if (dataChangedCb) dataChangedCb(it);
}

void M_VerticalScrollRect::AddAtEnd() {
    VerticalItem* end = EndItem();
    if (!end) return;
    VerticalItem* it = GetItem();
    if (!it) return;
    it->dataIndex = end->dataIndex + 1;
    // The layout stacks by sibling order, which therefore has to match the chain's order.
    it->Item->node()->SetAsLastSibling();
    end->Next = it;
    if (dataChangedCb) dataChangedCb(it);
    // Done at once because WindowUpdate reads the content's height again in the same call.
    Relayout();
}

void M_VerticalScrollRect::AddAtFirst() {
    if (!FirstItem) return;
    VerticalItem* it = GetItem();
    if (!it) return;
    // There is no lower bound here; WindowUpdate calls this only while the first live row is not
    // row 0.
    it->dataIndex = FirstItem->dataIndex - 1;
    it->Item->node()->SetAsFirstSibling();
    it->Next = FirstItem;
    FirstItem = it;
    if (dataChangedCb) dataChangedCb(it);
    Relayout();
}

void M_VerticalScrollRect::RemoveFirst() {
    // The only row is never cut: an empty chain could not grow back.
    if (!FirstItem || !FirstItem->Next) return;
    VerticalItem* old = FirstItem;
    FirstItem = old->Next;
    old->Next = nullptr;
    DisposeItem(old);
    Relayout();
}

void M_VerticalScrollRect::RemoveEnd() {
    if (!FirstItem || !FirstItem->Next) return;
    VerticalItem* last = EndItem();
    if (!last) return;
    Park(last);
    // Counted in moves along Next, as in EndItem.
    int steps = 0;
    for (VerticalItem* cur = FirstItem; cur; cur = cur->Next, ++steps) {
        if (steps > 100) eng::Log::Error(" 移除最后一个  死循环检测 ， 超过 100 次了 ");
        // Links run one way, so the row before the last is found by walking from the start.
        if (cur->Next == last) {
            cur->Next = nullptr;
            break;
        }
    }
    DisposeItem(last);
    Relayout();
}

void M_VerticalScrollRect::SetContentAnchoredPosition(Vec2 fake) {
    if (!m_Content) return;
    const int first = FirstItem ? FirstItem->dataIndex : 0;
    // With a pitch of 110, a fake y of 600 and first row 4, the content sits at 600 - 440 = 160,
    // as if four rows were still above it.
    m_Content->set_anchoredPosition({m_Content->anchoredPosition().x, fake.y - Pitch() * static_cast<float>(first)});
}

void M_VerticalScrollRect::WindowUpdate() {
    // No layout pass here: rows are laid out when they are added or removed, so a list that
    // only sits there (the closed song list behind a run) costs next to nothing.
    if (!openLateUpdate_ || !m_Content) return;
    const VerticalItem* end = EndItem();
    const bool atEnd = !end || end->dataIndex == _itemNum - 1;
    const bool atStart = !FirstItem || FirstItem->dataIndex == 0;
    // Only a live first or last row marks a real end to spring back from. In between, the edge of
    // the content is just where the live rows stop.
    m_MovementType = atEnd || atStart ? MovementType::Elastic : MovementType::Unrestricted;
    if (!FirstItem) return;
    const float H = Spacing + FirstItem->ItemHeight + padding.top;
    auto ty = [&] { return m_Content->anchoredPosition().y; };
    // Content still hidden under the viewport: height 900, y 200 and viewport 500 leave 200.
    auto below = [&] { return m_Content->rect().height - ty() - viewportHeight(); };
    if (!atEnd) {
        // The gap between cutting at 2 * H and adding below H stops a row from flickering in and
        // out. With H and the pitch both 100, a cut at 201 leaves 101, which is not low enough to
        // add the row back.
        if (ty() > 2 * H) {
            RemoveFirst();
            // The cut pulls the remaining rows up by one pitch; placing the content again from the
            // unchanged fake position keeps them still on screen.
            SetContentAnchoredPosition(FakeContentPos);
        }
        if (below() < H) AddAtEnd();
    }
    if (!atStart) {
        if (below() > 2 * H) RemoveEnd();
        if (ty() < H) {
            AddAtFirst();
            SetContentAnchoredPosition(FakeContentPos);
        }
    }
}

void M_VerticalScrollRect::OnBeginDrag(eng::PointerEventData& e) {
    if (e.button != 0 || !m_ViewRect) return;
    m_PointerStartLocalCursor = {};
    eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ViewRect, e.position, e.pressEventCamera,
                                                                  &m_PointerStartLocalCursor);
    m_Dragging = true;
    m_Velocity = 0;
    // The drag is measured from this fixed start in fake coordinates, so rows recycled on the way
    // do not disturb it.
    m_ContentStartPosition = FakeContentPos;
}

void M_VerticalScrollRect::OnDrag(eng::PointerEventData& e) {
    if (e.button != 0 || !m_Dragging || !isActiveAndEnabled() || !m_ViewRect) return;
    if (!eng::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ViewRect, e.position, e.pressEventCamera,
                                                                       &localCursor))
        return;
    const Vec2 delta = localCursor - m_PointerStartLocalCursor;
    // Nothing resists a drag past the ends; LateUpdate brings the content back once the drag is
    // over.
    FakeContentPos = {0, m_ContentStartPosition.y + delta.y};
    SetContentAnchoredPosition(FakeContentPos);
}

void M_VerticalScrollRect::OnEndDrag(eng::PointerEventData& e) {
    if (e.button == 0) m_Dragging = false;
}

void M_VerticalScrollRect::UpdateBounds() {
    if (!m_ViewRect || !m_Content) return;
    m_ViewBounds = eng::ScrollMath::ViewBounds(m_ViewRect);
    m_Content->GetWorldCorners(m_Corners);
    m_ContentBounds = eng::ScrollMath::ContentBounds(m_ViewRect, m_Content, m_ViewBounds);
}

float M_VerticalScrollRect::CalculateOffset() const {
    if (m_MovementType == MovementType::Unrestricted) return 0;
    // Positive when the content's top has dropped below the viewport's: tops at 0 and -30 give 30,
    // the distance to move up. The bottom edge mirrors this with a negative offset.
    const float maxOffset = m_ViewBounds.max.y - m_ContentBounds.max.y;
    const float minOffset = m_ViewBounds.min.y - m_ContentBounds.min.y;
    if (maxOffset > 0.001f) return maxOffset;
    if (minOffset < -0.001f) return minOffset;
    return 0;
}

void M_VerticalScrollRect::LateUpdate(float dt) {
    if (!openLateUpdate_ || !m_Content) return;
    const float offset = CalculateOffset();
    if (!m_Dragging && (offset != 0 || m_Velocity != 0)) {
        float pos = FakeContentPos.y;
        if (m_MovementType == MovementType::Elastic && offset != 0) {
            float speed = m_Velocity;
            pos = eng::SmoothDamp(pos, pos + offset, speed, m_Elasticity, -1, dt);
            if (std::fabs(speed) < 1) speed = 0;
            m_Velocity = speed;
        } else if (m_Inertia) {
            // Decay depends on elapsed time, not frame count: a rate of 0.25 halves the speed over
            // 0.5 s, in one step or many.
            m_Velocity *= std::pow(DecelerationRate, dt);
            // Decay alone would only approach zero, so slow movement is stopped outright.
            if (std::fabs(m_Velocity) < 1) m_Velocity = 0;
            pos += m_Velocity * dt;
        } else {
            m_Velocity = 0;
        }
        FakeContentPos = {0, pos};
        SetContentAnchoredPosition(FakeContentPos);
    }
    if (m_Dragging && m_Inertia && dt > 0) {
        const float v = (FakeContentPos.y - m_PrevPosition.y) / dt;
        // Blending smooths uneven pointer steps: at dt 0.02 the speed moves a fifth of the way to
        // the latest one. Holding still lets it fade before release.
        m_Velocity = eng::Lerp(m_Velocity, v, std::min(1.0f, dt * 10));
    }
    if (FakeContentPos != m_PrevPosition) {
        // Updated only after the velocity above has used the old value.
        m_PrevPosition = FakeContentPos;
        if (onValueChanged) onValueChanged(FakeContentPos);
        UpdateBounds();
    }
}
