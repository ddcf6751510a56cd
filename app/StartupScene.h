#pragma once
// The one long-lived scene: the root "MainScript" with the camera rig, the UI camera and its
// canvas, and the log viewer. Creating its MainScript component runs start-up phase 1.
namespace eng {
class Node;
}

// Design-resolution canvas; render layers by name.
eng::Node* BuildStartupScene();
