#!/usr/bin/env python3
"""Known-answer vectors for the stored-login cipher, computed straight from its definition.

Written from the algorithm's description, independently of the C++ code, so the test that
embeds these figures catches a wrong shift, a wrong key-word choice or a wrong cycle count.
The same rounds in their published XTEA form (key xored in together with the sum, 32 cycles)
are first checked against XTEA's published test vector, which shows the round structure here
(shifts, key-word choice, order of updates) is right.
Run: python3 tools/cipher_reference.py
"""

MASK = 0xFFFFFFFF
DELTA = 0x9E3779B9


def mix_stored(x, s, k):
    # Ours: the key word is added after the xor with the running sum.
    return (((((x << 4) & MASK) ^ (x >> 5)) + x & MASK) ^ s) + k & MASK


def mix_xtea(x, s, k):
    # Published XTEA: xor with the sum of the running sum and the key word.
    return ((((x << 4) & MASK) ^ (x >> 5)) + x & MASK) ^ (s + k & MASK)


def rounds(left, right, key, cycles, mix):
    s = 0
    for _ in range(cycles):
        left = (left + mix(right, s, key[s & 3])) & MASK
        s = (s + DELTA) & MASK
        right = (right + mix(left, s, key[(s >> 11) & 3])) & MASK
    return left, right, s


def encipher(block, key):
    left, right, s = rounds(int.from_bytes(block[0:4], "little"),
                            int.from_bytes(block[4:8], "little"), key, 50, mix_stored)
    assert s == 0xE6D5C622
    return left.to_bytes(4, "little") + right.to_bytes(4, "little")


def key_words(hex32):
    return [int(hex32[i:i + 8], 16) for i in range(0, 32, 8)]


def c_bytes(data):
    return "{" + ", ".join("0x%02X" % b for b in data) + "}"


KEYS = {
    "default": "5A3C96E1D04B7F28C1E9A6340B5D72F8",
    "other": "0123456789ABCDEFFEDCBA9876543210",
}
BLOCKS = [
    bytes(8),
    b"12345678",
    bytes([0xFF] * 8),
    bytes([0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80]),
]

if __name__ == "__main__":
    xtea = rounds(0x41424344, 0x45464748, key_words("000102030405060708090A0B0C0D0E0F"), 32,
                  mix_xtea)
    assert xtea[:2] == (0x497DF3D0, 0x72612CB5), "round structure does not match XTEA"
    for name, hexkey in KEYS.items():
        key = key_words(hexkey)
        print("key %s: %s" % (name, ", ".join("0x%08X" % w for w in key)))
        for plain in BLOCKS:
            print("  %s -> %s" % (c_bytes(plain), c_bytes(encipher(plain, key))))
