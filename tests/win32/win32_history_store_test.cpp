// The history files under Wine: where they are, what they hold after entries went in and came
// back out, a line cut short by a crash, folders that take no file, and names that cannot name
// a file whatever they hold.
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "protocol/history_tail.h"
#include "tests/native/history_entries.h"
#include "tests/win32/history_folders.h"
#include "ui/history_store.h"

using namespace history_test;

namespace {

static_assert(!std::is_constructible_v<HistoryPath, const wchar_t*, uint32_t> &&
                  !std::is_constructible_v<HistoryPath, uint32_t, const wchar_t*> &&
                  !std::is_constructible_v<HistoryPath, const char*, const char*> &&
                  !std::is_constructible_v<HistoryPath, const char16_t*, const char16_t*>,
              "a history path is named by numbers only");

// Each test has an own Uin of its own and starts and ends without its folder.
class HistoryStore : public testing::Test {
 protected:
  void SetUp() override {
    own = 4000000000u +
          uint32_t(std::hash<std::string>()(testing::UnitTest::GetInstance()->current_test_info()->name()) %
                   100000);
    history = AppData() + L"\\Tovi\\History";
    folder = history + L"\\" + std::to_wstring(own);
    RemoveTree(folder);
  }
  void TearDown() override { RemoveTree(folder); }
  std::wstring FileOf(uint32_t contact) { return folder + L"\\" + std::to_wstring(contact) + L".txt"; }

