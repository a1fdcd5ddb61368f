// For test programs that touch the settings: sends all of HKEY_CURRENT_USER to a key of the
// program's own for the whole run (Software\ToviTests\<name>), so tests running side by side
// in one Wine prefix never see each other's or the program's settings. Register it with
//   testing::AddGlobalTestEnvironment(new RedirectedRegistry("name"));
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

class RedirectedRegistry : public testing::Environment {
 public:
  explicit RedirectedRegistry(const char* name) : path_(std::string("Software\\ToviTests\\") + name) {}

  void SetUp() override {
    RegDeleteKeyA(HKEY_CURRENT_USER, (path_ + "\\Software\\Tovi").c_str());  // left by a run that crashed
    RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                    nullptr);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, root_), ERROR_SUCCESS);
  }
  void TearDown() override {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(root_);
    for (const char* sub : {"\\Software\\Tovi", "\\Software", ""})
      RegDeleteKeyA(HKEY_CURRENT_USER, (path_ + sub).c_str());
  }

 private:
  std::string path_;
  HKEY root_ = nullptr;
};
