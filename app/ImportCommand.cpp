/*
 * Runs the import of one audio file from the command line: it reads the options, sets the storage
 * directory, calls SongImport and prints the outcome as text or JSON. The result is the exit code:
 * 0 for success or help, 1 for an import that failed, 2 for bad arguments or a storage directory
 * that could not be set.
 */
#include "app/ImportCommand.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include "engine/storage.h"
#include "music/SongImport.h"

namespace {

constexpr const char* kUsage =
    "usage: laneshot import FILE [options]\n"
    "  imports an MP3, OGG, FLAC, Opus or WAV file as a song with a beat map of its own\n"
    "  --title T                the song's title (default: the file's tag, else its name)\n"
    "  --artist A               the artist (default: the file's tag)\n"
    "  --level easy|normal|hard how dense the chart is (default normal)\n"
    "  --data-dir DIR           private storage (default $XDG_DATA_HOME/laneshot)\n"
    "  --json                   print one JSON object instead of lines\n";

// Shared by the signal handler, which sets it, and the import, which gets its address as the
// cancel flag. It is atomic because a signal can arrive in the middle of any step.
std::atomic<bool> interrupted{false};

extern "C" void OnSignal(int) { interrupted = true; }

void Err(const std::string& line) { std::fprintf(stderr, "laneshot import: %s\n", line.c_str()); }

}  // namespace

int RunImport(const std::vector<std::string>& args) {
    SongImport::Options o;
    std::string dataDir;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as a file. A missing or empty value gives false and leaves i alone.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--title") {
            if (!value(o.title)) return Err("--title needs a text"), 2;
        } else if (a == "--artist") {
            if (!value(o.artist)) return Err("--artist needs a text"), 2;
        } else if (a == "--level") {
            // The text is fetched before it is parsed; the || skips the parsing when there is
            // none.
            if (!value(v) || !SongImport::ParseLevel(v, &o.level)) return Err("--level needs easy, normal or hard"), 2;
        } else if (a == "--data-dir") {
            // A lone "-" is not taken for an option in the next test and falls through to the file
            // name.
            if (!value(dataDir)) return Err("--data-dir needs a directory"), 2;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return Err("unknown option '" + a + "' (see laneshot import --help)"), 2;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            return Err("one file at a time ('" + a + "' is a second)"), 2;
        }
    }
    if (o.file.empty()) return Err("which file? (see laneshot import --help)"), 2;
    std::string error;
    o.dataDir = dataDir.empty() ? eng::Storage::DefaultDataDir() : std::filesystem::path(dataDir);
    if (!eng::Storage::SetDataDir(o.dataDir, &error)) return Err(error), 2;

    // Ctrl-C or a kill stops the import cleanly: nothing half-made stays.
    o.cancel = &interrupted;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const SongImport::Result r = SongImport::Import(o);
    // Back to the default once the import returns, so a signal during the printing ends the
    // process as usual.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    // Printed for a failure too, so a script gets its object either way; the plain error line is
    // then left out.
    if (json) std::printf("%s\n", SongImport::ResultJson(r).c_str());
    if (!r.ok) {
        if (!json) Err(r.error);
        return 1;
    }
    if (!json) {
        const auto& rec = r.record;
        // Whole seconds, rounded down: 215400 ms gives 215, printed as 3:35.
        const int s = rec.durationMs / 1000;
        std::printf("laneshot import: %s \"%s\" by %s as song %d (%s, %.1f BPM%s, %d notes, %d:%02d) in %.1f s\n",
                    r.existing ? "already imported:" : "imported", rec.song.name.c_str(), rec.song.author.c_str(),
                    rec.song.id, rec.level.c_str(), rec.bpm,
                    rec.tempoFound ? "" : ", no steady tempo: charted on onsets", rec.notes, s / 60, s % 60, r.seconds);
        std::printf("laneshot import: files in %s\n", r.folder.c_str());
    }
    return 0;
}
