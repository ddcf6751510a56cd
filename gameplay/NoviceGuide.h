#pragma once
// The first-run tutorial: active until the player record says it was finished.
class NoviceGuide {
public:
    static constexpr int BlockCount = 129;  // blocks in the tutorial run
    static constexpr int Seconds = 75000;   // tutorial run length, ms
    static constexpr int SongId = 2015;

    static bool IsNoviceGuide();
    // Starts the tutorial song (start-up, when the tutorial is active).
    static void PlaySong();
};
