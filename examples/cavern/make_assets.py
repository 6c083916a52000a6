#!/usr/bin/python3
"""Writes the example's assets under assets/ (or the folder given as the one argument):

  miner.png   the player's sheet, eight 16 x 16 frames: idle 0-1, run 2-5, jump 6, fall 7
  tiles.png   the tile sheet, three 16 x 16 frames: 0 unused, 1 rock, 2 rock with moss on top
  gem.png     a 12 x 12 gem
  gem.wav     the pick-up chime, jump.wav the jump's chirp (16-bit mono, 22050 Hz)
  music.ogg   an 8 s loop of bass, arpeggio and hi-hat (Ogg Vorbis through oggenc, mono, 22050 Hz)

Every file comes out the same on each run (fixed seeds, oggenc's serial number fixed).
Needs Debian's python3-pil and python3-numpy, and oggenc (vorbis-tools).
"""
import os
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np
from PIL import Image

RATE = 22050
PALETTE = {
    "Y": (240, 192, 32), "L": (255, 250, 200), "S": (240, 176, 128), "E": (40, 24, 24),
    "R": (208, 56, 56), "B": (48, 80, 160), "K": (72, 48, 32),
}
# The miner, facing right; the legs' rows follow per frame.
BODY = [
    "................",
    "......YYYY......",
    ".....YYYYYYL....",
    ".....YYYYYYY....",
    "......SSSES.....",
    "......SSSSS.....",
    ".......SSS......",
    ".....RRRRRR.....",
    "....SRRRRRRS....",
    "....SRRRRRRS....",
    ".....RRRRRR.....",
    ".....BBBBBB.....",
]
LEGS = {
    "stand": [".....BB..BB.....", ".....BB..BB.....", ".....BB..BB.....", "....KKK..KKK...."],
    "stride": ["....BB....BB....", "...BB......BB...", "...BB......BB...", "..KKK......KKK.."],
    "pass": [".....BB.BB......", "......BBB.......", "......BB.B......", ".....KKK.KKK...."],
    "tuck": ["....BBB..BBB....", "....KKK..KKK....", "................", "................"],
    "spread": ["...BB......BB...", "..BB........BB..", ".KKK........KKK.", "................"],
}
FRAMES = [("stand", 0), ("stand", 1), ("stride", 0), ("pass", 0), ("stride", 0), ("pass", 1),
          ("tuck", 0), ("spread", 0)]


def frame_rows(legs, bob):
    rows = BODY + LEGS[legs]
    # A bob moves the body down a pixel (breathing, the run's bounce) over the same legs.
    return ["." * 16] * bob + rows[:12 - bob] + rows[12:] if bob else rows


def miner():
    sheet = Image.new("RGBA", (16 * len(FRAMES), 16))
    for i, (legs, bob) in enumerate(FRAMES):
        for y, row in enumerate(frame_rows(legs, bob)):
            for x, ch in enumerate(row):
                if ch in PALETTE:
                    sheet.putpixel((16 * i + x, y), PALETTE[ch] + (255,))
    return sheet


def tiles():
    rng = np.random.RandomState(7)
    rock = np.zeros((16, 16, 4), np.uint8)
    shade = rng.randint(0, 3, (16, 16))
    rock[..., :3] = np.array([(78, 66, 60), (92, 78, 70), (108, 92, 82)], np.uint8)[shade]
    rock[..., 3] = 255
    rock[15, :, :3] = (56, 46, 42)
    mossy = rock.copy()
    depth = 3 + rng.randint(0, 3, 16)
    for x in range(16):
        mossy[:depth[x], x, :3] = (78, 154, 58) if x % 3 else (100, 180, 70)
    sheet = np.zeros((16, 48, 4), np.uint8)
    sheet[:, 16:32] = rock
    sheet[:, 32:48] = mossy
    return Image.fromarray(sheet, "RGBA")


def gem():
    image = Image.new("RGBA", (12, 12))
    for y, half in enumerate((2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 1)):
        for x in range(6 - half, 6 + half):
            light = x < 6 and y < 5
            image.putpixel((x, y), (180, 250, 255, 255) if light else (64, 208, 232, 255))
    return image


def tone(freq, seconds, volume, shape="square", start_freq=None):
    n = int(RATE * seconds)
    f = np.linspace(start_freq or freq, freq, n)
    phase = np.cumsum(2 * np.pi * f / RATE)
    if shape == "square":
        wave_ = np.sign(np.sin(phase))
    else:
        wave_ = 2 / np.pi * np.arcsin(np.sin(phase))
    envelope = np.minimum(1, np.arange(n) / 60) * np.linspace(1, 0, n) ** 1.5
    return volume * wave_ * envelope


def write_wav(path, samples):
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def music():
    beat = RATE // 2  # 120 beats a minute
    out = np.zeros(beat * 16)
    bass = [110.0, 110.0, 87.31, 98.0]  # A2 A2 F2 G2, one bar each
    chords = [(440.0, 523.25, 659.26), (440.0, 523.25, 659.26), (349.23, 440.0, 523.25),
              (392.0, 493.88, 587.33)]
    rng = np.random.RandomState(11)
    for bar in range(4):
        for b in range(4):
            at = (bar * 4 + b) * beat
            out[at:at + beat] += tone(bass[bar], beat / RATE, 0.35, "triangle")
            for k in range(4):  # sixteenth-note arpeggio
                note = chords[bar][(b * 4 + k) % 3] * (2 if k == 3 else 1)
                s = at + k * beat // 4
                out[s:s + beat // 4] += tone(note, beat / 4 / RATE, 0.08)
            hat = rng.uniform(-1, 1, beat // 8) * np.linspace(1, 0, beat // 8) ** 4
            s = at + beat // 2
            out[s:s + beat // 8] += 0.12 * hat
    return out


def write_ogg(path, samples):
    with tempfile.TemporaryDirectory() as scratch:
        raw = os.path.join(scratch, "music.wav")
        write_wav(raw, samples)
        subprocess.run(["oggenc", "--quiet", "-q", "1", "-s", "20261215", "-o", path, raw], check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "assets")
    os.makedirs(out, exist_ok=True)
    for name, image in (("miner.png", miner()), ("tiles.png", tiles()), ("gem.png", gem())):
        image.save(os.path.join(out, name), optimize=True)
    chime = np.concatenate([tone(1318.5, 0.06, 0.3), tone(1975.5, 0.12, 0.3)])
    write_wav(os.path.join(out, "gem.wav"), chime)
    write_wav(os.path.join(out, "jump.wav"), tone(660, 0.14, 0.25, "square", start_freq=330))
    write_ogg(os.path.join(out, "music.ogg"), music())


if __name__ == "__main__":
    main()
