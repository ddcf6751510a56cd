/*
 * Measures list rows and starts their entry slide, first sorting the caller's vector by sibling
 * index so that the stagger follows hierarchy order.
 */
#include "screens/common/ItemView.h"

#include "core/DIYTool.h"

eng::Vec2 ItemView::GetRecPosInScollView(eng::RectTransform* rectParent) const {
    return DIYTool::GetRectPosToOtherRect(rectParent, rectTrans);
}

float ItemView::GetRectHeight() const { return rectTrans ? rectTrans->rect().height : 0; }

void ListView::PlayListAnmation(std::vector<ItemView*>& rows) {
    if (rows.empty()) return;
    // Bubble sort by sibling order: neighbours in the wrong order swap.
    for (std::size_t pass = 0; pass + 1 < rows.size(); ++pass)
        for (std::size_t i = 0; i + 1 < rows.size() - pass; ++i)
            if (rows[i]->node()->GetSiblingIndex() > rows[i + 1]->node()->GetSiblingIndex())
                std::swap(rows[i], rows[i + 1]);
    // Read after the sort: the rows share the end position of the one with the lowest sibling
    // index, whatever their own selfPosx returns.
    const float target = rows[0]->selfPosx();
    for (std::size_t i = 0; i < rows.size(); ++i)
        DIYTool::ScrollItemAction(rows[i]->rectTrans, 1500, target, static_cast<int>(i));
}
