/*
 * Turns a run state into fixed text that the caller must not free.
 */
#include "gameplay/GameState.h"

const char* GameStateName(GameState s) {
    switch (s) {
        case GameState::None: return "None";
        case GameState::Wind: return "Wind";
        case GameState::GameReady: return "GameReady";
        case GameState::RunWait: return "RunWait";
        case GameState::AdsWait: return "AdsWait";
        case GameState::BlockRun: return "BlockRun";
        case GameState::GoldRun: return "GoldRun";
        case GameState::Pause: return "Pause";
        case GameState::Died: return "Died";
        case GameState::SensitivitySet: return "SensitivitySet";
        case GameState::UIGoldPlay: return "UIGoldPlay";
        case GameState::Account: return "Account";
    }
    // Reached only by a value outside the enumerators, such as a bad cast; without a default
    // label, compilers can warn about a new state.
    return "?";
}
