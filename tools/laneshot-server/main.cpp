// laneshot-server: the song server stand-in.
//   laneshot-server --root DIR --key KEY [--port N] [--host ADDR] [--valid-minutes M]
//                   [--delay-ms N] [--status N] [--truncate] [--drop] [--unframed] [--stall]
//                   [--time-delay-ms N] [--time-status N] [--config FILE]
//                   [--events DB [--events-token TOKEN | --events-token-file FILE]]
// --config serves that file's remote values (integers and percentage rollouts) at /config.
// --events adds the analytics collector (POST /events, GET /dashboard) over DB: a SQLite file,
// or a postgresql:// address; without --root only the collector runs.
// Port 0 (the default) picks a free port; the chosen one is printed.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/storage.h"
#include "libs/collector/collector.h"
#include "libs/remoteconfig/remote_config.h"
#include "libs/songserver/song_server.h"

namespace {

// Turns the command line into options and runs one of two HTTP servers until SIGINT or SIGTERM.
// With a root folder it serves songs, and a configuration route and an analytics collector can be
// hooked into that same server; with an events store and no root, the collector runs by itself.
// Options are read in full before the mode is chosen, so their order matters only when one value
// is given twice, where the last wins. Bad usage exits with 2, a store or server that does not
// start with 1, and a signalled stop with 0.
volatile std::sig_atomic_t gStop = 0;
// Does nothing but set the flag, since little else is allowed inside a signal handler. The signal
// also ends pause(), so the waiting loop wakes and sees the flag.
void OnSignal(int) { gStop = 1; }

constexpr const char* kUsage =
    "usage: laneshot-server --root DIR (--key KEY | --key-file FILE) [--port N] [--host ADDR]\n"
    "       [--valid-minutes M] [--delay-ms N] [--status N] [--truncate] [--drop] [--unframed] [--stall]\n"
    "       [--time-delay-ms N] [--time-status N] [--config FILE]\n"
    "       [--events DB [--events-token TOKEN | --events-token-file FILE]]\n"
    "Serves a song set (DIR holds mp3/ and mp3/reviewList/, as share/laneshot/songserver) with\n"
    "signed download links, and with --config the remote values of FILE at /config; see\n"
    "laneshot-server(1).\n";

// Hands back the exit status, so main can refuse an option and leave in one return statement.
int Usage(const std::string& why) {
    std::fprintf(stderr, "laneshot-server: %s\n", why.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// Accepts a whole decimal number from 0 to 1000000000 and leaves out untouched otherwise. "80x"
// fails because strtol stops at the x, and "-5" fails on its sign. A number too big for long is
// clamped by strtol to the largest long, which is over the bound where long is 64 bits wide. The
// empty string needs its own test, as strtol ends on its terminator just as it does after a good
// number.
bool ToInt(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || v < 0 || v > 1000000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Takes the options by value because it overwrites host and port with those given for the song
// server; --host and --port thus serve both modes.
int RunCollectorOnly(collector::ServerOptions events, const std::string& host, int port) {
    events.host = host;
    events.port = port;
    collector::CollectorServer server(events);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "laneshot-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("laneshot-server: collecting events on %s (port %d)\n", server.baseUrl().c_str(), server.port());
    // Piped output is buffered in blocks, so without the flush a script waiting to read the chosen
    // port would see nothing while the server runs.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) ::pause();
    server.Stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    songserver::Options o;
    collector::ServerOptions events;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps i past the argument it takes, so the loop does not read a value as an option. At
        // the end of the line it returns false and changes nothing.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // Used inside the conditions below, which is why their branches are empty. For "--port
        // abc" the value is taken but does not parse, so the chain falls through to the last else,
        // which still names --port because a was copied earlier.
        auto number = [&](int& out) {
            std::string v;
            return value(v) && ToInt(v, out);
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--root" && value(v))
            o.root = v;
        else if (a == "--key" && value(v))
            o.key = v;
        else if (a == "--key-file" && value(v)) {
            // Keeps the key out of the process list.
            auto text = eng::ReadFile(v);
            // Only line ends at the tail are cut, so a key file saved by an editor works; spaces
            // stay part of the key. A file left empty by this gives an empty key, refused after
            // the loop.
            if (!text) return Usage("cannot read " + v);
            while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
            o.key = *text;
        } else if (a == "--host" && value(v))
            o.host = v;
        else if (a == "--port" && number(o.port)) {
        } else if (a == "--valid-minutes" && number(o.validityMinutes)) {
        } else if (a == "--delay-ms" && number(o.files.delayMs)) {
        } else if (a == "--status" && number(o.files.status)) {
        } else if (a == "--truncate")
            o.files.truncate = true;
        else if (a == "--drop")
            o.files.drop = true;
        else if (a == "--unframed")
            o.files.unframed = true;
        else if (a == "--stall")
            o.files.stall = true;
        else if (a == "--time-delay-ms" && number(o.time.delayMs)) {
        } else if (a == "--time-status" && number(o.time.status)) {
        } else if (a == "--config" && value(v)) {
            // A rollout file that is not valid is refused before anything is served.
            std::string why;
            auto config = remoteconfig::Config::Load(v, &why);
            if (!config) {
                std::fprintf(stderr, "laneshot-server: --config %s\n", why.c_str());
                return 2;
            }
            o.routes["/config"] =
                remoteconfig::ConfigRoute(std::make_shared<const remoteconfig::Config>(std::move(*config)));
        } else if (a == "--events" && value(events.db)) {
        } else if (a == "--events-token" && value(events.token)) {
        } else if (a == "--events-token-file" && value(v)) {
            auto text = eng::ReadFile(v);
            if (!text) return Usage("cannot read " + v);
            while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
            events.token = *text;
        } else
            return Usage("bad or incomplete option '" + a + "'");
    }
    // Must come before the --root check, which would otherwise refuse a run that has only a
    // collector.
    if (o.root.empty() && !events.db.empty()) return RunCollectorOnly(events, o.host, o.port);
    if (o.root.empty()) return Usage("--root is required");
    if (o.key.empty()) return Usage("--key or --key-file is required");
    std::unique_ptr<collector::Collector> analytics;
    if (!events.db.empty()) {
        std::string why;
        auto store = collector::OpenStore(events.db, &why);
        if (!store) {
            std::fprintf(stderr, "laneshot-server: %s\n", why.c_str());
            return 1;
        }
        // Declared before the server, so it is destroyed after it: the routes hold a plain pointer
        // to this collector and must not outlive it.
        analytics = std::make_unique<collector::Collector>(std::move(store), events.token);
        o.serverRoutes = [c = analytics.get()](httplib::Server& s) { c->Register(s); };
        // The collector's routes run inside the song server, so that server's body limit has to be
        // the collector's.
        o.limits.maxBodyBytes = collector::Collector::kMaxBodyBytes;
    }
    o.logSink = [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    };
    songserver::SongServer server(o);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "laneshot-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("laneshot-server: serving %s on %s (port %d)\n", o.root.string().c_str(), server.baseUrl().c_str(),
                server.port());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!gStop) ::pause();
    server.Stop();
    return 0;
}
