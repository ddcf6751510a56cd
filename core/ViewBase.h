#pragma once
// Screens: a view (ViewBase) owns a screen's node tree built from its template; a controller
// (ViewCtrl, in ViewCtrl.h) holds its logic. UIManager keeps the views that exist, so closing
// hides a screen (state kept) and disposing destroys it.
#include <string>

#include "core/UIView.h"

namespace eng {
class Node;
class Canvas;
class RectTransform;
}  // namespace eng
class M_GraphicRaycaster;

class IView {
public:
    virtual ~IView() = default;
    virtual std::string _path() const = 0;
    virtual eng::Node* _root() const = 0;
    virtual void Init() = 0;
    virtual void OpenFrom() = 0;
    virtual void CloseFrom() = 0;
    virtual void DisposeFrom() = 0;
};

class ViewBase : public IView {
public:
    eng::Node* _ui = nullptr;
    eng::Canvas* _UICanvas = nullptr;
    M_GraphicRaycaster* raycaster = nullptr;
    eng::RectTransform* _CanvasRect() const;

    // Defaults from the screen table for _UIType(); a view may override them.
    std::string _path() const override;
    eng::Node* _root() const override;
    virtual UIView _UIType() const { return UIView::None; }

    void Init() override;
    virtual void InitCommponent() {}
    void OpenFrom() override;
    virtual void Refesh() {}
    void CloseFrom() override;
    void DisposeFrom() override;

    void Open();
    void Close();
    void Dispose();

    // Open (shown, touchable) rather than closed or disposed.
    bool isOpen() const { return open_; }

private:
    bool open_ = false;
};
