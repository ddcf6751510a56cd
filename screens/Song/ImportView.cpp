/*
 * Drives the dialog for importing a song file and for removing an imported song. The controller's
 * phase_ decides the title, the bar and the buttons, and what Yes and No do; Show redraws the
 * dialog after a phase change that needs it open. Import runs as a worker job that reports its
 * share through progress_, which Update copies to the bar. The job's commit sets the final phase,
 * reloads the song list on success and shows the outcome.
 */
#include "screens/Song/ImportView.h"

#include <cmath>
#include <filesystem>

#include "core/MessageCtrl.h"
#include "core/ScriptSupport.h"
#include "core/TimeMgr.h"
#include "core/UIManager.h"
#include "data/CsvTables.h"
#include "data/UserSongs.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/storage.h"
#include "engine/ui/controls.h"
#include "engine/ui/widgets.h"
#include "engine/worker.h"
#include "music/SongImport.h"
#include "screens/Song/SongView.h"

namespace {
template <class T>
T* At(eng::Node* root, const char* path) {
    // A null root, a wrong path or a missing component all end in null, so the view's methods test
    // each widget before use.
    eng::Node* n = root ? root->Find(path) : nullptr;
    return n ? n->GetComponent<T>() : nullptr;
}
// Headless scripts wait for a dropped file's import to end: {"wait_for": {"import": "imported"}}
// ("importing", "imported", "failed", "confirm" or "idle").
const bool kImportCondition = [] {
    // Registered while the program's static objects are set up; the constant exists only to make
    // that happen. The first function evaluates the condition, the second checks the script's
    // value beforehand.
    ScriptSupport::RegisterCondition(
        "import",
        [](const nlohmann::json& cond, std::string*) -> std::optional<bool> {
            const ImportViewCtrl* c = ImportViewCtrl::InstanceOrNull();
            // Before the controller exists the phase counts as idle, so waiting for "idle" holds
            // at once.
            const char* phase = c ? ImportViewCtrl::PhaseName(c->phase()) : "idle";
            return cond["import"] == phase;
        },
        [](const nlohmann::json& cond, std::string* error) {
            // This list has to match the names PhaseName returns; a phase missing here would be
            // refused in scripts.
            for (const char* p : {"idle", "importing", "imported", "failed", "confirm"})
                if (cond["import"] == p) return true;
            if (error) *error = "wait_for: \"import\" takes idle, importing, imported, failed or confirm";
            return false;
        });
    return true;
}();

}  // namespace

const char* ImportViewCtrl::PhaseName(Phase p) {
    switch (p) {
        case Phase::Idle: return "idle";
        case Phase::Importing: return "importing";
        case Phase::Imported: return "imported";
        case Phase::Failed: return "failed";
        case Phase::Confirm: return "confirm";
    }
    // Reached only by a value outside the enum.
    return "idle";
}

void ImportView::InitCommponent() {
    eng::Node* bg = _ui->Find("bg_black/bg");
    titleText = At<eng::Text>(bg, "Title");
    bar = At<eng::Slider>(bg, "Slider");
    percent = At<eng::Text>(bg, "Slider/Handle Slide Area/Handle/Text");
    yes = At<eng::Button>(bg, "Yes");
    no = At<eng::Button>(bg, "No");
    yesText = At<eng::Text>(bg, "Yes/Text");
    noText = At<eng::Text>(bg, "No/Text");
    if (yes) yes->onClick.AddListener([] { MessageSend::Send(ImportMes::Yes); });
    if (no) no->onClick.AddListener([] { MessageSend::Send(ImportMes::No); });
}

void ImportView::SetTitle(const std::string& text) {
    if (titleText) titleText->text = text;
}

void ImportView::SetProgress(float share) {
    if (bar) bar->SetValueWithoutNotify(share);
    // Rounding down keeps 100% for the real end: a share of 0.999 shows as 99%.
    if (percent) percent->text = std::to_string(static_cast<int>(std::floor(share * 100))) + "%";
}

void ImportView::ShowProgress(bool show) {
    // Switching the bar is enough, as the percent text lies below it in the tree.
    if (bar) bar->node()->SetActive(show);
}

// An empty caption hides its button, so Show chooses the buttons by their texts alone.
void ImportView::SetButtons(const std::string& y, const std::string& n) {
    if (yes) yes->node()->SetActive(!y.empty());
    if (yesText) yesText->text = y;
    if (no) no->node()->SetActive(!n.empty());
    if (noText) noText->text = n;
}

std::string ImportView::title() const { return titleText ? titleText->text : std::string(); }
float ImportView::progress() const { return bar ? bar->value() : 0; }
bool ImportView::yesShown() const { return yes && yes->node()->activeSelf(); }

ImportViewCtrl::ImportViewCtrl() {
    // Without a TimeMgr no step is registered, and the bar is set only when Show runs.
    if (TimeMgr::Instance) TimeMgr::Instance->AddEvent(TimeState::Share, [this](int, float) { Update(); });
}

const std::vector<MsgId>& ImportViewCtrl::msgIds() const {
    static const std::vector<MsgId> ids{Id(ImportMes::Yes), Id(ImportMes::No), Id(ImportMes::AskRemove)};
    return ids;
}

