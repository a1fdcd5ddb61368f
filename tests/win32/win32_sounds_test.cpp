// Tovi's sounds under Wine: which sound each call plays (through the seam a test replaces),
// the WAV images in the program's memory, and playing them with no sound device at all.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "ui/sounds.h"

namespace {

std::vector<int> g_played;
void Record(int resourceId) { g_played.push_back(resourceId); }

TEST(Sounds, EachSoundPlaysItsOwnResource) {
  SetDefaultPreferences(g_settings);
  g_played.clear();
  SetSoundOutput(Record);
  PlayToviSound(Sound::kMessage);
  PlayToviSound(Sound::kOnline);
  PlayToviSound(Sound::kMessage);
  SetSoundOutput(nullptr);
  PlayToviSound(Sound::kOnline);  // to the speaker again, not to the recorder
  PlaySoundW(nullptr, nullptr, 0);
  EXPECT_EQ(g_played, (std::vector<int>{IDR_SOUND_MESSAGE, IDR_SOUND_ONLINE, IDR_SOUND_MESSAGE}));
}

TEST(Sounds, PlaySoundsOffSilencesEveryOne) {
  g_played.clear();
  SetSoundOutput(Record);
  g_settings.PlaySounds = false;
  PlayToviSound(Sound::kMessage);
  PlayToviSound(Sound::kOnline);
  g_settings.PlaySounds = true;
  PlayToviSound(Sound::kOnline);
  SetSoundOutput(nullptr);
  EXPECT_EQ(g_played, (std::vector<int>{IDR_SOUND_ONLINE}));
}

TEST(Sounds, TheResourcesAreWholeWaveImages) {
  for (int id : {IDR_SOUND_MESSAGE, IDR_SOUND_ONLINE}) {
    unsigned long size = 0;
    const auto* wave = static_cast<const uint8_t*>(SoundResource(id, &size));
    ASSERT_NE(wave, nullptr) << id;
    ASSERT_GE(size, 44u) << id;
    EXPECT_EQ(std::memcmp(wave, "RIFF", 4), 0) << id;
    EXPECT_EQ(std::memcmp(wave + 8, "WAVE", 4), 0) << id;
    uint32_t riff;
    std::memcpy(&riff, wave + 4, 4);
    EXPECT_EQ(riff + 8, size) << id;
  }
  unsigned long size = 7;
  EXPECT_EQ(SoundResource(IDI_TOVI_ONLINE, &size), nullptr);  // an icon, no sound
  EXPECT_EQ(size, 0u);
}

TEST(Sounds, WithNoSoundDeviceTheySoundNothingAndTheProgramGoesOn) {
  // The suite's Wine has no audio driver: each call starts, is cut off by the next, and
  // returns; the thread goes on to handle its own window's messages.
  for (int i = 0; i < 20; ++i) PlayToviSound(i % 2 ? Sound::kOnline : Sound::kMessage);
  HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_USER, 0, 0);
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, window, WM_USER, WM_USER, PM_REMOVE));
  DestroyWindow(window);
  PlaySoundW(nullptr, nullptr, 0);
}

}  // namespace
