/*
 * Gives the code one set of raw pointers to the main engine objects, reachable without an
 * instance. They start null and return to null on Reset, and the struct owns none of them, so
 * check before use.
 */
#pragma once
// Global references, filled once during start-up and never replaced afterwards.
namespace eng {
// Declarations suffice for storing pointers; code that calls members must include the full
// headers.
class Node;
class Camera;
class AudioSource;
class RectTransform;
class Image;
}  // namespace eng
class MainScript;

struct CommonComs {
    static inline eng::Node* MainObj = nullptr;
    // The leading :: reaches the global class, whose name this member hides inside the struct.
    static inline ::MainScript* MainScript = nullptr;
    static inline eng::Camera* MainCamera = nullptr;
    static inline eng::Node* AudioObj = nullptr;
    static inline eng::AudioSource* AudioSour = nullptr;
    static inline eng::AudioSource* AudioShot = nullptr;
    static inline eng::Camera* Effect3DCamera = nullptr;
    static inline eng::Camera* UICamera = nullptr;
    static inline eng::Node* CanvasRoot = nullptr;
    static inline eng::RectTransform* CanvasRectTran = nullptr;
    static inline eng::Node* Reporter = nullptr;
    static inline eng::Node* MainUIRoot = nullptr;
    static inline eng::Node* SecondUIRoot = nullptr;
    static inline eng::Node* TripleUIRoot = nullptr;
    static inline eng::Node* UICanMoveRoot = nullptr;
    static inline eng::Image* MainImage1 = nullptr;
    static inline eng::Image* MainImage2 = nullptr;
    static inline eng::Image* TipsImage = nullptr;
    static inline eng::Image* CanMoveImage = nullptr;
    static inline eng::Node* EffectRoot3D = nullptr;
    static inline eng::Node* EffectRoot2D = nullptr;

    static void Reset();
};