void ImportViewCtrl::ProcessEvent(MessageBody& message) {
    switch (static_cast<ImportMes>(message.msgId)) {
        case ImportMes::Yes: Yes(); break;
        case ImportMes::No: No(); break;
        case ImportMes::AskRemove:
            // A request that names no song is ignored.
            if (!message.objs.empty()) AskRemove(message.objs[0].AsInt());
            break;
        default: break;
    }
}

void ImportViewCtrl::Import(const std::string& path) {
    // One import at a time: a second would share phase_, songId_ and progress_ with the first, so
    // it is logged and dropped.
    if (phase_ == Phase::Importing) {
        eng::Log::Warning("import of " + eng::ClipForLine(path, 120) + " not started: another import is under way");
        return;
    }
    phase_ = Phase::Importing;
    songId_ = 0;
    message_ = "Importing " + SongImport::CleanTag(std::filesystem::path(path).filename().string(), 60);
    // Reset before Show, or the bar would open at the share the last import reached.
    progress_->store(0);
    Show();
    eng::Log::Info("importing " + path);
    SongImport::Options o;
    o.file = path;
    o.dataDir = eng::Storage::DataDir();
    // The callback holds progress_ itself and not the controller, so the worker touches nothing
    // else of it.
    o.progress = [p = progress_](float share) { p->store(share); };
    // Quitting while it runs stops it; it leaves nothing behind.
    o.cancel = &eng::Workers::stopFlag();
    // The options are copied into the job, because this method returns while the import is still
    // running.
    eng::Workers::Run([o] {
        // A shared pointer lets the commit callback keep the result after the job's own scope has
        // ended.
        auto result = std::make_shared<SongImport::Result>(SongImport::Import(o));
        return eng::Workers::Commit([result] {
            ImportViewCtrl& c = ImportViewCtrl::Instance();
            if (result->ok) {
                c.phase_ = Phase::Imported;
                c.songId_ = result->record.song.id;
                // A file imported before also counts as success: it gets the same phase and offers
                // Play for the existing song.
                c.message_ = (result->existing ? "Already imported: " : "Imported: ") + result->record.song.name +
                             "\n" + result->record.song.author;
                eng::Log::Info("imported song " + std::to_string(c.songId_) + " in " + std::to_string(result->seconds) +
                               " s");
                // The list is reloaded before the dialog offers Play, so the new song is looked
                // for in a current list.
                SongViewCtrl::Instance().ReloadSongs();
            } else {
                c.phase_ = Phase::Failed;
                c.message_ = result->error;
                eng::Log::Warning("import failed: " + result->error);
            }
            // Opens the dialog again if it was closed in the meantime.
            c.Show();
        });
    });
}

void ImportViewCtrl::AskRemove(int songId) {
    // Refused during an import, whose phase_ and songId_ this would overwrite, and for songs that
    // are not the user's own.
    if (phase_ == Phase::Importing || !UserSongs::IsUserSong(songId)) return;
    const SongList* song = SongListMgr::Instance().GetSong(songId);
    if (!song) return;
    // Nothing is removed here; Yes does that when it finds this phase.
    phase_ = Phase::Confirm;
    songId_ = songId;
    message_ = "Remove \"" + song->name + "\" from your songs?";
    Show();
}

void ImportViewCtrl::Show() {
    // An open dialog is only redrawn, not opened a second time.
    if (!view() || !view()->isOpen()) OpenFrom();
    ImportView* v = view();
    if (!v) return;
    v->SetTitle(message_);
    v->ShowProgress(phase_ == Phase::Importing);
    v->SetProgress(progress_->load());
    switch (phase_) {
        // Without buttons the dialog cannot be tapped away during an import; No refuses that phase
        // as well.
        case Phase::Importing: v->SetButtons("", ""); break;
        case Phase::Imported: v->SetButtons("Play", "Close"); break;
        case Phase::Failed: v->SetButtons("", "Close"); break;
        case Phase::Confirm: v->SetButtons("Remove", "Keep"); break;
        case Phase::Idle: break;
    }
}

void ImportViewCtrl::Update() {
    // Outside an import the bar is hidden, so the steps leave it alone.
    if (phase_ != Phase::Importing) return;
    if (ImportView* v = view()) v->SetProgress(progress_->load());
}

void ImportViewCtrl::Yes() {
    // Copied first, so that the rest works on the song the dialog asked about even if songId_
    // changes during the close.
    const int id = songId_;
    if (phase_ == Phase::Imported) {
        // Set to idle before closing, so a second Yes finds nothing to do and the song is not
        // started twice.
        phase_ = Phase::Idle;
        CloseFrom();
        MessageSend::Send(SongMes::PlaySongClick, {MessageValue::Int(id)});
    } else if (phase_ == Phase::Confirm) {
        phase_ = Phase::Idle;
        CloseFrom();
        std::string why;
        // On failure the reason goes to the log, the dialog stays closed and the list is not
        // reloaded.
        if (SongImport::Remove(eng::Storage::DataDir(), id, &why)) {
            eng::Log::Info("removed imported song " + std::to_string(id));
            SongViewCtrl::Instance().ReloadSongs();
        } else {
            eng::Log::Warning(why);
        }
    }
}

void ImportViewCtrl::No() {
    // A running import is not cancelled from here. In the confirm phase, No closes the dialog and
    // keeps the song.
    if (phase_ == Phase::Importing) return;
    phase_ = Phase::Idle;
    CloseFrom();
}
