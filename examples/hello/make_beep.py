#!/usr/bin/python3
"""Writes assets/beep.wav, the example's sound: a 0.15 s blip falling from 880 to 660 Hz, 16-bit mono."""
import math
import os
import struct
import wave

RATE, SECONDS = 22050, 0.15


def samples():
    n = int(RATE * SECONDS)
    phase = 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (880 - 220 * t) / RATE
        envelope = min(1.0, i / 200) * (1 - t) ** 2
        yield int(round(12000 * envelope * math.sin(phase)))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "assets", "beep.wav")
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
