#pragma once
// Watching a recorded run: the player's controls over its playback (pause, 0.5x, 1x, 2x) on a
// strip at the bottom of the screen and on keys (space: pause; 1, 2, 3 or -, +: the speed;
// Escape: stop watching), and the pacing of its frames to a wall clock at that speed.
//
// The run's own frames stay as they were recorded: every frame is one step of the replay's
// frame rate on the game clock (the music and the run clock follow it), so the run plays the
// same at any speed. The speed only says when each of those frames is due on the wall clock;
// frames that are late (a slow picture at 2x) are played undrawn up to the one due now. While
// paused no game frame runs; the picture is drawn again and the controls stay live. The player's own touches
// never reach the game while watching: the strip is not part of its hit testing, and the
// window hands them to the watcher.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/node_ref.h"

class ReplayWatch final : public eng::Input::PlayerSink {
public:
    // Wall seconds from any fixed start (a steady clock on the window, a virtual one in tests).
    using WallClock = std::function<double()>;
    // Waits until the wall clock reaches the given reading (sleeps on the window).
    using WaitUntil = std::function<void(double)>;

    ReplayWatch(int fps, WallClock wall, WaitUntil wait);
    ~ReplayWatch() override;

    // Shows the strip and takes the player's input from the window.
    void Start();
    // Before each frame of the run (in its drivers phase): waits until the frame is due, or
    // while paused draws the picture again until the pause ends; says whether the frame is
    // drawn. False once the game quit or the player stopped watching.
    bool BeforeFrame();

    void TogglePause();
    void SetSpeed(double speed);  // 0.5, 1 or 2
    double speed() const { return speed_; }
    bool paused() const { return paused_; }
    // The player asked to stop watching (back key or its control).
    bool stopped() const { return stopped_; }
    long long gameFrames() const { return gameFrames_; }

    // A timed list of controls, as a test or a screenshot drives them: "TICK:ACTION,...", the
    // action pause, play, 0.5, 1, 2 or back, done at that step of the watch. False with why.
    bool SetControls(const std::string& text, std::string* why);
    // Whether such a list is well formed (the command line checks it before the game starts).
    static bool CheckControls(const std::string& text, std::string* why);

    // PlayerSink: the window's pointer on the strip, the back key and the keys.
    void Touch(eng::Input::TouchEdge edge, eng::Vec2 screenPos) override;
    void Back() override;
    void Key(char key) override;

private:
    void Anchor();
    void BuildStrip();
    void ShowState();
    void Apply(const std::string& action);

    double fps_;
    WallClock wall_;
    WaitUntil wait_;
    double speed_ = 1;
    bool paused_ = false;
    bool stopped_ = false;
    bool started_ = false;
    bool stripTried_ = false;
    // Frames due are counted from an anchor: the wall reading and game frames at the last
    // change of speed or pause.
    double anchorWall_ = 0;
    long long anchorFrames_ = 0;
    long long gameFrames_ = 0;
    long long steps_ = 0;
    struct Timed {
        long long tick;
        std::string action;
    };
    static bool ParseControls(const std::string& text, std::vector<Timed>* out, std::string* why);
    std::vector<Timed> controls_;
    std::size_t nextControl_ = 0;
    eng::NodeRef strip_;
};
