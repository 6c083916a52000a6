#!/bin/sh
# Regenerates the small Ogg Vorbis fixtures of the sound tests (tests/data/sounds/) from synthesized tones.
# Needs python3 and oggenc (vorbis-tools). The outputs are committed; run this only to change them.
set -eu

out="$(cd "$(dirname "$0")/.." && pwd)/tests/data/sounds"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# tone RATE CHANNELS SECONDS FREQ_LEFT FREQ_RIGHT FILE: 16-bit little-endian raw PCM at amplitude 0.5.
tone() {
    python3 - "$@" <<'PY'
import math, struct, sys
rate, channels, seconds, fl, fr, path = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), sys.argv[6]
frames = int(rate * seconds)
with open(path, "wb") as f:
    for i in range(frames):
        for c in range(channels):
            freq = fl if c == 0 else fr
            f.write(struct.pack("<h", int(round(16383 * math.sin(2 * math.pi * freq * i / rate)))))
PY
}

tone 22050 1 0.5 440 440 "$tmp/mono.raw"
oggenc -Q -r -B 16 -C 1 -R 22050 -q 0 -o "$out/tone440_mono_22050.ogg" "$tmp/mono.raw"
tone 44100 2 0.25 440 880 "$tmp/stereo.raw"
oggenc -Q -r -B 16 -C 2 -R 44100 -q 0 -o "$out/tone440_880_stereo_44100.ogg" "$tmp/stereo.raw"
# Long enough to stream (over 4 MiB of PCM).
tone 44100 2 26 440 660 "$tmp/long.raw"
oggenc -Q -r -B 16 -C 2 -R 44100 -q 0 -o "$out/tone440_660_stereo_44100_26s.ogg" "$tmp/long.raw"
