// Text conversion between code page 932, UTF-8 and WCHAR: Japanese text both ways, the length
// rules of MultiByteToWideChar/WideCharToMultiByte, and characters code page 932 lacks.
#include <gtest/gtest.h>

#include <string>

#include "winsim/control.h"
#include "winsim/windows.h"

namespace {

// "ログ表示" in UTF-8 and in code page 932 (表 has the trail byte 0x5C, a backslash).
const std::string kUtf8 = "\xE3\x83\xAD\xE3\x82\xB0\xE8\xA1\xA8\xE7\xA4\xBA";
const std::string kAnsi = "\x83\x8D\x83\x4F\x95\x5C\x8E\xA6";
const std::wstring kWide = L"\u30ED\u30B0\u8868\u793A";

TEST(TextEncoding, ControlSurfaceConvertsJapaneseBothWays) {
  EXPECT_EQ(winsim::AnsiToUtf8(kAnsi), kUtf8);
  EXPECT_EQ(winsim::Utf8ToAnsi(kUtf8), kAnsi);
  EXPECT_EQ(winsim::AnsiToUtf8("plain"), "plain");
  // A narrow literal is code page 932 text.
  EXPECT_EQ(std::string("ログ表示"), kAnsi);
}

TEST(TextEncoding, MultiByteToWideCharFromTheAnsiCodePageAndUtf8) {
  wchar_t buffer[16] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kAnsi.c_str(), -1, nullptr, 0), 5);  // with the terminator
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kAnsi.c_str(), -1, buffer, 16), 5);
  EXPECT_EQ(std::wstring(buffer), kWide);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, kUtf8.data(), static_cast<int>(kUtf8.size()), buffer, 16), 4);
  EXPECT_EQ(std::wstring(buffer, 4), kWide);
  // Too small a buffer fails.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kAnsi.c_str(), -1, buffer, 2), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  // Invalid UTF-8 fails when asked to, and is replaced otherwise.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, buffer, 16), 2);
  EXPECT_EQ(buffer[1], wchar_t(0xFFFD));
}

TEST(TextEncoding, WideCharToMultiByteUsesTheDefaultCharacterForWhatCp932Lacks) {
  char buffer[32] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, kWide.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr), 9);
  EXPECT_EQ(std::string(buffer), kAnsi);
  BOOL usedDefault = FALSE;
  const wchar_t* emoji = L"a\U0001F600b";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, emoji, 3, buffer, sizeof buffer, nullptr, &usedDefault), 3);
  EXPECT_EQ(std::string(buffer, 3), "a?b");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.c_str(), 4, nullptr, 0, nullptr, nullptr), 12);
  // UTF-8 has no default character.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide.c_str(), 4, buffer, 32, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(TextEncoding, TheAnsiCodePageIs932) { EXPECT_EQ(GetACP(), 932u); }

}  // namespace
