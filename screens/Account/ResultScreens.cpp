#include "screens/Account/ResultScreens.h"

#include "app/UIManager.h"
#include "screens/Account/AccountsView.h"
#include "screens/Died/DiedView.h"
#include "screens/Died/FirstTimeViews.h"
#include "screens/Grade/GradeView.h"

void RegisterResultScreens() {
    ViewRegistry::Register<DiedView>(UIView::DiedView);
    ViewRegistry::Register<FirstDiedView>(UIView::FirstDiedView);
    ViewRegistry::Register<MissView>(UIView::MissView);
    ViewRegistry::Register<FirstDifficultyView>(UIView::FirstDifficultyView);
    ViewRegistry::Register<AccountsView>(UIView::AccountsView);
    ViewRegistry::Register<GradeView>(UIView::GradeView);
}
