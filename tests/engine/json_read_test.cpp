/*
 * Checks how JSON is read when the input is bad. A parse error gives source, position and reason
 * but quotes none of the input, and a number that does not fit the asked type yields nothing
 * instead of a wrong value. The settings test takes both rules through a real file, from Load to
 * the typed Get.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "tests/support/game_fixture.h"

using nlohmann::json;

TEST(JsonRead, ErrorsNameSourceAndPositionWithoutTheText) {
    struct Case {
        std::string text;
        const char* where;
        const char* reason;
    } cases[] = {
        {R"({"a": 1e400})", "at byte 11 (line 1, column 11)", "number out of range"},
        {"{\n  \"a\": tru }", "(line 2, column 11)", "invalid literal"},
        {"{\"key\": \"hunter2\x01\"}", "at byte 17", "control character"},
        {R"({"key": "hunter2\q"})", "(line 1, column 18)", "invalid string"},
        {"", "at byte 1", "unexpected end of input"},
        {std::string(300, '[') + std::string(300, ']'), "at byte 257", "nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(eng::ParseJson(c.text, "file x.json", &err)) << c.text.substr(0, 40);
        EXPECT_EQ(err.rfind("file x.json: invalid JSON ", 0), 0u) << err;
        EXPECT_NE(err.find(c.where), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(err.find("hunter2"), std::string::npos) << err;
        EXPECT_EQ(err.find("1e400"), std::string::npos) << err;
    }
    // Brackets inside strings are text, not nesting.
    std::string err;
    // The escaped quote does not end the string either, so the real depth here is 1.
    EXPECT_TRUE(eng::ParseJson("[\"" + std::string(300, '[') + "\\\"\"]", "x", &err)) << err;
}

TEST(JsonRead, NumbersTakeATypeOnlyWhenTheyFit) {
    const json j = json::parse(R"([2147483647, 2147483648, -2147483648, -2147483649, 1e20, 1099511627776,
                                   3.9, -3.9, 1e300, 3.4e38, 18446744073709551615, "5", true])");
    auto i = [&](int k) { return eng::JsonNumber<int>(j[k]); };
    EXPECT_EQ(i(0), INT_MAX);
    EXPECT_FALSE(i(1));
    EXPECT_EQ(i(2), INT_MIN);
    EXPECT_FALSE(i(3));
    EXPECT_FALSE(i(4));
    // 1099511627776 is 2^40: cut down to its low 32 bits it would read as 0.
    EXPECT_FALSE(i(5));
    EXPECT_EQ(eng::JsonNumber<std::int64_t>(j[5]), 1099511627776LL);
    EXPECT_EQ(i(6), 3);
    EXPECT_EQ(i(7), -3);
    EXPECT_FALSE(eng::JsonNumber<float>(j[8]));
    EXPECT_TRUE(eng::JsonNumber<double>(j[8]));
    EXPECT_TRUE(eng::JsonNumber<float>(j[9]));
    EXPECT_FALSE(eng::JsonNumber<std::int64_t>(j[10]));
    EXPECT_EQ(eng::JsonNumber<std::uint64_t>(j[10]), UINT64_MAX);
    EXPECT_FALSE(eng::JsonNumber<std::uint32_t>(j[3]));
    EXPECT_FALSE(i(11));
    EXPECT_FALSE(i(12));
}

// A broken settings file names itself and the position, never the key's text.
TEST(JsonRead, SettingsErrorsKeepTheSigningKeySecret) {
    testing_support::TempDir t;
    const auto f = t.path() / "settings.json";
    for (const char* text :
         {"{\"signingKey\": \"k3y-s3cret\\x\"}", "{\"signingKey\": \"k3y-s3cret", "{\"signingKey\": k3y-s3cret}"}) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before Load opens it; each write replaces the last.
        std::ofstream(f) << text;
        std::string msg;
        EXPECT_EQ(eng::Settings::Load(f, &msg), eng::Settings::LoadResult::Invalid) << text;
        EXPECT_NE(msg.find(f.string()), std::string::npos) << msg;
        EXPECT_NE(msg.find("at byte"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("s3cret"), std::string::npos) << msg;
    }
    // Too large even for a double, so the whole file is invalid; the 1e20 below parses and fails
    // only when asked for as an int.
    std::ofstream(f) << R"({"a": 1e400})";
    std::string msg;
    EXPECT_EQ(eng::Settings::Load(f, &msg), eng::Settings::LoadResult::Invalid);
    // Values that do not fit the asked type leave the default.
    std::ofstream(f) << R"({"audioOffsetMs": 1e20, "gmSwipeBandPx": "wide", "logEnabled": 1})";
    ASSERT_EQ(eng::Settings::Load(f, &msg), eng::Settings::LoadResult::Ok) << msg;
    EXPECT_EQ(eng::Settings::Get("audioOffsetMs", 7), 7);
    EXPECT_EQ(eng::Settings::Get("gmSwipeBandPx", 9.5f), 9.5f);
    EXPECT_EQ(eng::Settings::Get("logEnabled", false), false);
    // The default's type picks the type asked for: the 1e20 that gave way to 7 as an int comes
    // back as a double.
    EXPECT_EQ(eng::Settings::Get("audioOffsetMs", 1.0), 1e20);
}

TEST(JsonRead, MessageLinesAreClippedOnACharacterBoundary) {
    EXPECT_EQ(eng::ClipForLine("short"), "short");
    // Three bytes would cut the pair C3 A9 in half, so the clip backs up to ab. The literal is in
    // two parts because c and d would otherwise be read as more hex digits.
    const std::string clipped = eng::ClipForLine(
        "ab\xC3\xA9"
        "cd",
        3);
    EXPECT_EQ(clipped, "ab...");
    // The limit leaves out the dots: 20 bytes kept and 3 added.
    EXPECT_EQ(eng::JsonForLine(json{{"tap", std::string(1000, 'y')}}, 20).size(), 23u);
}
