/*
 * Builds a screen's node tree from its template and moves it between shown, hidden and destroyed.
 * Init puts the tree under its root and fits it to the main canvas. OpenFrom and Close then switch
 * the same three things back and forth (layer, raycaster and anchored position), so a closed
 * screen keeps its nodes. When the template could not be built _ui stays null, and the later steps
 * check for that.
 */
#include "core/ViewBase.h"

#include "core/AppSet.h"
#include "core/CommonComs.h"
#include "core/DIYTool.h"
#include "core/LoadMgr.h"
#include "core/M_GraphicRaycaster.h"
#include "engine/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"

eng::RectTransform* ViewBase::_CanvasRect() const { return _ui ? eng::RectTransform::Of(_ui) : nullptr; }

std::string ViewBase::_path() const { return InfoOf(_UIType()).path; }

eng::Node* ViewBase::_root() const {
    switch (InfoOf(_UIType()).root) {
        case UIRootKind::Main: return CommonComs::MainUIRoot;
        case UIRootKind::Second: return CommonComs::SecondUIRoot;
        case UIRootKind::Triple: return CommonComs::TripleUIRoot;
        case UIRootKind::None: break;
    }
    return nullptr;
}

void ViewBase::Init() {
    auto tmpl = LoadMgr::Load<eng::Template>(LoadMode::Resouces, LoadPath::Resources, _path());
    if (tmpl) _ui = tmpl->Instantiate(nullptr);
    if (!_ui) {
        // Templates ship with the game; without one the screen stays empty but harmless.
        eng::Log::Error(std::string("screen ") + UIViewName(_UIType()) + ": template \"" + _path() +
                        "\" could not be built");
        // Leaving here skips InitCommponent, so an override of it can count on _ui being set.
        return;
    }
    _ui->SetParent(_root(), false);
    _UICanvas = _ui->GetComponent<eng::Canvas>();
    raycaster = _ui->GetComponent<M_GraphicRaycaster>();
    if (eng::RectTransform* rt = _CanvasRect()) {
        rt->set_anchoredPosition({0, 0});
        if (CommonComs::CanvasRectTran) {
            const eng::Rect main = CommonComs::CanvasRectTran->rect();
            rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Horizontal, main.width);
            rt->SetSizeWithCurrentAnchors(eng::RectTransform::Axis::Vertical, main.height);
        }
    }
    InitCommponent();
}

void ViewBase::OpenFrom() {
    // Set before the check of _ui, so a screen without a tree still reports itself open.
    open_ = true;
    if (!_ui) return;
    _ui->set_layer(AppLayers::UILayer);
    if (raycaster) raycaster->set_enabled(true);
    if (eng::RectTransform* rt = _CanvasRect()) rt->set_anchoredPosition({0, 0});
    // The null test matters: a view without a root would otherwise equal a SecondUIRoot that is
    // itself null, and be treated as a dialog.
    if (_root() && _root() == CommonComs::SecondUIRoot) {
        if (CommonComs::TipsImage) CommonComs::TipsImage->set_enabled(true);
        // The two scale calls meet at 1.05: this one is given 0 and 1.05, and its callback Open
        // continues with 1.05 and 1.
        DIYTool::UIScale(_ui, 0, 1.05f, 0.15f, [this] { Open(); });
    }
}

void ViewBase::Open() {
    if (_ui) DIYTool::UIScale(_ui, 1.05f, 1, 0.05f);
}

// Dialogs share the one dimming image: any of them leaving turns it off.
static void DimOffFor(const ViewBase& v) {
    if (v._root() && v._root() == CommonComs::SecondUIRoot && CommonComs::TipsImage)
        CommonComs::TipsImage->set_enabled(false);
}

void ViewBase::CloseFrom() {
    DimOffFor(*this);
    Close();
}

void ViewBase::Close() {
    open_ = false;
    if (!_ui) return;
    _ui->set_layer(AppLayers::HideUILayer);
    if (raycaster) raycaster->set_enabled(false);
    if (eng::RectTransform* rt = _CanvasRect()) rt->set_anchoredPosition({-5000, -5000});
}

void ViewBase::DisposeFrom() {
    DimOffFor(*this);
    Dispose();
}

void ViewBase::Dispose() {
    open_ = false;
    if (_ui) _ui->Destroy();
    // These pointers led into the destroyed tree. UIManager keeps the view object for a while
    // after this, and calls that still reach it must find null.
    _ui = nullptr;
    _UICanvas = nullptr;
    raycaster = nullptr;
}
