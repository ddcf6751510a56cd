/*
 * Gives each message a number distinct from those of the other enumerations, since listeners of
 * different families share one bus. The ranges run on without gaps from 0 to 143, each starting
 * just after the previous Max, then resume at 150 and at 2000. Names repeat between enumerations,
 * so only the number tells such messages apart.
 */
#pragma once
// Message ids: one 16-bit space split into one enumeration per screen family. The numbers,
// not the enumerations, travel on the bus. Each enumeration's Max is one past its last id
// and is never sent.
#include <cstdint>
#include <type_traits>

using MsgId = std::uint16_t;

// Turns an enumerator into its bus number at compile time: Id(SongMes::RefeshSong) is 16. Plain
// integers are rejected by the assertion.
template <class E>
constexpr MsgId Id(E e) {
    static_assert(std::is_enum_v<E>);
    return static_cast<MsgId>(e);
}

// Zero is a real id here and also the default msgId of a MessageBody, so a body whose id was left
// unset is dispatched as MainUIOpen.
enum class MainMes : MsgId {
    MainUIOpen = 0,
    MainUIRefesh = 1,
    MainUIClose = 2,
    SongsClick = 3,
    SettingClick = 4,
    SingInClick = 5,
    AddGoldClick = 6,
    RefeshGold = 7,
    MusicClick = 8,
    EquipClick = 9,
    StoreClick = 10,
    GiftClick = 11,
    Max = 12
};

// Starts right after MainMes::Max. One more MainMes id could take 12, but a second would take 13
// and collide with PlaySongClick.
enum class SongMes : MsgId {
    PlaySongClick = 13,
    GoldBuyClick = 14,
    SongADClick = 15,
    RefeshSong = 16,
    RefeshStar = 17,
    Audition = 18,
    CloseAudition = 19,
    MainClick = 20,
    NewClick = 21,
    Max = 22
};

enum class RunningMes : MsgId {
    PauseClick = 23,
    RefeshHealth = 24,
    ContinueClick = 25,
    ENDClick = 26,
    SceneEquip = 27,
    GameStart = 28,
    Max = 29
};

enum class QuitMes : MsgId { QuitClose = 30, Quit = 31, Max = 32 };

enum class SettingMes : MsgId { SettingClose = 33, OpenSensit = 34, Vibration = 35, Sound = 36, Max = 37 };

// OpenSensit is 39 here and 34 in SettingMes; registering for one does not deliver the other.
enum class SensitivityMes : MsgId { SensExit = 38, OpenSensit = 39, Max = 40 };

enum class DiedMes : MsgId { Continue = 41, NoTanks = 42, Max = 43 };

enum class AccountMes : MsgId {
    ClickAuthor = 44,
    SongInforCloseClick = 45,
    RewardClick = 46,
    OtherRewardClick = 47,
    TurntableClick = 48,
    GoldClick = 49,
    GiftClick = 50,
    ResetStart = 51,
    ClickBg = 52,
    ClickNextSong = 53,
    Max = 54
};

enum class SingInMes : MsgId { ClaimClick = 55, SingInClose = 56, RefeshSingIn = 57, SingInDoubleClick = 58, Max = 59 };

enum class CoinsMes : MsgId { GetCoins = 60, CoinClose = 61, Max = 62 };

enum class EquipCoinsMes : MsgId { EquipGetCoins = 63, EquipCoinClose = 64, Max = 65 };

enum class LoadMp3Mes : MsgId { LoadMp3Close = 66, Max = 67 };

// Shares its name with AccountMes::SongInforCloseClick, which is 45, not 68.
enum class SongInforMes : MsgId { SongInforCloseClick = 68, Max = 69 };

enum class EquipMes : MsgId {
    ItemClick = 70,
    ADClick = 71,
    InstallClick = 72,
    BuyClick = 73,
    ADRefesh = 74,
    SceneClick = 75,
    EquipClick = 76,
    Max = 77
};

// Repeats the names of EquipMes in the same order, each number 8 higher: ItemClick is 70 there and
// 78 here.
enum class SceneMes : MsgId {
    ItemClick = 78,
    ADClick = 79,
    InstallClick = 80,
    BuyClick = 81,
    ADRefesh = 82,
    SceneClick = 83,
    EquipClick = 84,
    Max = 85
};

enum class GradeMes : MsgId { GoToEvaluate = 86, NoThanks = 87, Max = 88 };

// Several names recur from the two enumerations above, but in another order, so no fixed offset
// links them: ItemClick is 98 and EquipClick 90.
enum class SceneEquipMes : MsgId {
    CheckOne = 89,
    EquipClick = 90,
    ADClick = 91,
    BuyClick = 92,
    EquipRefesh = 93,
    ADRefesh = 94,
    BuyRefesh = 95,
    CloseClick = 96,
    SceneEquipBackClick = 97,
    ItemClick = 98,
    Max = 99
};

enum class PatternMes : MsgId {
    CheckOne = 100,
    SimpleClick = 101,
    FullClick = 102,
    DifficultyClick = 103,
    GreeyClick = 104,
    Max = 105
};

// Paired names such as OpenFPS (116) and CloseFPS (117) are separate messages, so a listener must
// register for both to receive both.
enum class GMMes : MsgId {
    AddGold = 106,
    ReduceGold = 107,
    Close = 108,
    OpenLog = 109,
    Invincible = 110,
    CloseInvincible = 111,
    GoogleAdsTest = 112,
    CloseGoogleAdsTest = 113,
    ChangeColor = 114,
    CloseChangeColor = 115,
    OpenFPS = 116,
    CloseFPS = 117,
    JumpGold = 118,
    ClearData = 119,
    OpenFireBase = 120,
    CloseFireBase = 121,
    abTest1_1 = 122,
    abTest1_2 = 123,
    abTest2_1 = 124,
    abTest2_2 = 125,
    abTest3_1 = 126,
    abTest3_2 = 127,
    abTest4_1 = 128,
    abTest4_2 = 129,
    ThreeStar = 130,
    Max = 131
};

// Continue also appears in DiedMes (41), FirstDiedViewMes (134) and FirstDifficultyViewMes (138),
// so the enumeration has to be named with care when sending.
enum class MissViewMes : MsgId { Continue = 132, Max = 133 };

enum class FirstDiedViewMes : MsgId { Continue = 134, Max = 135 };

enum class ABViewMes : MsgId { GetClick = 136, Max = 137 };

enum class FirstDifficultyViewMes : MsgId { Continue = 138, Max = 139 };

// The import dialog: its two buttons, and a long press on an imported song's row (song id).
enum class ImportMes : MsgId { Yes = 140, No = 141, AskRemove = 142, Max = 143 };

// The audio-offset dialog: opening it from the settings, its nudge buttons (payload: ms),
// tapping again, going straight to the by-eye step, closing.
enum class CalibrationMes : MsgId { Open = 150, Nudge = 151, TapAgain = 152, Skip = 153, Close = 154, Max = 155 };

// Starts far above the other ranges, which end at 155, leaving them room to grow; 2004 is still
// well within 16 bits.
enum class GameLogicMes : MsgId { GameLogic = 2000, GameWin = 2001, Test = 2002, RefeshGun = 2003, Max = 2004 };
