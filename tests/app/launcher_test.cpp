/*
 * Starts the built launcher as a process of its own in each test and judges it by its exit status,
 * its output and the files it leaves. The tests plant settings, scripts, saves or resource trees
 * in a temporary directory, name them on the command line, then search the output or read back a
 * dump, log or screenshot. Status 0 is a completed run, 1 a script that failed or a display that
 * cannot be used, and 2 an argument, settings file, data directory or resource tree that stops the
 * launch. Starts that share a data directory within a test see what the earlier ones saved, and
 * some tests depend on that. The window tests also change this process's environment, which the
 * launcher inherits.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Launcher.h"
#include "app/ResourceRoot.h"
#include "engine/gfx/picture.h"
#include "tests/support/game_fixture.h"

using testing_support::LauncherPath;
using testing_support::TempDir;

namespace {

using Result = testing_support::ProcessResult;
// The arguments are one string, so callers put the spaces between options themselves; that is why
// several shared fragments below begin or end with a space.
Result RunGame(const std::string& args) { return testing_support::RunLauncher(args); }

// Replaces the file if it exists. The temporary stream closes at the end of the statement, so the
// text is on disk before the next launcher starts. The parent directory has to exist already,
// because ofstream creates none.
void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1 and an
// empty string gives 0. A check for 1 therefore also asks that the message ends its line.
std::size_t Lines(const std::string& s) {
    std::size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

}  // namespace

TEST(Launcher, BadArgumentsPrintOneLineAndExitTwo) {
    // Some rows lack a value or have one that is out of range, others fail only as a combination:
    // --mode long and --expert are accepted further down, where --song goes with them.
    const char* cases[] = {"--bogus",
                           "--frames",
                           "--frames -3",
                           "--frames x",
                           "--fps 0",
                           "--seed -1",
                           "--data-dir",
                           "--script",
                           "--song",
                           "--song x",
                           "--song 2016 --autoplay 2016",
                           "--expert",
                           "--mode long",
                           "--song 2016 --report r.json",
                           "--song 2016 --buy",
                           "--screenshot-shrink 0",
                           "--screenshot-shrink 9",
                           "--replay-controls 1:2",
                           "--replay r.lsr --replay-controls 1:3",
                           "--replay r.lsr --replay-controls x:pause",
                           "--replay r.lsr --replay-controls 5"};
    for (const char* args : cases) {
        // Fresh for each row, so a message left by the row before cannot satisfy the check that
        // this one was explained.
        std::string err;
        std::vector<std::string> v;
        std::string a(args);
        // Splits at single spaces. For "--frames -3" the first word is 0 to 8; the next search
        // starts at 9 and finds no space, so e becomes the length, 11, and s moves to 12 and ends
        // the loop. Two spaces in a row would add an empty argument.
        for (std::size_t s = 0, e; s < a.size(); s = e + 1) {
            e = a.find(' ', s);
            if (e == std::string::npos) e = a.size();
            v.push_back(a.substr(s, e - s));
        }
        EXPECT_FALSE(ParseLaunchOptions(v, &err)) << args;
        EXPECT_FALSE(err.empty()) << args;
    }
    // The rows above test the parser in this process; this one run shows that a refusal also
    // becomes the exit status and a single printed line.
    const Result r = RunGame("--bogus");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.out), 1u) << r.out;
}

TEST(Launcher, VersionAndHelp) {
    // The version, the commit (hex, perhaps "-dirty", or "unknown" outside git) and the build type.
    const Result v = RunGame("--version");
    EXPECT_EQ(v.status, 0);
    // regex_match has to cover the whole output, so any extra line before or after the version
    // fails. The version number is written out here and has to change together with the program's.
    EXPECT_TRUE(std::regex_match(v.out, std::regex("laneshot 1\\.0\\.0 \\(commit ([0-9a-f]{12}(-dirty)?|unknown), "
                                                   "(debug|release|relwithdebinfo|minsizerel|unspecified) build\\)\n")))
        << v.out;
    const Result h = RunGame("--help");
    EXPECT_EQ(h.status, 0);
    // Only one option name is looked for, which leaves the wording of the help free to change.
    EXPECT_NE(h.out.find("--resources-overlay"), std::string::npos);
}

TEST(Launcher, HeadlessRunLogsTheMemoryClassAndExitsZero) {
    TempDir t;
    // Without logEnabled the game's log stays off the terminal, and the lines looked for below
    // would not be in the captured output.
    Write(t.path() / "s.json", R"({"logEnabled": true})");
    const Result r = RunGame("--headless --frames 120 --data-dir " + (t.path() / "d").string() + " --settings " +
                             (t.path() / "s.json").string());
    EXPECT_EQ(r.status, 0) << r.out;
    // Matched byte for byte, including the spaces around the words and the full-width colon; a
    // change to the log line's spacing breaks this test and the log file test below.
    EXPECT_NE(r.out.find(" 设备名  ： "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 内存 "), std::string::npos);
    EXPECT_NE(r.out.find("ran 120 frames"), std::string::npos);
}

// The game's log goes to laneshot.log in the data directory (the last three starts kept), and
// to the terminal only with logEnabled or --log: otherwise the terminal holds the launcher's
// own lines.
TEST(Launcher, TheGameLogGoesToItsFileAndToTheTerminalOnlyWhenAsked) {
    TempDir t;
    Write(t.path() / "s.json", "{}");
    const std::string base = "--headless --frames 30 --data-dir " + (t.path() / "d").string() + " --settings " +
                             (t.path() / "s.json").string();
    const std::filesystem::path log = t.path() / "d" / "laneshot.log";
    // Four starts in one data directory are the fewest that show the limit: the last start's log
    // is laneshot.log, the two before it are .1 and .2, and the first start's would have to be .3,
    // which must not exist.
    for (int start = 0; start < 4; ++start) {
        const Result quiet = RunGame(base);
        EXPECT_EQ(quiet.status, 0) << quiet.out;
        EXPECT_EQ(quiet.out.find(" 设备名  ： "), std::string::npos) << quiet.out;
        std::istringstream lines(quiet.out);
        for (std::string line; std::getline(lines, line);) EXPECT_TRUE(line.starts_with("laneshot: ")) << line;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        // The same line that must be missing from the terminal has to be in the file, so a quiet
        // start is shown to have logged and not merely to have stayed silent.
        EXPECT_NE(text.str().find(" 设备名  ： "), std::string::npos) << start;
    }
    EXPECT_TRUE(std::filesystem::exists(log.string() + ".1"));
    EXPECT_TRUE(std::filesystem::exists(log.string() + ".2"));
    EXPECT_FALSE(std::filesystem::exists(log.string() + ".3"));
    // The settings are still "{}", so --log alone accounts for the line reaching the terminal.
    const Result loud = RunGame(base + " --log");
    EXPECT_NE(loud.out.find(" 设备名  ： "), std::string::npos) << loud.out;
}

// Settings that cannot be used are named at start, each in one line that says what is wrong
// and what is used instead; a resources directory that does not exist is a bad argument.
TEST(Launcher, UnusableSettingsAreNamedAtStart) {
    TempDir t;
    const struct {
        const char* settings;
        const char* said;
    } cases[] = {
        {R"({"songServerBaseUrl": "ftp://songs.example/"})", "songServerBaseUrl \"ftp://songs.example/\" uses \"ftp\""},
        {R"({"songServerBaseUrl": "songs.example"})", "is not a URL (it needs http:// or https://)"},
        {R"({"songServerRoot": "/nonexistent/songs"})", "songServerRoot \"/nonexistent/songs\" does not exist"},
        {R"({"logEnabled": "yes"})", "settings: \"logEnabled\" should be true or false; using its default"},
    };
    // Each row overwrites s.json. The status stays 0 because a bad value inside a readable
    // settings file costs only that setting; a file that is not valid JSON ends with 2, as
    // SettingsFileProblems checks.
    for (const auto& c : cases) {
        Write(t.path() / "s.json", c.settings);
        const Result r = RunGame("--headless --frames 5 --data-dir " + (t.path() / "d").string() + " --settings " +
                                 (t.path() / "s.json").string());
        EXPECT_EQ(r.status, 0) << c.settings << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.settings << r.out;
    }
    // A broken template is named on the terminal, not only in the log.
    std::filesystem::create_directories(t.path() / "overlay/Resources/Prefabs/UI/MainUI");
    // The overlay repeats the path of the real template below Resources, so this file is read in
    // its place. The JSON stops after the first member and cannot be parsed.
    Write(t.path() / "overlay/Resources/Prefabs/UI/MainUI/MainView.json", "{\"name\": \"MainView\", ");
    // Puts usable settings back, so that the last row's warning is not mixed into the output of
    // the template check.
    Write(t.path() / "s.json", "{}");
    const Result broken =
        RunGame("--headless --frames 5 --data-dir " + (t.path() / "d").string() + " --settings " +
                (t.path() / "s.json").string() + " --resources-overlay " + (t.path() / "overlay").string());
    EXPECT_NE(broken.out.find("Prefabs/UI/MainUI/MainView"), std::string::npos) << broken.out;
    const Result r = RunGame("--headless --frames 5 --resources " + (t.path() / "nowhere").string());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("nowhere does not exist"), std::string::npos) << r.out;
}

// What ./scripts/play runs where there is no display: a first start, the bot through the
// tutorial run and its results, ending on the main menu, and it says so.
TEST(Launcher, TheHeadlessDemoGoesFromAFirstStartToTheMainMenu) {
    TempDir t;
    const std::string scripts = LANESHOT_SCRIPTS_DIR;
    const Result r = RunGame("--headless --settings " + scripts + "/demo-settings.json --data-dir " +
                             (t.path() / "d").string() + " --script " + scripts + "/demo-script.json");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("laneshot: on the main menu, with the song list open and the daily sign-in over it\n"),
              std::string::npos)
        << r.out;
    // The two starts that follow use the same empty settings instead of the demo's, so the only
    // difference between them is the data directory.
    Write(t.path() / "s.json", "{}");
    const std::string settings = " --settings " + (t.path() / "s.json").string();
    // Directory "d" holds what the demo saved, so this start has the tutorial behind it and opens
    // the main menu. "fresh" has not been used before, which makes the next one a first start.
    const Result again = RunGame("--headless --frames 60 --data-dir " + (t.path() / "d").string() + settings);
    EXPECT_NE(again.out.find("laneshot: on the main menu"), std::string::npos) << again.out;
    const Result first = RunGame("--headless --frames 60 --data-dir " + (t.path() / "fresh").string() + settings);
    EXPECT_NE(first.out.find("laneshot: first start: the tutorial run instead of the main menu"), std::string::npos)
        << first.out;
}

TEST(Launcher, SettingsFileProblems) {
    TempDir t;
    // Begins with a space because it is appended directly after the settings path.
    const std::string data = " --headless --frames 1 --data-dir " + (t.path() / "d").string();
    // Missing: defaults and a warning naming the file.
    Result r = RunGame("--settings " + (t.path() / "none.json").string() + data);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("none.json"), std::string::npos);
    EXPECT_NE(r.out.find("warning"), std::string::npos);
    // Not JSON: an error naming file and position, exit 2.
    Write(t.path() / "bad.json", "{\"logEnabled\": tru }");
    // "tru" is no JSON literal, so the whole file is refused instead of one setting falling back
    // to its default.
    r = RunGame("--settings " + (t.path() / "bad.json").string() + data);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("bad.json"), std::string::npos);
    EXPECT_NE(r.out.find("at byte"), std::string::npos);
    // A number JSON cannot hold is an error of the file, not a crash.
    Write(t.path() / "huge.json", R"({"a": 1e400})");
    r = RunGame("--settings " + (t.path() / "huge.json").string() + data);
    EXPECT_EQ(r.status, 2) << r.out;
    // Bytes count from 1: in {"a": 1e400} the number takes bytes 7 to 11, so the position reported
    // is its last digit.
    EXPECT_NE(r.out.find("huge.json: invalid JSON at byte 11"), std::string::npos) << r.out;
}

TEST(Launcher, UnusableDataDirectoryStopsBeforeTheGame) {
    TempDir t;
    // The log is switched on so that the missing device line at the end means the game did not
    // start, and not that its log was kept off the terminal.
    Write(t.path() / "s.json", R"({"logEnabled": true})");
    Write(t.path() / "file", "x");  // a file where the directory should be
    // "sub" would have to be created below a regular file, which the file system refuses whatever
    // the user's permissions.
    const Result r = RunGame("--headless --frames 1 --settings " + (t.path() / "s.json").string() + " --data-dir " +
                             (t.path() / "file" / "sub").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("data directory"), std::string::npos);
    EXPECT_EQ(r.out.find(" 设备名"), std::string::npos) << "game code ran";
}

// A missing or partial resource tree stops the launch with one line naming the place, before
// any game code runs.
TEST(Launcher, AMissingOrPartialResourceTreeStopsWithOneLine) {
    TempDir t;
    const std::string data = " --headless --frames 1 --data-dir " + (t.path() / "d").string();
    std::filesystem::create_directories(t.path() / "tree" / "Resources" / "csv");
    // The one file the third case's manifest lists that does exist. With Resources/Atlas/ui.png
    // absent and the "# list" line not counted, the message has to say 1 of 2.
    Write(t.path() / "tree" / "Resources" / "csv" / "song_list.csv", "x");
    // The manifest field also picks the directory: "-" runs against "none", which does not exist,
    // while "" uses "tree" without a manifest and any other text is written as the manifest of
    // "tree".
    struct Case {
        const char* what;
        std::string manifest;  // "" for none
        std::string expect;
    } cases[] = {
        {"no tree", "-", "resources directory " + (t.path() / "none").string() + " does not exist"},
        {"no manifest", "", "are incomplete: no manifest"},
        {"a file missing", "# list\nResources/csv/song_list.csv\nResources/Atlas/ui.png\n",
         "are incomplete: 1 of 2 files missing, first Resources/Atlas/ui.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the manifest of an earlier case so the order of the rows does not matter;
        // remove only returns false when there is nothing to delete.
        std::filesystem::remove(t.path() / "tree" / "manifest");
        if (!c.manifest.empty() && c.manifest != "-") Write(t.path() / "tree" / "manifest", c.manifest);
        const std::string root = (t.path() / (c.manifest == "-" ? "none" : "tree")).string();
        const Result r = RunGame("--resources " + root + data);
        EXPECT_EQ(r.status, 2);
        // The line count and the directory's name are checked for all three cases, so a new kind
        // of failure added here has to keep to one line and name the place too.
        EXPECT_EQ(Lines(r.out), 1u) << r.out;
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(root), std::string::npos) << r.out;
    }
}

// The places searched from the executable: the installed tree, then the build tree; a copy
// of the executable with neither beside it names both.
TEST(Launcher, ResourcesAreFoundFromTheExecutablesOwnPlace) {
    // Asked with a made-up directory, which shows that the candidates come from the path alone and
    // are returned whether or not they exist.
    const auto c = ResourceRoot::Candidates("/opt/game/bin");
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], "/opt/game/share/laneshot/assets");
    EXPECT_EQ(c[1], "/opt/game/assets");

    TempDir t;
    std::filesystem::create_directories(t.path() / "bin");
    // A copy is needed because the built executable may have its resources beside it. From this
    // bin directory both candidates fall inside the temporary directory, where neither exists.
    std::filesystem::copy_file(LauncherPath(), t.path() / "bin" / "laneshot");
    const Result r = testing_support::RunCommand((t.path() / "bin" / "laneshot").string() +
                                                 " --headless --frames 1 --data-dir " + (t.path() / "d").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.out), 1u) << r.out;
    // The message has to give the two places in the order Candidates returns them, the installed
    // tree first.
    EXPECT_NE(r.out.find("searched " + (t.path() / "share/laneshot/assets").string() + " and " +
                         (t.path() / "assets").string()),
              std::string::npos)
        << r.out;
}

TEST(Launcher, ScriptStepsAndDump) {
    TempDir t;
    Write(t.path() / "s.json", R"({"logEnabled": true})");
    const auto dump = t.path() / "dump.json";
    // The raw string is closed and reopened around the dump path, so the path goes into the JSON
    // unescaped. No --frames is given to the launcher; the quit step is what ends the run.
    Write(t.path() / "script.json", R"([{"wait_ms": 500}, {"touch_down": [360, 780]}, {"touch_move": [400, 780]},
        {"touch_up": true}, {"key": "back"}, {"focus": false}, {"hitch_ms": 3000}, {"focus": true},
        {"dump": ")" + dump.string() + R"("}, {"quit": true}, {"wait_ms": 100000}])");
    const Result r = RunGame("--headless --data-dir " + (t.path() / "d").string() + " --settings " +
                             (t.path() / "s.json").string() + " --script " + (t.path() / "script.json").string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dump);
    // Parsing may throw here, which fails the test as well; the status check above has already
    // printed the output if the run went wrong.
    const nlohmann::json d = nlohmann::json::parse(in);
    EXPECT_TRUE(d.contains("state"));
    EXPECT_TRUE(d.contains("lastState"));
    ASSERT_TRUE(d["log"].is_array());
    EXPECT_EQ(d["log"][0]["level"], "warning");
    // 30 frames of wait, 6 one-frame steps, one 3 s frame; quit stops before the long wait.
    EXPECT_EQ(d["frames"], 30 + 7);
    // The sum is 500 + 100.02 + 3000, about 3600 ms. The tolerance of 2 ms is well under one frame
    // of 16.67 ms, so a single frame too many or too few fails. The dump and quit steps take no
    // frame of their own in this count.
    EXPECT_NEAR(d["timeMs"].get<double>(), 500 + 6 * 16.67 + 3000, 2);
}

// A script that cannot run as written, or a wait that did not hold, ends with status 1 and
// one line naming the step; a script file that cannot be read is a bad argument.
TEST(Launcher, BadScriptStepsAreReported) {
    TempDir t;
    // The settings file named here does not exist, so defaults apply. In this test s.json is the
    // script and not the settings.
    const std::string base = "--headless --settings " + (t.path() / "none.json").string() + " --data-dir " +
                             (t.path() / "d").string() + " --script ";
    // "extra" is appended to the command line and so starts with a space. In the row that uses it,
    // 5 frames are about 83 ms, far short of the 60000 ms timeout, so the game ends while the wait
    // is still open. In the 1e400 row, byte 18 is the number's last digit, counted from 1.
    struct Case {
        std::string script;
        const char* extra;
        int status;
        const char* want;
    } cases[] = {
        {R"([{"wait_ms": 10}, {"jump": 1}])", "", 1, "step 2"},
        {R"([{"tap": "MainView:Top/Gold"}])", "", 1, "step 1"},
        {R"([{"wait_ms": 1e400}])", "", 1, "at byte 18"},
        {R"([{"wait_ms": 10}, {"wait_ms": 1e15}])", "", 1, "step 2 {\"wait_ms\":1e+15}: wait_ms takes milliseconds"},
        {R"([{"hitch_ms": 86400001}])", "", 1, "step 1"},
        {R"([{"wait_for": {"screen": "SongView"}, "timeout_ms": 1e12}])", "", 1, "step 1"},
        {R"([{"wait_for": {"screen": "SongView"}, "timeout_ms": "x"}])", "", 1, "step 1"},
        {R"([{"wait_for": {"screen": "SongView", "open": "yes"}}])", "", 1, "\"open\" takes true or false"},
        {R"([{"wait_for": {"screen": "SongView"}, "timeout_ms": 60000}])", " --frames 5", 1, "the game ended before"},
        {R"([{"tap": ")" + std::string(1 << 20, 'x') + R"("}])", "", 1, "step 1"},
    };
    for (const auto& c : cases) {
        Write(t.path() / "s.json", c.script);
        const Result r = RunGame(base + (t.path() / "s.json").string() + c.extra);
        // Failure messages are cut to 400 bytes because the last row's step holds a name of
        // 1048576 characters, which the output might repeat.
        EXPECT_EQ(r.status, c.status) << r.out.substr(0, 400);
        EXPECT_NE(r.out.find(c.want), std::string::npos) << r.out.substr(0, 400);
        // Short lines, whatever the step holds.
        std::size_t longest = 0;
        // Finds the longest line, taking the end of the output as the end of a last line without a
        // newline. For "ab\nabcd" it measures 2, then continues at 3 and measures 4.
        for (std::size_t at = 0, nl; at < r.out.size(); at = nl + 1) {
            nl = r.out.find('\n', at);
            if (nl == std::string::npos) nl = r.out.size();
            longest = std::max(longest, nl - at);
        }
        // Counted in bytes and checked for every row, but it matters most for the last one, whose
        // step has to be shortened before it is printed.
        EXPECT_LT(longest, 700u) << r.out.substr(0, 400);
    }
    // A script that cannot be opened gives 2, like any bad argument, while a readable script with
    // bad contents gave 1 in the rows above.
    const Result r = RunGame(base + (t.path() / "absent.json").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("absent.json could not be read"), std::string::npos) << r.out;
}

TEST(Launcher, SongGoesStraightToItsRunWithTheModeChosen) {
    TempDir t;
    const auto dump = t.path() / "dump.json";
    // The dump is the only step, so it records the state the launch itself arrives at, with no
    // waiting or input before it.
    Write(t.path() / "script.json", R"([{"dump": ")" + dump.string() + R"("}])");
    // A player past the tutorial, so the run has its mode picker.
    std::filesystem::create_directories(t.path() / "d" / "json");
    Write(t.path() / "d" / "json" / "userData.json", R"({"FirstLogic": 1})");
    const Result r =
        RunGame("--headless --song 2016 --mode long --script " + (t.path() / "script.json").string() + " --data-dir " +
                (t.path() / "d").string() + " --settings " + (t.path() / "none.json").string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dump);
    // With exceptions off, a missing or broken dump becomes a value that is not an object, and the
    // assertion below then prints the launcher's output instead of a bare parse error.
    const auto d = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(d.is_object()) << r.out;
    EXPECT_EQ(d["state"], "RunWait");
    // The key is spelled this way in the dump. The value shows that --mode long reached the run.
    EXPECT_EQ(d["mode"]["songLenth"], "Long");

    // A well-formed number that matches no song is still a bad argument and gives 2; the case of
    // "--song x" is left to the parser test at the top.
    const Result unknown = RunGame("--headless --song 999999 --data-dir " + (t.path() / "d").string());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("unknown song 999999 for --song"), std::string::npos) << unknown.out;
}

TEST(Launcher, ScriptsWaitForABombOnTheTrackAhead) {
    TempDir t;
    const auto dump = t.path() / "dump.json";
    std::filesystem::create_directories(t.path() / "d" / "json");
    // Expert runs bring bombs from the start; the expert choice needs three stars.
    Write(t.path() / "d" / "json" / "userData.json",
          R"({"FirstLogic": 1, "FirstMiss": 1, "FirstDied": 1, "FirstDifficulty": 1,
        "ExpertMd": 1, "songDatas": [{"songID": 2016, "Stars": 3, "topScore": 0, "difficultyModle": 1}]})");
    // Autoplay is switched on before the wait. If no bomb comes within range before the timeout
    // the script fails with status 1, so the status assertion below already covers the wait, and
    // the dump is taken at the moment it holds.
    Write(t.path() / "script.json",
          R"([{"autoplay": true}, {"wait_for": {"onTrack": "Bomb", "within": 14}, "timeout_ms": 90000},
        {"dump": ")" +
              dump.string() + R"("}])");
    const Result r =
        RunGame("--headless --song 2016 --mode long --expert --script " + (t.path() / "script.json").string() +
                " --data-dir " + (t.path() / "d").string() + " --settings " + (t.path() / "none.json").string());
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream in(dump);
    const auto d = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(d.is_object()) << r.out;
    // The run has to be still in progress when the bomb is seen, not already over.
    EXPECT_EQ(d["state"], "BlockRun");
    EXPECT_GE(d["bombs"].get<int>(), 1);

    // A name the script does not know for onTrack must be reported as a bad step, not waited for
    // until the timeout.
    Write(t.path() / "bad.json", R"([{"wait_for": {"onTrack": "Cat"}}])");
    const Result bad =
        RunGame("--headless --script " + (t.path() / "bad.json").string() + " --data-dir " + (t.path() / "d").string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("\"onTrack\" takes"), std::string::npos) << bad.out;
}

namespace {
// The window host on SDL's offscreen driver, silent; Mesa's drivers keep their allocations
// to the end of the process, so leak checks are off for it.
struct OffscreenWindow {
    // Sets the variables in this process, and the launcher inherits them, so the object has to be
    // made before RunGame and stay in scope until it returns. With glVersion null, Mesa reports
    // its own version.
    explicit OffscreenWindow(const char* glVersion = nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (glVersion) setenv("MESA_GL_VERSION_OVERRIDE", glVersion, 1);
    }
    // Runs on an early return from a failed ASSERT too, so later tests do not inherit the
    // offscreen setup. Unsetting a variable that was not set does nothing, which covers the case
    // without a glVersion.
    ~OffscreenWindow() {
        for (const char* v : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "ASAN_OPTIONS", "MESA_GL_VERSION_OVERRIDE"})
            unsetenv(v);
    }
};
}  // namespace

TEST(Launcher, WindowScreenshotIsTheDrawnStartFrame) {
    TempDir t;
    const auto png = t.path() / "shot.png";
    OffscreenWindow window;
    const Result r = RunGame("--frames 3 --screenshot " + png.string() + " --data-dir " + (t.path() / "d").string() +
                             " --settings " + (t.path() / "none.json").string());
    ASSERT_EQ(r.status, 0) << r.out;
    eng::gfx::Picture p;
    std::string err;
    ASSERT_TRUE(eng::gfx::ReadPng(png.string(), &p, &err)) << err << r.out;
    // The picture has the design size of 720 by 1560, which the sampling below relies on for
    // having enough points.
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 1560);
    // A first launch goes straight to the tutorial run, so the frame shows its scene rather
    // than a cleared screen: most of the picture differs from the corner's colour (the
    // screens' own frames are checked in-process, tests/app/frame_test.cpp).
    const eng::Color corner = p.At(0, 0);
    // Every seventh pixel each way gives 103 columns by 223 rows, 22969 samples, so more than
    // 11484 have to differ from the corner. A frame of one flat colour gives 0.
    int off = 0, samples = 0;
    for (int y = 0; y < p.height; y += 7)
        for (int x = 0; x < p.width; x += 7, ++samples) off += !(p.At(x, y) == corner);
    EXPECT_GT(off, samples / 2);
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
}

TEST(Launcher, ADisplayWithoutOpenGl33StopsWithWhatItFound) {
    TempDir t;
    // The override makes Mesa report OpenGL 3.0, below the 3.3 the launcher asks for, so the
    // refusal can be tested on a machine whose driver is new enough.
    OffscreenWindow window("3.0");
    const Result r = RunGame("--frames 3 --data-dir " + (t.path() / "d").string() + " --settings " +
                             (t.path() / "none.json").string());
    // The arguments are fine and the display is what fails, hence 1 and not 2. The message has to
    // name both the version needed and the one found.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("needs OpenGL 3.3 core"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("OpenGL 3.0"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" 设备名"), std::string::npos) << "game code ran";
}
