/*
 * Checks that size and colour tags split a string into styled runs, that malformed, unknown or
 * unmatched tags stay in the text as typed, and that a Text strips tags only while richText is on.
 */
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"
#include "engine/ui/widgets.h"

TEST(RichText, SizeAndColourTags) {
    auto runs = eng::ParseRichText("Get <size=40><color=#FFD700>300</color></size> coins");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "Get ");
    EXPECT_EQ(runs[1].text, "300");
    EXPECT_FLOAT_EQ(runs[1].size, 40);
    EXPECT_TRUE(runs[1].hasColor);
    EXPECT_FLOAT_EQ(runs[1].color.r, 1);
    // Hex D7 is 215, so green is 215 / 255, about 0.843.
    EXPECT_NEAR(runs[1].color.g, 215 / 255.0f, 1e-6);
    EXPECT_EQ(runs[2].text, " coins");
    EXPECT_FALSE(runs[2].hasColor);
    // Size 0 marks a run with no size tag in force.
    EXPECT_FLOAT_EQ(runs[2].size, 0);
}

TEST(RichText, BrokenOrUnknownTagsStayLiteral) {
    struct Case {
        const char* in;
        const char* plain;
    } cases[] = {
        {"a <size=x>b", "a <size=x>b"},
        {"<color=#12>x</color>", "<color=#12>x</color>"},
        {"<u>x</u>", "<u>x</u>"},
        {"x </size> y", "x </size> y"},
        {"1 < 2", "1 < 2"},
        {"<color=#00FF0080>ok</color>", "ok"},
        {"<b><i>both</i></b>", "both"},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::StripRichText(c.in), c.plain) << c.in;
}

TEST(RichText, TextPlainTextHonoursTheSwitch) {
    eng::Text t;
    t.text = "<size=20>7</size>";
    EXPECT_EQ(t.plainText(), "7");
    t.richText = false;
    EXPECT_EQ(t.plainText(), "<size=20>7</size>");
}
