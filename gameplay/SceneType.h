#pragma once
// A scene's family: the two new scenes carry their own block shapes (triangles, squares);
// every other scene is old-style, with a background, a middle layer and a judgement line.
enum class SceneType { None = 0, OldScene = 1, TrilateralScene = 2, SquareScene = 3 };
