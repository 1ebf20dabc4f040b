/*
 * Checks that UiText turns UTF-8 into code page 936, gives an empty result for invalid UTF-8, and
 * can be reversed with AnsiToUtf8.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "ansi_text.h"

TEST(UiText, ChineseTextsBecomeCodePage936) {
    ASSERT_EQ(GetACP(), 936u) << "tests run with the target's ANSI code page";
    EXPECT_EQ(UiText(u8"修复完成!"), "\xd0\xde\xb8\xb4\xcd\xea\xb3\xc9!");
    EXPECT_EQ(UiText("plain ascii"), "plain ascii");
    EXPECT_EQ(UiText(""), "");
    EXPECT_EQ(UiText("\xff\xfe broken"), "") << "invalid UTF-8 is refused";
    EXPECT_EQ(AnsiToUtf8(UiText(u8"显示主窗口")), u8"显示主窗口");
}
