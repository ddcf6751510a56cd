/*
 * Adds the in-run screen and the two pattern views to the registry, each under its own UIView id.
 */
#include "screens/GameRun/GameRunScreens.h"

#include "core/UIManager.h"
#include "screens/GameRun/GameRunView.h"
#include "screens/GameRun/PatternView.h"

void RegisterGameRunScreens() {
    ViewRegistry::Register<GameRunView>(UIView::GameRunView);
    ViewRegistry::Register<PatternView>(UIView::PatternView);
    ViewRegistry::Register<PatternView1>(UIView::PatternView1);
}
