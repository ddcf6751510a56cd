/*
 * Plays a recorded run again on a scratch data directory and compares its report with the recorded
 * one. Prepare has to come first: it decodes the file, writes the records to the scratch directory
 * and points the launch options there. Run then reads the same shared state, checks the song
 * files, starts the run through Autoplay and waits frame by frame until the events are used up and
 * the results are paid. Both leave the text of a failure in that state for failure(). Cleanup
 * comes last, since the game works on the scratch directory until then.
 */
#include "app/replay/ReplayPlayback.h"

#include <cstdlib>
#include <filesystem>

#include "app/Launcher.h"
#include "app/bot/Autoplay.h"
#include "app/replay/ReplayWatch.h"
#include "app/replay/Replays.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/script.h"
#include "engine/settings.h"
#include "engine/storage.h"
#include "gameplay/GameLogic.h"
#include "screens/Song/BestRuns.h"

namespace fs = std::filesystem;

namespace {

struct State {
    std::string file;
    ReplayData data;
    // Empty while there is no scratch directory, which is how Cleanup knows it has nothing to do.
    fs::path scratch;
    std::string failure;
};

State& S() {
    static State s;
    return s;
}

// Returns false so that Prepare can return it directly; Run drops the value in a comma expression
// and gives exit status 1 instead.
bool Refuse(const std::string& why) {
    S().failure = "replay " + S().file + " refused: " + why;
    return false;
}

// The first field of the recorded report that the played one differs in; empty when none.
std::string FirstDifference(const nlohmann::json& recorded, const nlohmann::json& played) {
    for (const auto& [key, value] : recorded.items()) {
        // Asked first, because operator[] on a const object must not be given a key that is
        // absent.
        if (!played.contains(key)) return key + " (missing from the playback)";
        if (played[key] != value) return key + " (recorded " + value.dump() + ", played " + played[key].dump() + ")";
    }
    // Fields a later version added to the report are not the recording's to check.
    return {};
}

}  // namespace

const std::string& ReplayPlayback::failure() { return S().failure; }

bool ReplayPlayback::Prepare(LaunchOptions& o) {
    State& s = S();
    s.file = o.replay;
    const auto bytes = eng::ReadFile(o.replay);
    if (!bytes) return Refuse("the file cannot be read");
    std::string why;
    auto data = ReplayFile::Decode(*bytes, &why);
    if (!data) return Refuse(why);
    s.data = std::move(*data);

    // The player's songs stay where they are; the records are the run's, in a scratch place.
    const fs::path player = o.dataDir.empty() ? eng::Storage::DefaultDataDir() : fs::path(o.dataDir);
    std::string tmpl = (fs::temp_directory_path() / "laneshot-replay-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return Refuse("no scratch directory could be made in " + fs::temp_directory_path().string());
    // Stored as soon as the directory exists, so Cleanup can remove it even when a later step
    // refuses the replay.
    s.scratch = tmpl;
    std::error_code ec;
    fs::create_directories(s.scratch / "json", ec);
    for (const auto& [name, record] : s.data.records.items()) {
        // Only plain file names: a record's name never leads out of the scratch directory.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name == "." || name == "..")
            return Refuse("damaged (a record named '" + name + "')");
        if (!eng::WriteFileAtomic(s.scratch / "json" / name, record.dump(2), &why))
            return Refuse("scratch copy: " + why);
    }
    for (const char* dir : {"mp3", "audition", "usersongs"})
        if (fs::is_directory(player / dir, ec))
            fs::create_directory_symlink(fs::absolute(player / dir, ec), s.scratch / dir, ec);

    // The options change only after the last possible refusal. The seed is the launch seed; the
    // run's own seed is set by Replays when the run waits for its start.
    o.dataDir = s.scratch.string();
    o.seed = s.data.launchSeed;
    o.fps = s.data.fps;
    o.fpsGiven = true;
    return true;
}

eng::Task<int> ReplayPlayback::Run(std::string reportFile, const eng::FrameClock& clock, ReplayWatch* watch) {
    State& s = S();
    const ReplayData& r = s.data;
    std::string why;
    if (!Replays::CheckPlayable(r, &why)) co_return (Refuse(why), 1);
    eng::Settings::Set("audioOffsetMs", r.audioOffsetMs);
    // Before StartRun, so that the per-frame step plays events instead of recording. It gets a
    // copy, since r's report and events are read again below.
    Replays::StartPlayback(r);

    // Prepared straight away, as the song list's Play would; the mode picker's choice is among
    // the replay's touches.
    AutoplayOptions a;
    a.song = r.song;
    a.seed = r.launchSeed;
    if (const int started = co_await Autoplay::StartRun(a, clock, &why); started != 0)
        co_return (Refuse("the run could not be prepared: " + why), 1);
    // The time limit runs on the game clock. A run length of 90000 ms with a last event at 95500
    // ms gives 95.5 + 120 = 215.5 seconds from here.
    double lastMs = r.report.value("runLengthMs", 0);
    if (!r.events.empty()) lastMs = std::max(lastMs, r.events.back().tMs);
    const double until = clock.time() + lastMs / 1000.0 + 120;
    while (!(Replays::PlaybackDone() && Replays::ResultsPaid())) {
        if (clock.time() > until)
            co_return (Refuse("the run did not reach its results (its events no longer fit this game)"), 1);
        // Watched: the frame waits for its time at the chosen speed, or for the pause to end.
        if (watch && !watch->BeforeFrame()) {
            // BeforeFrame gives false both for a quit and for a stop by the player; only the stop
            // ends with 0.
            if (!watch->stopped()) co_return (Refuse("the game quit during the playback"), 1);
            eng::Log::Info("replay: watching stopped before the end of " + s.file);
            co_return 0;
        }
        if (const bool ok = co_await eng::NextFrame{}; !ok) co_return (Refuse("the game quit during the playback"), 1);
    }
    nlohmann::json played = Replays::RunReport();
    const std::string diff = FirstDifference(r.report, played);
    if (!diff.empty()) co_return (Refuse("its report does not match its events: " + diff), 1);
    eng::Log::Info("replay: reproduced " + s.file);
    if (!reportFile.empty()) {
        // RunReport leaves these two out, so they are filled in once the comparison is over.
        played["bot"] = "replay";
        played["wallSeconds"] = 0;
        if (!eng::WriteDump(reportFile, played, &why)) {
            s.failure = "report " + reportFile + ": " + why;
            co_return 1;
        }
    }
    co_return 0;
}

namespace {
// A single slot: a new request replaces one not yet taken.
std::optional<std::string>& WatchRequest() {
    static std::optional<std::string> r;
    return r;
}

class BestRunsWiring final : public IBestRuns {
public:
    bool Has(int song, int topScore) override { return Replays::HasBestRun(song, topScore); }
    void Watch(int song, int topScore) override {
        if (auto file = Replays::BestRun(song, topScore)) ReplayPlayback::RequestWatch(file->string());
    }
};
BestRunsWiring gBestRuns;
}  // namespace

void ReplayPlayback::RequestWatch(const std::string& file) { WatchRequest() = file; }

// The swap empties the slot, so each request is handed out once.
std::optional<std::string> ReplayPlayback::TakeWatchRequest() {
    std::optional<std::string> r;
    r.swap(WatchRequest());
    return r;
}

void ReplayPlayback::WireBestRuns() { IBestRuns::Register(&gBestRuns); }

void ReplayPlayback::Cleanup() {
    State& s = S();
    if (s.scratch.empty()) return;
    std::error_code ec;
    fs::remove_all(s.scratch, ec);  // the links to the player's songs go, not the songs
    s.scratch.clear();
}
