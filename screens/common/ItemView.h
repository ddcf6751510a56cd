#pragma once
// List rows and list screens. A list screen slides its rows in from the right, one after
// another in sibling order.
#include <vector>

#include "core/ViewBase.h"
#include "engine/node.h"
#include "engine/ui/rect_transform.h"

class ItemView : public eng::Component {
public:
    eng::RectTransform* rectTrans = nullptr;
    void Awake() override { rectTrans = eng::RectTransform::Of(node()); }
    // Where the row's entry slide ends.
    virtual float selfPosx() const { return 10; }
    // The row's position in another rect's local coordinates, through the UI camera.
    eng::Vec2 GetRecPosInScollView(eng::RectTransform* rectParent) const;
    float GetRectHeight() const;
};

class ListView : public ViewBase {
public:
    std::vector<ItemView*> lists;
    std::string _path() const override = 0;
    eng::Node* _root() const override = 0;
    UIView _UIType() const override = 0;
    void PlayListAnmation() { PlayListAnmation(lists); }
    // Sorts the rows by sibling order (in place), then slides each in from x = 1500 to the
    // first row's selfPosx, 0.05 s apart.
    static void PlayListAnmation(std::vector<ItemView*>& rows);
};
