// Playing a sound resource: the WAV image stays in the program's memory for as long as the
// program runs, so the system can play it from there after the call has returned.
#include "ui/sounds.h"

#include <windows.h>
#include <mmsystem.h>

#include "protocol/settings.h"
#include "resources/resource_ids.h"

namespace {

constexpr wchar_t kWaveType[] = L"WAVE";

void PlayResource(int resourceId) {
  unsigned long size;
  if (const void* wave = SoundResource(resourceId, &size))
    PlaySoundW(static_cast<const wchar_t*>(wave), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

SoundOutput g_output = PlayResource;

}  // namespace

const void* SoundResource(int resourceId, unsigned long* size) {
  *size = 0;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), kWaveType);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* wave = loaded ? LockResource(loaded) : nullptr;
  if (wave) *size = SizeofResource(module, found);
  return wave;
}

void PlayToviSound(Sound sound) {
  if (!g_settings.PlaySounds) return;
  g_output(sound == Sound::kMessage ? IDR_SOUND_MESSAGE : IDR_SOUND_ONLINE);
}

void SetSoundOutput(SoundOutput output) { g_output = output ? output : PlayResource; }
