/*
 * Drives song downloads in a booted game against a local song server, from the signed address
 * through its check and the download to the cached file. The fixture's tests call Boot first,
 * start requests through the game's singletons, then run frames until an awaited sign shows, such
 * as a callback, a log line or an open dialog. Outcomes are read from the log history, the
 * server's request counts, the cache directory and the loading dialog. The time parsing is tested
 * alone, without a game, and the last test boots a game that runs its own server.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/LoadMgr.h"
#include "engine/net/md5.h"
#include "engine/settings.h"
#include "engine/ui/widgets.h"
#include "music/LoadingMp3.h"
#include "music/SongServerConfig.h"
#include "music/UrlPath.h"
#include "music/WebLoadMgr.h"
#include "tests/music/fetch_support.h"

namespace {

namespace fs = std::filesystem;
using namespace fetch_support;

// Takes calendar values and shifts them to what std::tm holds: years since 1900 and months from 0.
// At(2024, 3, 5, 9, 7) stores tm_year 124 and tm_mon 2. Seconds stay 0, and the weekday is not
// worked out.
std::tm At(int y, int mo, int d, int h, int mi) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    return tm;
}

// The loading dialog's line, or "" while it has no view.
std::string DialogText() {
    const auto* v = LoadingMp3Ctrl::Instance().ViewAs<LoadingMp3View>();
    // The text widget is checked as well as the view, so a view without its label also reads as an
    // empty line.
    return v && v->loadingText ? v->loadingText->text : "";
}

// Files in a cache directory, temporary ones included.
std::size_t FilesIn(const fs::path& dir) {
    std::error_code ec;
    // A directory that was not created yet counts as 0 instead of throwing, so a test can expect
    // an empty cache before anything was written there.
    if (!fs::is_directory(dir, ec)) return 0;
    // Counts direct entries without looking into subdirectories. A temporary file left beside one
    // cached song would make this 2.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST_F(FetchTest, UrlOfAnOldStampIsRetriedWithTheFixedStamp) {
    Boot();
    UrlPath& up = UrlPath::Instance();
    // Pins the clock so that the first stamp is 202403050907 on every run, old enough for the
    // server to refuse.
    up.localNow = [] { return At(2024, 3, 5, 9, 7); };
    const std::string b = server->baseUrl();
    struct Case {
        bool audition;
        std::string path;
    } cases[] = {{false, "/mp3/2100.mp3"}, {true, "/mp3/reviewList/2100r.mp3"}};
    for (const auto& c : cases) {
        std::string got;
        int errors = 0;
        up.Geturl(
            2100, false, [&](int, const std::string& url) { got = url; }, [&](int) { ++errors; }, c.audition);
        // The hash covers key, stamp and path in that order, and the same stamp and path then
        // appear in the address itself. The path brings its own leading slash, so none is added
        // after the hash.
        const std::string first =
            b + "202403050907/" + eng::net::Md5Hex(std::string(kKey) + "202403050907" + c.path) + c.path;
        EXPECT_EQ(CountLog("First  : " + first), 1) << c.path;
        // No frame has run since Geturl, so the first address must be logged during the call
        // itself, as the newest entry and at error level.
        EXPECT_EQ(eng::Log::history().back().level, eng::LogLevel::Error);
        // The server refuses the expired stamp; the time service is asked and its time ignored.
        ASSERT_TRUE(RunUntil([&] { return !got.empty() || errors; })) << c.path;
        // The second address carries the fixed stamp 208809090806, and its hash is made anew
        // because the stamp is part of what is hashed.
        EXPECT_EQ(got, b + "208809090806/" + eng::net::Md5Hex(std::string(kKey) + "208809090806" + c.path) + c.path);
        EXPECT_EQ(errors, 0);
    }
    // One question to the time service for each of the two cases.
    EXPECT_EQ(server->CountRequests("GET", "/time"), 2u);
    // This is the refused check of the first address. The address with the fixed stamp is handed
    // over without a check of its own, or the count would be 2.
    EXPECT_EQ(server->CountRequests("GET", "/mp3/2100.mp3"), 1u);
}

TEST_F(FetchTest, UrlThatPassesItsCheckIsUsedAsIs) {
    Boot();
    std::string got;
    UrlPath::Instance().Geturl(
        2100, false, [&](int, const std::string& url) { got = url; }, nullptr, false);
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    // The address handed to the callback is the very one logged first, so no second one was built.
    EXPECT_EQ(CountLog("First  : " + got), 1);
    EXPECT_EQ(server->CountRequests("GET", "/time"), 0u);
    // The check is a GET that stops at the status (how little it takes is the HTTP layer's
    // test); nothing reaches the cache.
    EXPECT_EQ(server->CountRequests("GET", "/mp3/2100.mp3"), 1u);
    EXPECT_FALSE(fs::exists(Cached("mp3/2100.mp3")));
}

TEST_F(FetchTest, SilentTimeServiceFailsOnceAfterThirtySeconds) {
    // The time service holds its answer for 120 s, far beyond the 41 s the test runs after the
    // check, so only the game's own limit can end the wait.
    Boot({}, {.delayMs = 120000});
    UrlPath::Instance().localNow = [] { return At(2024, 3, 5, 9, 7); };
    int errors = 0, urls = 0;
    UrlPath::Instance().Geturl(
        2100, false, [&](int, const std::string&) { ++urls; }, [&](int) { ++errors; }, false);
    // The time service is asked only after the check is refused, so the measured wait starts once
    // the server has seen that check.
    ASSERT_TRUE(RunUntil([&] { return server->CountRequests("GET", "/mp3/2100.mp3") == 1; }));
    // The limit is bracketed: no error after 29 s, one after 31 s, and still one after 41 s, which
    // shows that the failure is not reported again.
    game->RunMs(29000);
    EXPECT_EQ(errors, 0);
    game->RunMs(2000);
    EXPECT_EQ(errors, 1);
    game->RunMs(10000);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(urls, 0);
    EXPECT_EQ(CountLog("失败"), 1);
}

TEST(UrlPath, TimeAnswerAndStamps) {
    EXPECT_EQ(UrlPath::Md5Sum("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(UrlPath::FormatStamp(2024, 3, 5, 9, 7), "202403050907");
    auto t = UrlPath::GetTimeDataByString(R"({"api":"time","v":"1.0","ret":["SUCCESS"],"data":{"t":"1709600820123"}})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->data.t, "1709600820123");
    EXPECT_EQ(t->ret, std::vector<std::string>{"SUCCESS"});
    // Each of these must give no result rather than a half-filled one: no text, no JSON, an array
    // at the top, t missing, t as a number instead of a string, and a number too large for a
    // double.
    for (const char* bad :
         {"", "not json", "[]", R"({"data":{}})", R"({"data":{"t":5}})", R"({"data":{"t":"1"},"n":1e400})"})
        EXPECT_FALSE(UrlPath::GetTimeDataByString(bad)) << bad;

    // 1709600820 s is 2024-03-05 01:07 UTC, 09:07 at UTC+8.
    auto tm = UrlPath::StampToDateTime("1709600820123");
    ASSERT_TRUE(tm);
    EXPECT_EQ(tm->tm_year + 1900, 2024);
    EXPECT_EQ(tm->tm_mon + 1, 3);
    EXPECT_EQ(tm->tm_mday, 5);
    EXPECT_EQ(tm->tm_hour, 9);
    EXPECT_EQ(tm->tm_min, 7);
    // A letter among the digits or a stamp of only three digits is refused, not read as far as it
    // goes.
    EXPECT_FALSE(UrlPath::StampToDateTime("17096x0820"));
    EXPECT_FALSE(UrlPath::StampToDateTime("123"));
}

// Anything but a complete status-200 answer holding a whole MP3 stream fails the download
// the way the player sees it, and the copy cached before stays as it was.
TEST_F(FetchTest, FailedDownloadsKeepTheCachedCopy) {
    Boot();
    // Signing directly with the fallback stamp skips Geturl and its check, so the requests made in
    // the loop are downloads.
    const std::string url = UrlPath::Instance().SignedUrl(UrlPath::FallbackStamp(), 3001, false);
    // Differs from the song the server holds, so a replaced or damaged cache file shows in a
    // comparison of bytes.
    const std::string good = testing_support::MakeMp3(9000);
    ASSERT_TRUE(eng::WriteFileAtomic(Cached("mp3/3001.mp3"), good));
    struct Case {
        const char* name;
        songserver::Faults faults;
        // Matched as the start of a log line. Where the rest of the message is left open, only the
        // common prefix is given.
        const char* reason;
        long stallMs = 15000, timeoutMs = 600000;
        long maxBytes = 64 << 20;
    } cases[] = {
        {"not found", {.status = 404}, "下载失败 HTTP 404"},
        // Over downloadMaxBytes: announced, or only found out while it comes.
        {"announced too large", {}, "下载失败 answer larger than 2000 bytes", 15000, 600000, 2000},
        {"too large without a length", {.drop = true}, "下载失败 answer larger than 2000 bytes", 15000, 600000, 2000},
        {"server error", {.status = 500}, "下载失败 HTTP 500"},
        {"truncated", {.truncate = true}, "下载失败 "},
        {"dropped", {.drop = true}, "下载失败 "},
        {"half without a length", {.unframed = true}, "下载失败 3001.mp3: MP3 stream cut short"},
        {"a page", {.body = std::string("<html>maintenance</html>")}, "下载失败 3001.mp3: not an MP3 file"},
        {"empty", {.body = std::string()}, "下载失败 3001.mp3: empty answer"},
        {"compressed unasked",
         {.body = std::string("\x1f\x8b\x08\x00 deflated bytes"), .contentEncoding = "gzip"},
         "下载失败 3001.mp3: not an MP3 file"},
        {"never answers", {.delayMs = 120000}, "下载失败 Operation too slow", 1000},
        // The limit counts from the last bytes that came, measured over curl's window of a
        // few seconds.
        {"stalls mid-body", {.stall = true}, "下载失败 Operation too slow", 1000},
        {"past the total limit", {.stall = true}, "下载失败 Operation timed out", 0, 1500},
    };
    int successes = 0;
    LoadingMp3Ctrl& dialog = LoadingMp3Ctrl::Instance();
    for (const auto& c : cases) {
        server->SetFileFaults(c.faults);
        // All three limits are written for every case, so a small one such as 2000 bytes does not
        // carry over into the next. They are set before Reset, so the configuration is read with
        // this case's values.
        eng::Settings::Set("downloadStallMs", c.stallMs);
        eng::Settings::Set("downloadTimeoutMs", c.timeoutMs);
        eng::Settings::Set("downloadMaxBytes", c.maxBytes);
        SongServerConfig::Reset();
        // Closes the dialog left by the case before, so that finding it open below is the work of
        // this failure.
        dialog.CloseFrom();
        // The log keeps the lines of earlier cases, and several share a reason, so growth is
        // compared instead of totals. Exactly one new line with the reason is expected.
        const int before = CountLogPrefix("下载失败 "), beforeReason = CountLogPrefix(c.reason);
        WebLoadMgr::Instance().LoadFile(3001, url, [&](int) { ++successes; });
        // The frame cap is raised from 3000 to 20000 because some cases end only when a time limit
        // runs out.
        ASSERT_TRUE(RunUntil([&] { return CountLogPrefix("下载失败 ") > before; }, 20000)) << c.name;
        EXPECT_EQ(CountLogPrefix(c.reason), beforeReason + 1) << c.name;
        EXPECT_EQ(eng::ReadFile(Cached("mp3/3001.mp3")), good) << c.name;
        // One entry means that the cached song is alone and no partial download was left beside
        // it.
        EXPECT_EQ(FilesIn(Cached("mp3")), 1u) << c.name;
        // The loading dialog tells the player.
        EXPECT_TRUE(dialog.IsOpen) << c.name;
        EXPECT_FALSE(dialog.NetWork) << c.name;
        EXPECT_EQ(dialog.ShowLoadingSongId, 3001) << c.name;
        EXPECT_EQ(DialogText(), "Network link failure") << c.name;
    }
    EXPECT_EQ(successes, 0);
    // The whole song replaces the copy.
    server->SetFileFaults({});
    // The last case's limits still apply here, so the whole song has to arrive within 1500 ms.
    WebLoadMgr::Instance().LoadFile(3001, url, [&](int) { ++successes; });
    ASSERT_TRUE(RunUntil([&] { return successes == 1; }));
    EXPECT_EQ(eng::ReadFile(Cached("mp3/3001.mp3")), eng::ReadFile(songs.path() / "mp3" / "3001.mp3"));
    EXPECT_EQ(FilesIn(Cached("mp3")), 1u);
}

TEST_F(FetchTest, FailedPreviewOnlyLogs) {
    Boot({.status = 404});
    LoadingMp3Ctrl& dialog = LoadingMp3Ctrl::Instance();
    int previews = 0;
    // Uses the same failing server as a song would, but a preview must leave the dialog closed:
    // the failure appears in the log and nowhere else.
    WebLoadMgr::Instance().LoadAudition(2100, UrlPath::Instance().SignedUrl(UrlPath::FallbackStamp(), 2100, true),
                                        [&](int) { ++previews; });
    ASSERT_TRUE(RunUntil([&] { return CountLogPrefix("下载失败 HTTP 404") == 1; }));
    EXPECT_FALSE(dialog.IsOpen);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(FilesIn(Cached("audition")), 0u);
}

TEST_F(FetchTest, NobodyListening) {
    Boot();
    // The address is signed while the server still runs. Once the server is gone nothing answers
    // on its port, and the download fails without any HTTP status.
    const std::string url = UrlPath::Instance().SignedUrl(UrlPath::FallbackStamp(), 3001, false);
    server.reset();
    int successes = 0;
    WebLoadMgr::Instance().LoadFile(3001, url, [&](int) { ++successes; });
    ASSERT_TRUE(RunUntil([&] { return CountLogPrefix("下载失败 ") == 1; }));
    EXPECT_EQ(FilesIn(Cached("mp3")), 0u);
    EXPECT_EQ(successes, 0);
    // A job that ended in a network error shows no progress.
    EXPECT_EQ(WebLoadMgr::Instance().webLoads.back()->GetDownloadProgress(), 0.0f);
}

// No address for the song (its check fails and so does the time service): the loading dialog
// shows the failure and nothing is downloaded.
TEST_F(FetchTest, SongWithoutAnAddressShowsTheDialogsFailure) {
    Boot({}, {.status = 500});
    // The old stamp makes the check fail, which sends the game to the time service, and that
    // answers with status 500.
    UrlPath::Instance().localNow = [] { return At(2024, 3, 5, 9, 7); };
    int fetched = 0;
    LoadMgr::Instance().LoadHttpMp3(3001, [&](int id) { fetched = id; });
    LoadingMp3Ctrl& dialog = LoadingMp3Ctrl::Instance();
    ASSERT_TRUE(RunUntil([&] { return dialog.IsOpen; }));
    EXPECT_FALSE(dialog.NetWork);
    EXPECT_EQ(dialog.ShowLoadingSongId, 3001);
    EXPECT_EQ(DialogText(), "Network link failure");
    // Gives a late callback or a stray download a few frames to show up before the counts are
    // read.
    game->Frames(5);
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(server->CountRequests("GET", "/time"), 1u);
    // The check only.
    EXPECT_EQ(server->CountRequests("GET", "/mp3/3001.mp3"), 1u);
    EXPECT_FALSE(fs::exists(Cached("mp3/3001.mp3")));
}

TEST_F(FetchTest, ABodyThatIsNotAudioIsNeverCached) {
    Boot();
    std::shared_ptr<eng::AudioClip> clip;
    // The server delivers this page with status 200, so the address passes its check and only the
    // look at the downloaded body can reject it.
    LoadMgr::Instance().LoadMp3(3002, [&](std::shared_ptr<eng::AudioClip> c) { clip = std::move(c); });
    ASSERT_TRUE(RunUntil([&] { return CountLogPrefix("下载失败 3002.mp3: not an MP3 file") == 1; }));
    EXPECT_FALSE(clip);
    // The check and the download.
    EXPECT_EQ(server->CountRequests("GET", "/mp3/3002.mp3"), 2u);
    EXPECT_EQ(FilesIn(Cached("mp3")), 0u);
    EXPECT_EQ(LoadingMp3Ctrl::Instance().ShowLoadingSongId, 3002);
}

TEST_F(FetchTest, TheLatestCallbackServesBothDownloads) {
    Boot();
    std::vector<std::string> calls;
    UrlPath& up = UrlPath::Instance();
    WebLoadMgr& mgr = WebLoadMgr::Instance();
    // The manager holds one callback for its downloads. The second LoadFile replaces the first
    // one's, so both songs report through "second", each with its own id.
    mgr.LoadFile(3001, up.SignedUrl(UrlPath::FallbackStamp(), 3001, false),
                 [&](int id) { calls.push_back("first " + std::to_string(id)); });
    mgr.LoadFile(3003, up.SignedUrl(UrlPath::FallbackStamp(), 3003, false),
                 [&](int id) { calls.push_back("second " + std::to_string(id)); });
    EXPECT_EQ(mgr.GetDownloadProgress(3001), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return calls.size() == 2; }));
    // The two downloads may finish in either order, so the calls are sorted before they are
    // compared.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"second 3001", "second 3003"}));
    EXPECT_EQ(mgr.GetDownloadProgress(3001), 1.0f);
    // Finished jobs stay listed, and keep reporting 1.0, until RemoveWebLoad takes them out. An id
    // without a job then reads 0.0, the same as one that has just started.
    EXPECT_EQ(mgr.webLoads.size(), 2u);
    mgr.RemoveWebLoad(3001);
    EXPECT_EQ(mgr.webLoads.size(), 1u);
    EXPECT_EQ(mgr.GetDownloadProgress(3001), 0.0f);
}

TEST_F(FetchTest, PreviewIsCachedUnderAudition) {
    Boot();
    int done = 0;
    WebLoadMgr::Instance().LoadAudition(2100, UrlPath::Instance().SignedUrl(UrlPath::FallbackStamp(), 2100, true),
                                        [&](int id) { done = id; });
    ASSERT_TRUE(RunUntil([&] { return done == 2100; }));
    std::shared_ptr<eng::AudioClip> clip;
    // Reads the preview back through the game's own loader, which shows that the download stored
    // it under the name the loader looks for.
    IEnumeratorMgr::Instance->PersistentLoadAudition(
        2100, [&](std::shared_ptr<eng::AudioClip> c) { clip = c; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return clip != nullptr; }));
    EXPECT_GT(clip->lengthMs(), 0);
    EXPECT_EQ(IEnumeratorMgr::Instance->loadRequestAudition->file, "audition/2100r.mp3");
}

// Fresh install: no song server in the settings, so the game runs its own over the song set.
TEST(FetchFreshInstall, SongIsFetchedOnceThenTakenFromTheCache) {
    // Declared before the game so that they are destroyed after it, because its server reads from
    // songs while it runs.
    testing_support::TempDir songs, overlay;
    WriteSongSet(songs.path());
    // A packed song, to show it never reaches the server.
    eng::WriteFileAtomic(overlay.path() / "StreamingAssets" / "mp3" / "2016.mp3", testing_support::MakeMp3(8000));
    testing_support::GameOptions g;
    g.settings = {{"logEnabled", true}, {"songServerRoot", songs.path().string()}};
    g.resourcesOverlay = overlay.path();
    testing_support::Game game(g);
    game.Frames(1);
    auto runUntil = [&](const std::function<bool()>& pred) {
        for (int i = 0; i < 3000 && !pred(); ++i) {
            eng::net::Http::Wait(2);
            game.Frames(1);
        }
        // Asks once more, since the condition may have become true in the very last frame.
        return pred();
    };

    int fetched = 0;
    LoadMgr::Instance().LoadHttpMp3(3001, [&](int id) { fetched = id; });
    songserver::SongServer* server = SongServerConfig::Embedded();
    ASSERT_NE(server, nullptr);
    // Only the start is compared, as the port is not known beforehand. rfind with position 0 tests
    // for a prefix.
    EXPECT_EQ(server->baseUrl().rfind("http://127.0.0.1:", 0), 0u);
    ASSERT_TRUE(runUntil([&] { return fetched == 3001; }));
    EXPECT_EQ(eng::ReadFile(game.dataDir() / "mp3" / "3001.mp3"), eng::ReadFile(songs.path() / "mp3" / "3001.mp3"));
    // The URL check and the download.
    EXPECT_EQ(server->CountRequests("GET", "/mp3/3001.mp3"), 2u);

    // Packed, cached, fetched: the second request finds the cached file.
    for (int id : {3001, 2016}) {
        std::shared_ptr<eng::AudioClip> clip;
        LoadMgr::Instance().LoadMp3(id, [&](std::shared_ptr<eng::AudioClip> c) { clip = std::move(c); });
        ASSERT_TRUE(runUntil([&] { return clip != nullptr; })) << id;
        EXPECT_GT(clip->lengthMs(), 0) << id;
    }
    // Still 2 after loading the song again, so a cached song costs neither a check nor a download.
    EXPECT_EQ(server->CountRequests("GET", "/mp3/3001.mp3"), 2u);
    EXPECT_EQ(server->CountRequests("GET", "/mp3/2016.mp3"), 0u);
    // The key never reaches the log.
    for (const auto& l : eng::Log::history())
        EXPECT_EQ(l.text.find(SongServerConfig::kDefaultKey), std::string::npos) << l.text;
}

}  // namespace
