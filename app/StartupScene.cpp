/*
 * Builds the node tree the game lives in and returns its root. Three cameras share the picture by
 * layer mask and depth: the world, the 3-D effects over it, then the UI. The MainScript component
 * goes on last, because creating it starts the game's start-up, which can then find the cameras,
 * canvas and event system in place.
 */
#include "app/StartupScene.h"

#include "app/GameWiring.h"
#include "core/AppConstant.h"
#include "core/MainScript.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "engine/world.h"

eng::Node* BuildStartupScene() {
    WireGame();  // the root's start-up phases run through it
    eng::World& w = eng::World::Get();
    w.DefineLayer(0, "Default");
    w.DefineLayer(5, "UI");
    // No camera built here has layer 8 in its mask, so moving a node there hides it from all
    // three.
    w.DefineLayer(8, "HideUI");
    w.DefineLayer(9, "3DEffect");
    w.DefineLayer(10, "2DEffect");

    eng::Node* root = eng::Node::Create("MainScript");
    eng::Node* rig = eng::Node::Create("CameraParent", root);
    eng::Node* mainCam = eng::Node::Create("MainCamera", rig);
    auto* cam = mainCam->AddComponent<eng::Camera>();
    cam->cullingMask = 1u << 0;  // the 3-D effect camera draws its layer over the world
    eng::Camera::SetMain(cam);
    eng::Node::Create("Audio Source", mainCam)->AddComponent<eng::AudioSource>();
    eng::Node::Create("Audio Shot", mainCam)->AddComponent<eng::AudioSource>();
    auto* fx = eng::Node::Create("Camera", mainCam)->AddComponent<eng::Camera>();
    fx->cullingMask = 1u << 9;
    fx->depth = 1;

    eng::Node* uiCamNode = eng::Node::Create("UICamera", root);
    uiCamNode->set_layer(5);
    auto* uiCam = uiCamNode->AddComponent<eng::Camera>();
    uiCam->orthographic = true;
    // Half the design height, measured from the centre, so the view spans the canvas from top to
    // bottom.
    uiCam->orthographicSize = AppConstant::ResolutionHeight * 0.5f;
    // Bits 5 and 10: the UI and the 2-D effects are drawn together.
    uiCam->cullingMask = (1u << 5) | (1u << 10);
    uiCam->depth = 2;
    eng::Node* canvas = eng::Node::Create("Canvas", uiCamNode);
    auto* crt = canvas->AddComponent<eng::RectTransform>();
    crt->SetSize(AppConstant::ResolutionWidth, AppConstant::ResolutionHeight);
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::GraphicRaycaster>();

    eng::Node::Create("EventSystem", root)->AddComponent<eng::EventSystem>();

    eng::Node* reporter = eng::Node::Create("Reporter", root);
    reporter->SetActive(false);

    root->AddComponent<MainScript>(MainScript::Switches::FromSettings());
    return root;
}
