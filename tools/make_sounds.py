#!/usr/bin/env python3
"""Makes Tovi's two sounds from nothing but arithmetic: the message sound, a quick two-note
"uh-oh" of a voice-like tone (a short higher note, a longer lower one that falls away), and the
online sound, a light two-note chime rising a fifth. Both are 8-bit mono PCM at 8000 Hz (every
partial lies below 4 kHz), kept short so the program stays small.

    make_sounds.py [OUTPUT_FOLDER]      writes message.wav and online.wav (default resources/sounds)
"""
import math
import os
import struct
import sys

RATE = 8000


def envelope(t, length, attack, release):
    """Rises over `attack` seconds, holds, and falls away over the last `release` seconds."""
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release) ** 2
    return 1.0


def voiced(start_hz, end_hz, length, partials):
    """A gliding note whose partials (harmonic number, strength) give it a rounded, vocal colour."""
    samples, phase = [], 0.0
    for n in range(int(length * RATE)):
        t = n / RATE
        hz = start_hz + (end_hz - start_hz) * (t / length)
        phase += 2 * math.pi * hz / RATE
        tone = sum(strength * math.sin(k * phase) for k, strength in partials)
        samples.append(tone * envelope(t, length, 0.012, length * 0.45))
    return samples


def bell(hz, length):
    """A struck note: the fundamental and a bright overtone, dying away."""
    samples = []
    for n in range(int(length * RATE)):
        t = n / RATE
        decay = math.exp(-t * 14)
        tone = math.sin(2 * math.pi * hz * t) + 0.35 * math.sin(2 * math.pi * hz * 2.76 * t) * math.exp(-t * 30)
        samples.append(tone * decay * min(1.0, t / 0.003))
    return samples


def silence(length):
    return [0.0] * int(length * RATE)


def message_sound():
    partials = [(1, 1.0), (2, 0.55), (3, 0.3), (4, 0.12)]
    return voiced(620, 700, 0.11, partials) + silence(0.035) + voiced(500, 400, 0.21, partials)


def online_sound():
    """The second note struck while the first still rings, both ended by a short fade."""
    offset = int(0.07 * RATE)
    first, second = bell(880, 0.23), bell(1320, 0.16)
    mixed = [a + (second[n - offset] if n >= offset else 0.0) for n, a in enumerate(first)]
    fade = int(0.02 * RATE)
    return [s * min(1.0, (len(mixed) - n) / fade) for n, s in enumerate(mixed)]


def wav(samples, peak=0.8):
    """RIFF WAVE, PCM, mono, 8 bits unsigned: the loudest sample at `peak` of full scale."""
    loudest = max(abs(s) for s in samples) or 1.0
    data = bytes(max(0, min(255, round(128 + 127 * peak * s / loudest))) for s in samples)
    if len(data) % 2:
        data += b"\x80"  # chunks are padded to whole words; the pad is silence
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "resources", "sounds"))
    os.makedirs(folder, exist_ok=True)
    for name, samples in (("message.wav", message_sound()), ("online.wav", online_sound())):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(wav(samples))
        print(f"{path}: {len(samples) / RATE:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