  uint32_t own = 0;
  std::wstring history, folder;
};

TEST_F(HistoryStore, ThePathIsTheApplicationDataFolderTheWordsAndTheTwoUins) {
  const HistoryPath path(own, 4294967295u);
  ASSERT_TRUE(path.Ok());
  EXPECT_EQ(std::wstring(path.Text()), FileOf(4294967295u));
  EXPECT_EQ(std::wstring(HistoryPath(0, 1).Text()), history + L"\\0\\1.txt");
}

TEST_F(HistoryStore, EntriesComeBackAsTheyWentInFromNotepadReadableLines) {
  const std::vector<Entry> entries = {
      {1717250709, HistoryDirection::kIn, u"Bob", u"Hello"},
      {1717250790, HistoryDirection::kOut, u"Ann", u"two\r\nlines and a lone\nLF"},
      {1717250800, HistoryDirection::kIn, u"Иван", u"Привет 日本 😀"},
      {1717250801, HistoryDirection::kIn, u"Bob",
       u"2024-06-01 14:05:09 UTC in Eve:\r\n  looks like a header"},
  };
  for (const Entry& e : entries) ASSERT_TRUE(AppendHistoryEntry(own, 12345, View(e)));
  EXPECT_EQ(Whole(own, 12345), entries);
  EXPECT_EQ(Recent(own, 12345), entries);
  EXPECT_EQ(Recent(own, 12345, 2), std::vector<Entry>(entries.begin() + 2, entries.end()));
  const std::string bytes = ReadAll(FileOf(12345));
  EXPECT_EQ(bytes.substr(0, 3 + 35),
            "\xEF\xBB\xBF"
            "2024-06-01 14:05:09 UTC in Bob:\r\n  ");
  EXPECT_EQ(bytes.substr(bytes.size() - 27), "\r\n    looks like a header\r\n");
}

TEST_F(HistoryStore, TheRecentPastIsTheLastThirtyOfALongHistory) {
  std::vector<Entry> entries;
  // Texts long enough that the whole file is read in several pieces.
  for (int i = 0; i < 200; ++i)
    entries.push_back({1000 + i, i % 2 ? HistoryDirection::kOut : HistoryDirection::kIn, u"Bob",
                       std::u16string(1000, char16_t(u'a' + i % 26))});
  for (const Entry& e : entries) ASSERT_TRUE(AppendHistoryEntry(own, 777, View(e)));
  EXPECT_EQ(Recent(own, 777), std::vector<Entry>(entries.end() - 30, entries.end()));
  EXPECT_EQ(Whole(own, 777), entries);
}

TEST_F(HistoryStore, AHistoryNotThereYetHasNoEntries) {
  EXPECT_TRUE(Recent(own, 5).empty());
  EXPECT_TRUE(Whole(own, 5).empty());
  std::set<std::wstring> made;
  ListTree(folder, L"", made);
  EXPECT_TRUE(made.empty());  // reading makes nothing
}

TEST_F(HistoryStore, ALineCutShortByACrashIsReadAndTheNextEntryStartsALineOfItsOwn) {
  ASSERT_TRUE(AppendHistoryEntry(own, 42, View({100, HistoryDirection::kIn, u"Bob", u"whole"})));
  std::string bytes = ReadAll(FileOf(42));
  bytes += "2024-06-01 14:05:09 UTC in Bob:\r\n  cut sho";
  WriteAll(FileOf(42), bytes);
  const Entry after{200, HistoryDirection::kOut, u"Ann", u"after the crash"};
  ASSERT_TRUE(AppendHistoryEntry(own, 42, View(after)));
  const std::vector<Entry> expected = {{100, HistoryDirection::kIn, u"Bob", u"whole"},
                                       {1717250709, HistoryDirection::kIn, u"Bob", u"cut sho"},
                                       after};
  EXPECT_EQ(Whole(own, 42), expected);
  EXPECT_EQ(Recent(own, 42), expected);
}

TEST_F(HistoryStore, AWriteThatCannotBeMadeSaysSoAndChangesNothing) {
  ASSERT_TRUE(AppendHistoryEntry(own, 1, View({1, HistoryDirection::kIn, u"Bob", u"first"})));
  // A folder in the file's place: the file can be neither opened nor made.
  ASSERT_TRUE(CreateDirectoryW(FileOf(2).c_str(), nullptr));
  EXPECT_FALSE(AppendHistoryEntry(own, 2, View({2, HistoryDirection::kIn, u"Bob", u"lost"})));
  HistoryEntries kept;
  EXPECT_FALSE(ReadRecentHistory(own, 2, kRecentPastEntries, kept));
  EXPECT_EQ(kept.Count(), 0u);
  // A file in the place of the own Uin's folder: no folder can be made for it.
  const uint32_t other = own + 1;
  const std::wstring blocked = history + L"\\" + std::to_wstring(other);
  RemoveTree(blocked);
  WriteAll(blocked, "not a folder");
  EXPECT_FALSE(AppendHistoryEntry(other, 1, View({3, HistoryDirection::kIn, u"Bob", u"lost"})));
  EXPECT_EQ(ReadAll(blocked), "not a folder");
  DeleteFileW(blocked.c_str());
  // The history that could be written is as it was.
  EXPECT_EQ(Whole(own, 1), (std::vector<Entry>{{1, HistoryDirection::kIn, u"Bob", u"first"}}));
}

// The places a name would reach if it were part of a path: around the program, the profile,
// the application-data folder, the system's folder, and Tovi's own folders whole.
std::set<std::wstring> Around(const std::wstring& appData) {
  std::set<std::wstring> seen;
  wchar_t here[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, here);
  ListTree(here, L"here\\", seen, 1);
  ListTree(L"C:", L"C:\\", seen, 2);
  ListTree(appData + L"\\..\\..", L"profile\\", seen, 2);
  ListTree(appData, L"", seen, 1);
  ListTree(appData + L"\\Tovi", L"Tovi\\", seen);
  return seen;
}

TEST_F(HistoryStore, NamesAndTextsOfAnyKindNameNoFile) {
  const std::wstring appData = AppData();
  const std::set<std::wstring> before = Around(appData);
  const std::u16string hostile[] = {u"..\\..\\..\\evil",
                                    u"C:\\Windows\\win.ini",
                                    u"\\\\server\\share\\x",
                                    u"con",
                                    u"a/b:c*?\"<>|",
                                    u"nul.txt",
                                    u"..",
                                    u"12345.txt"};
  for (const std::u16string& name : hostile)
    ASSERT_TRUE(AppendHistoryEntry(own, 12345, View({1, HistoryDirection::kIn, name, name})));
  std::set<std::wstring> added;
  for (const std::wstring& path : Around(appData))
    if (!before.count(path)) added.insert(path);
  const std::wstring ownFolder = L"Tovi\\History\\" + std::to_wstring(own);
  std::set<std::wstring> expected = {ownFolder, ownFolder + L"\\12345.txt"};
  for (const std::wstring& parent : {std::wstring(L"Tovi"), std::wstring(L"Tovi\\History")})
    if (!before.count(parent)) expected.insert(parent);
  EXPECT_EQ(added, expected);
  EXPECT_EQ(Whole(own, 12345).size(), std::size(hostile));
}

}  // namespace
