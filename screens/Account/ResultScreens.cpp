/*
 * Makes the result and death screens known to the view registry and reports what they currently
 * show as JSON. Registration ties each view class to its UIView value. The dump reads existing
 * controllers and views without creating them, so taking one does not open a screen.
 */
#include "screens/Account/ResultScreens.h"

#include "core/UIManager.h"
#include "engine/ui/widgets.h"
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

nlohmann::json ResultScreensDump() {
    nlohmann::json d = {{"died", nullptr}, {"results", nullptr}, {"grade", nullptr}};
    // InstanceOrNull avoids creating a controller just to look at it; with no controller or no
    // view the entry stays null.
    if (const DiedViewCtrl* died = DiedViewCtrl::InstanceOrNull(); died && died->view()) {
        const DiedView& v = *died->view();
        d["died"] = {{"text", v.bigText()},        {"noThanks", v.noThanksShown()}, {"confirm", v.confirmShown()},
                     {"waitTime", died->waitTime}, {"stopped", died->Stop},         {"starMark", v.playingAni}};
    }
    if (const AccountViewCtrl* results = AccountViewCtrl::InstanceOrNull(); results && results->view()) {
        const AccountsView& v = *results->view();
        // Starts as an array so that a missing or empty list is dumped as [] and not as null.
        nlohmann::json items = nlohmann::json::array();
        if (v.list)
            for (const auto& item : v.list->songItemViews)
                items.push_back({{"song", item->SongID}, {"action", item->ActionName()}});
        // "paid" is the text on screen and "coinsPaid" the stored untripled number, so after
        // tripling 40 coins they read "+120" and 40.
        d["results"] = {{"open", v.isOpen()},
                        {"paid", v.paidText()},
                        {"coinsPaid", results->coins()},
                        {"wallet", v.walletText()},
                        {"stars", v.starsShown()},
                        {"score", v.Sorce ? v.Sorce->text : std::string()},
                        {"tally", v.Tally ? v.Tally->text : std::string()},
                        {"newRecord", v.newRecordShown()},
                        {"restart", v.restartShown()},
                        {"triple", v.tripleShown()},
                        {"next", v.list ? v.list->nextSongID : 0},
                        {"items", std::move(items)}};
    }
    // The rate prompt is looked up through the screen manager, and only if one exists already.
    if (UIManager::HasInstance())
        if (const ViewBase* grade = UIManager::Instance().GetView(UIView::GradeView))
            d["grade"] = {{"open", grade->isOpen()}};
    return d;
}
