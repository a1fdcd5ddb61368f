// Tovi's own sounds, played from the program's resources without waiting for them. With no
// sound device there is silence, never an error.
#pragma once

enum class Sound { kMessage, kOnline };

// Starts the sound and returns at once; a sound still playing is cut off by it. Nothing when
// the user turned sounds off ("Play sounds"). Called on the user-interface thread, as
// SetSoundOutput is.
void PlayToviSound(Sound sound);

// What PlayToviSound hands the sound's resource id to. Tests put a recorder here; null
// brings back the one that plays it.
using SoundOutput = void (*)(int resourceId);
void SetSoundOutput(SoundOutput output);

// The WAV image of a sound resource in the program's memory, and its size in bytes (null when
// the program holds no such resource).
const void* SoundResource(int resourceId, unsigned long* size);
