/*
 * Builds bare nodes under the shared canvas root or main object, and canvas-sized images under a
 * parent the caller gives. CommonComs::CanvasRoot and MainObj are read at each call, so they must
 * be set up beforehand.
 */
#include "core/RootTools.h"

#include "core/AppConstant.h"
#include "core/CommonComs.h"
#include "core/LoadMgr.h"
#include "engine/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"

eng::Node* RootTools::CreatCanvasChildRoot(const std::string& rootName) {
    eng::Node* n = eng::Node::Create(rootName, CommonComs::CanvasRoot);
    n->set_localPosition({0, 0, 0});
    n->set_layer(eng::World::Get().NameToLayer("UI"));
    return n;
}

eng::Image* RootTools::CreateImage(eng::Node* parent) {
    eng::Node* n = eng::Node::Create("Image", parent);
    n->set_localPosition({0, 0, 0});
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetSize(AppConstant::CanvasWidth, AppConstant::CanvasHeight);
    auto* img = n->AddComponent<eng::Image>();
    img->sprite = AtlasMgr::GetCommonSprite("zhezhao");
    img->maskable = false;
    // The image is returned disabled, so the caller has to enable it before it can show.
    img->set_enabled(false);
    return img;
}

// Zero local position and rotation line the root's axes up with those of MainObj.
static eng::Node* EffectRoot(const char* name) {
    eng::Node* n = eng::Node::Create(name, CommonComs::MainObj);
    n->set_localPosition({0, 0, 0});
    n->set_localEulerAngles({0, 0, 0});
    return n;
}

eng::Node* RootTools::Create3DEffectRoot() { return EffectRoot("EffectRoot3D"); }
eng::Node* RootTools::Create2DEffectRoot() { return EffectRoot("EffectRoot2D"); }
