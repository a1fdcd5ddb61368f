// A watcher that finds the program's message boxes and dialogs by caption, records them and
// closes them, from a thread of its own (the boxes are modal on the thread under test).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Finds this process's message boxes (or dialogs) with the caption, records their text and
// owner, and presses OK (or the button `closeId`).
class BoxWatcher {
 public:
  explicit BoxWatcher(const char* caption, WPARAM closeId = IDOK)
      : caption_(caption), closeId_(closeId), thread_([this] { Watch(); }) {}
  ~BoxWatcher() {
    stop_ = true;
    thread_.join();
  }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> l(mutex_);
    return texts_;
  }
  std::vector<HWND> Owners() {
    std::lock_guard<std::mutex> l(mutex_);
    return owners_;
  }

 private:
  void Watch() {
    while (!stop_) {
      HWND box = FindOwnBox();
      if (box) {
        char text[256] = {};
        // A box found while it is still being made may not have its text yet.
        for (int i = 0; i < 50 && !text[0] && IsWindow(box); ++i) {
          TextOf(GetDlgItem(box, 0xFFFF), text, sizeof text);
          if (!text[0]) Sleep(20);
        }
        {
          std::lock_guard<std::mutex> l(mutex_);
          texts_.push_back(text);
          owners_.push_back(GetWindow(box, GW_OWNER));
        }
        PostMessageA(box, WM_COMMAND, closeId_, 0);
        for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(10);
      }
      Sleep(10);
    }
  }
  // A window's text, asked with a time limit: the window may belong to the test's thread
  // while that thread waits for this one.
  static void TextOf(HWND w, char* text, int size) {
    DWORD_PTR ignored;
    SendMessageTimeoutA(w, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 200,
                        &ignored);
    text[size - 1] = 0;
  }
  // Only this process's boxes: test programs run side by side on one display.
  struct Search {
    const char* caption;
    HWND found;
  };
  static BOOL CALLBACK Visit(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (process != GetCurrentProcessId() || !IsWindowVisible(w) || strcmp(cls, "#32770")) return TRUE;
    char caption[64] = {};
    TextOf(w, caption, sizeof caption);
    if (strcmp(caption, s->caption)) return TRUE;
    s->found = w;
    return FALSE;
  }
  HWND FindOwnBox() {
    Search search = {caption_, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  const char* caption_;
  WPARAM closeId_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::vector<HWND> owners_;
  std::thread thread_;
};
