#!/usr/bin/python3
"""Breaks copies of the committed audio assets in ways that matter to the game and checks that the
validator names the file and the broken fact each time."""

import os
import shutil
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import validate_audio as va  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def edit_text(path, change):
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    with open(path, "wb") as f:
        f.write(change(text).encode("ascii"))


def edit_bytes(path, change):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    with open(path, "wb") as f:
        f.write(bytes(change(data)))


def insert_line(t):
    def change(text):
        lines = text.split("\r\n")[:-1]
        lines.append("%.6f\t%.6f\tB" % (t, t))
        lines.sort(key=lambda line: float(line.split("\t")[0]))
        return "".join(line + "\r\n" for line in lines)
    return change


def shift_all(seconds):
    def change(text):
        return "".join("%.6f\t%.6f\tB\r\n" % ((float(l.split("\t")[0]) + seconds,) * 2)
                       for l in text.split("\r\n")[:-1])
    return change


def strip_extra(data):
    dlen = struct.unpack_from("<I", data, 40)[0]
    out = data[:44 + dlen]
    struct.pack_into("<I", out, 4, len(out) - 8)
    return out


def mono_header(data):
    struct.pack_into("<H", data, 22, 1)
    return data


def full_scale(data):
    """The PCM brought up to full scale, as a sound mastered without headroom."""
    import numpy as np

    dlen = struct.unpack_from("<I", data, 40)[0]
    pcm = np.frombuffer(bytes(data[44:44 + dlen]), dtype="<i2").astype(np.float64)
    loud = np.round(pcm * (32767.0 / np.max(np.abs(pcm)))).astype("<i2")
    data[44:44 + dlen] = loud.tobytes()
    return data


def last_granule_off(data):
    pos = data.rfind(b"OggS")
    g = struct.unpack_from("<q", data, pos + 6)[0]
    struct.pack_into("<q", data, pos + 6, g + 1)
    return data


L, R = va.LEFT, va.RIGHT
# Facts about several files are reported under a joint name.
REPORTED_AS = {"assets/sounds/shortmeow2.wav": "assets/sounds/shortmeow1-3.wav"}
CASES = [
    # (name, file, how, expected fact in the failure, run the onset check)
    ("a beat in a two-bar gap is kept too", L,
     lambda p: edit_text(p, insert_line(61.4)), "the game keeps 66 beats", False),
    ("a beat just before a kept one takes its place", L,
     lambda p: edit_text(p, insert_line(7.9)), "first kept beats", False),
    ("a line exactly 1 s after a kept beat makes the rule depend on rounding", L,
     lambda p: edit_text(p, insert_line(6.057)), "no line within 0.0005 s", False),
    ("LF line ends", R, lambda p: edit_text(p, lambda t: t.replace("\r\n", "\n")), "ends with CR LF", False),
    ("a dropped line changes counts and sizes", R,
     lambda p: edit_text(p, lambda t: "\r\n".join(t.split("\r\n")[:5] + t.split("\r\n")[6:])),
     "lines per ten seconds", False),
    ("a WAV without its extra chunk", "assets/sounds/GREAT_edit.wav", lambda p: edit_bytes(p, strip_extra),
     "102 bytes of chunks after the data chunk", False),
    ("a WAV that claims one channel", "assets/sounds/shortmeow4.wav", lambda p: edit_bytes(p, mono_header),
     "stereo", False),
    ("a meow mastered to full scale", "assets/sounds/shortmeow3.wav", lambda p: edit_bytes(p, full_scale),
     "peaks at least 3 dB below full scale", False),
    ("an OGG whose end position is off by one", "quadrillo/sounds/beep.ogg",
     lambda p: edit_bytes(p, last_granule_off), "end position is 3456 frames", False),
    ("two meows the same recording", "assets/sounds/shortmeow2.wav",
     lambda p: shutil.copyfile(os.path.join(os.path.dirname(p), "shortmeow1.wav"), p),
     "three different recordings", False),
    ("beats moved off the music's onsets", L, lambda p: edit_text(p, shift_all(0.13)),
     "within 20 ms of an onset", True),
]


def main():
    problems = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, rel, how, fact, onsets in CASES:
            work = os.path.join(tmp, "root")
            shutil.rmtree(work, ignore_errors=True)
            for sub in ("assets", os.path.join("quadrillo", "sounds")):
                shutil.copytree(os.path.join(ROOT, sub), os.path.join(work, sub))
            how(os.path.join(work, rel))
            failures = va.validate(work, onsets)
            named = REPORTED_AS.get(rel, rel)
            ok = any(f.startswith(named + ":") and fact in f for f in failures)
            print("%s: %s" % ("ok" if ok else "MISSED", name))
            if not ok:
                problems += 1
                print("  wanted '%s' for %s; got %s" % (fact, rel, failures[:4]))
    print("%d passed, %d failed" % (len(CASES) - problems, problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
