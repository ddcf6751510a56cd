#pragma once
// Getting a song the player chose to its run: the track is told the song, the song-loading
// dialog opens, and the track prepares it (beat map, tempo and speed, then the music: packed,
// cached, or fetched and checked first). The track loads the run's scene when the music is in
// and the run becomes ready; a failure shows on the loading dialog. A purchase pays and
// saves first, and tells the one who asked what became of it.

// Told once, before Buy returns: bought (paid, saved, the song preparing) or too few coins
// (nothing paid, nothing started).
class ISongPurchaseListener {
public:
    virtual ~ISongPurchaseListener() = default;
    enum class Outcome { Bought, TooFewCoins };
    virtual void PurchaseEnded(int songId, Outcome outcome) = 0;
};

namespace SongStart {

// The loading dialog's two forms: playing an owned song, and one just unlocked.
enum class Dialog { Play, Unlocked };

// Asks for the pictures a run draws from its first frames (its scene, screen and track
// objects) ahead of time; a no-op when nothing is drawn.
void AskRunPictures();

// False when the song's beat map cannot be played: the music is not loaded, no run starts and
// the loading dialog shows its failure.
bool Start(int songId, Dialog dialog);

// Takes cost coins for the song and adds it to the player record, saved at once, then starts
// it in the dialog's unlocked form. False, with nothing paid or started, when the coins fall
// short. The player record refuses a second payment for a song the player has.
bool Buy(int songId, int cost, ISongPurchaseListener& asker);

}  // namespace SongStart
