#!/usr/bin/python3
"""Checks every committed sound, the music and the two beat lists against what the game relies on.

Each failure names the file and the fact. Exit status 0 when all hold, 1 otherwise. Uses oggdec
(vorbis-tools) to decode the OGG files and numpy for the onset check of the music.

  validate_audio.py [--root DIR] [--skip-onsets]
"""

import argparse
import io
import os
import re
import struct
import subprocess
import sys
import wave

RATE = 44100

# id: (kind, frames, extra chunk bytes for WAV / nominal kbit/s for OGG, WAV byte size)
SOUNDS = {
    "assets/music/sonivark-dubstep.ogg": ("ogg", 5_510_016, 160, None),
    "assets/sounds/madeinzrb.wav": ("wav", 144_000, 138, 576_182),
    "assets/sounds/GREAT_edit.wav": ("wav", 40_330, 102, 161_466),
    "assets/sounds/EXCELLENT_edit.wav": ("wav", 46_651, 102, 186_750),
    "assets/sounds/PERFECT_edit.wav": ("wav", 56_086, 102, 224_490),
    "assets/sounds/vroomcade-15-game-over-yeah1.wav": ("wav", 401_663, 0, 1_606_696),
    "assets/sounds/shortmeow1.wav": ("wav", 62_900, 0, 251_644),
    "assets/sounds/shortmeow2.wav": ("wav", 62_900, 0, 251_644),
    "assets/sounds/shortmeow3.wav": ("wav", 62_900, 0, 251_644),
    "assets/sounds/shortmeow4.wav": ("wav", 36_691, 0, 146_808),
    "quadrillo/sounds/beep.ogg": ("ogg", 3_456, 128, None),
    "quadrillo/sounds/quadrillo.ogg": ("ogg", 109_440, 128, None),
}
LENGTHS = {  # seconds as the game's tables give them
    "assets/music/sonivark-dubstep.ogg": 124.944, "assets/sounds/madeinzrb.wav": 3.265,
    "assets/sounds/GREAT_edit.wav": 0.915, "assets/sounds/EXCELLENT_edit.wav": 1.058,
    "assets/sounds/PERFECT_edit.wav": 1.272, "assets/sounds/vroomcade-15-game-over-yeah1.wav": 9.108,
    "assets/sounds/shortmeow1.wav": 1.426, "assets/sounds/shortmeow2.wav": 1.426,
    "assets/sounds/shortmeow3.wav": 1.426, "assets/sounds/shortmeow4.wav": 0.832,
    "quadrillo/sounds/beep.ogg": 0.078, "quadrillo/sounds/quadrillo.ogg": 2.482,
}
MUSIC = "assets/music/sonivark-dubstep.ogg"
# The game's sounds overlap in the mix (music, meows, voices), so none is mastered near full scale.
HEADROOM_PEAK = 23197  # -3 dBFS of 32,768
LEFT, RIGHT = "assets/data/LEFT_CHANNEL.txt", "assets/data/RIGHT_CHANNEL.txt"
LISTS = {
    LEFT: dict(bytes=8720, lines=374, first=["5.057000", "5.757000", "5.882000"], last="122.579000",
               min_gap=4, max_gap=2601,
               counts=[8, 27, 28, 48, 43, 33, 21, 36, 36, 27, 31, 34, 2],
               kept_first=["5.057000", "6.712000", "8.371000", "10.084000", "11.678000"],
               kept_min=1246, kept_max=3314),
    RIGHT: dict(bytes=10385, lines=447, first=["5.057000", "5.282000", "5.711000"], last="122.589000",
                min_gap=7, max_gap=2563,
                counts=[8, 44, 37, 35, 52, 52, 32, 52, 38, 37, 23, 35, 2],
                kept_first=["5.057000", "6.711000", "8.380000", "10.048000", "11.675000"],
                kept_min=1247, kept_max=3319),
}
# Files the path constants name but the catalogue must not hold (every file under assets/ is embedded).
ABSENT = ["assets/music/music-goes-here.txt", "assets/sounds/sounds-go-here.txt",
          "assets/music/sonivark-dubstep.mp3"]


class Report:
    def __init__(self):
        self.failures = []

    def check(self, ok, path, fact, detail=""):
        if not ok:
            self.failures.append("%s: %s%s" % (path, fact, (" (" + detail + ")") if detail else ""))
        return ok


# ------------------------------------------------------------------------------------------------ WAV


def check_wav(rep, path, data, frames, extra, size):
    rep.check(len(data) == size, path, "file is %d bytes" % size, "is %d" % len(data))
    if not rep.check(len(data) >= 44 and data[:4] == b"RIFF" and data[8:12] == b"WAVE", path, "is a RIFF WAVE"):
        return None
    riff_size = struct.unpack_from("<I", data, 4)[0]
    rep.check(riff_size == len(data) - 8, path, "RIFF size is the file size less 8", str(riff_size))
    cid, clen = data[12:16], struct.unpack_from("<I", data, 16)[0]
    if not rep.check(cid == b"fmt " and clen == 16, path, "a 16-byte fmt chunk comes first"):
        return None
    fmt, ch, rate, brate, align, bits = struct.unpack_from("<HHIIHH", data, 20)
    rep.check(fmt == 1, path, "PCM format", str(fmt))
    rep.check(ch == 2, path, "stereo", "%d channels" % ch)
    rep.check(rate == RATE, path, "44,100 Hz", str(rate))
    rep.check(bits == 16, path, "16 bits per sample", str(bits))
    rep.check(align == 4 and brate == RATE * 4, path, "block align 4, byte rate 176,400")
    if not rep.check(data[36:40] == b"data", path, "data chunk follows the fmt chunk (44-byte header)"):
        return None
    dlen = struct.unpack_from("<I", data, 40)[0]
    rep.check(dlen == frames * 4, path, "%d sample frames" % frames, "%d" % (dlen // 4))
    if not rep.check(44 + dlen <= len(data), path, "the data chunk lies within the file"):
        return None
    pos = 44 + dlen + (dlen & 1)
    tail = len(data) - pos
    rep.check(tail == extra, path, "%d bytes of chunks after the data chunk" % extra, "%d" % tail)
    while pos < len(data):
        if not rep.check(pos + 8 <= len(data), path, "extra chunks are well formed", "truncated header"):
            break
        tid, tlen = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        end = pos + 8 + tlen + (tlen & 1)
        if not rep.check(end <= len(data) and re.fullmatch(rb"[ -~]{4}", tid), path,
                         "extra chunks are well formed", repr(tid)):
            break
        pos = end
    return data[44:44 + dlen]


# ------------------------------------------------------------------------------------------------ OGG


def _crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


CRC = _crc_table()


def ogg_crc(page):
    c = 0
    for b in page:
        c = ((c << 8) ^ CRC[((c >> 24) & 0xFF) ^ b]) & 0xFFFFFFFF
    return c


def ogg_pages(data):
    pos = 0
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS" or pos + 27 > len(data):
            raise ValueError("no page at byte %d" % pos)
        flags, granule, serial, _seq, crc, nseg = struct.unpack_from("<BqIIIB", data, pos + 5)
        lacing = data[pos + 27:pos + 27 + nseg]
        body_len = sum(lacing)
        end = pos + 27 + nseg + body_len
        if end > len(data):
            raise ValueError("page at byte %d is truncated" % pos)
        page = bytearray(data[pos:end])
        page[22:26] = b"\0\0\0\0"
        yield dict(flags=flags, granule=granule, serial=serial, crc_ok=ogg_crc(page) == crc,
                   body=data[pos + 27 + nseg:end])
        pos = end


def check_ogg(rep, path, data, frames, kbps):
    try:
        pages = list(ogg_pages(data))
    except ValueError as e:
        rep.check(False, path, "is a sequence of Ogg pages", str(e))
        return
    if not rep.check(pages, path, "holds Ogg pages"):
        return
    rep.check(all(p["crc_ok"] for p in pages), path, "every page checksum is right")
    rep.check(len({p["serial"] for p in pages}) == 1, path, "one logical stream")
    rep.check(pages[0]["flags"] & 2 and pages[-1]["flags"] & 4, path, "stream begins and ends (BOS/EOS)")
    head = pages[0]["body"]
    if rep.check(len(head) >= 30 and head[:7] == b"\x01vorbis", path, "Vorbis stream"):
        _ver, ch, rate, _bmax, bnom, _bmin = struct.unpack_from("<IBIiii", head, 7)
        rep.check(ch == 2, path, "stereo", "%d channels" % ch)
        rep.check(rate == RATE, path, "44,100 Hz", str(rate))
        rep.check(bnom == kbps * 1000, path, "nominal %d kbit/s" % kbps, str(bnom))
    rep.check(pages[-1]["granule"] == frames, path, "end position is %d frames" % frames,
              str(pages[-1]["granule"]))


def decode_ogg(path):
    """oggdec's 16-bit WAV of the file, as (frames, channels, rate, pcm bytes)."""
    out = subprocess.run(["oggdec", "-Q", "-o", "-", path], check=True, stdout=subprocess.PIPE).stdout
    with wave.open(io.BytesIO(out)) as w:
        return w.getnframes(), w.getnchannels(), w.getframerate(), w.readframes(w.getnframes())


# ----------------------------------------------------------------------------------------- beat lists

LINE = re.compile(r"(\d+\.\d{6})\t(\d+\.\d{6})\tB")


def ms_of(text):
    whole, frac = text.split(".")
    assert frac.endswith("000")
    return int(whole) * 1000 + int(frac[:3])


def game_kept(fields):
    """The game's rule: a beat is taken when it starts more than 1 s after the last taken one."""
    last, kept, near = 0.0, [], []
    for f in fields:
        v = float(f)
        if abs(v - (last + 1.0)) < 0.0005:
            near.append(f)
        if v > last + 1.0:
            last = v
            kept.append(f)
    return kept, near


def check_list(rep, path, data, spec):
    rep.check(len(data) == spec["bytes"], path, "file is %d bytes" % spec["bytes"], "is %d" % len(data))
    rep.check(not data.startswith(b"\xef\xbb\xbf"), path, "no byte-order mark")
    rep.check(all(b < 128 for b in data), path, "plain ASCII")
    text = data.decode("ascii", "replace")
    rep.check(text.endswith("\r\n"), path, "the last line ends with CR LF")
    lines = text.split("\r\n")[:-1] if text.endswith("\r\n") else text.split("\r\n")
    rep.check(len(lines) == spec["lines"], path, "%d lines" % spec["lines"], "has %d" % len(lines))
    starts = []
    for n, line in enumerate(lines, 1):
        m = LINE.fullmatch(line)
        if not rep.check(m is not None, path, "every line is start TAB end TAB B, six decimals, CR LF",
                         "line %d: %r" % (n, line)):
            return None
        rep.check(m.group(1) == m.group(2), path, "end time equals start time", "line %d" % n)
        rep.check(m.group(1).endswith("000"), path, "times are whole milliseconds", "line %d" % n)
        starts.append(m.group(1))
    if len(starts) < 3:
        return None
    rep.check(starts[:3] == spec["first"], path, "first lines " + ", ".join(spec["first"]), str(starts[:3]))
    rep.check(starts[-1] == spec["last"], path, "last line " + spec["last"], starts[-1])
    ms = [ms_of(s) for s in starts]
    gaps = [b - a for a, b in zip(ms, ms[1:])]
    rep.check(all(g > 0 for g in gaps), path, "start times rise strictly")
    rep.check(min(gaps) == spec["min_gap"], path, "smallest gap %d ms" % spec["min_gap"], str(min(gaps)))
    rep.check(max(gaps) == spec["max_gap"], path, "largest gap %d ms" % spec["max_gap"], str(max(gaps)))
    counts = [0] * 13
    for t in ms:
        counts[min(t // 10000, 12)] += 1
    rep.check(counts == spec["counts"], path, "lines per ten seconds " + " ".join(map(str, spec["counts"])),
              " ".join(map(str, counts)))
    kept, near = game_kept(starts)
    rep.check(len(kept) == 66, path, "the game keeps 66 beats", str(len(kept)))
    rep.check(kept[:5] == spec["kept_first"], path, "first kept beats " + ", ".join(spec["kept_first"]),
              str(kept[:5]))
    rep.check(kept and kept[-1] == spec["last"], path, "last kept beat " + spec["last"])
    kgaps = [ms_of(b) - ms_of(a) for a, b in zip(kept, kept[1:])]
    if kgaps:
        rep.check(min(kgaps) == spec["kept_min"], path, "smallest kept gap %d ms" % spec["kept_min"],
                  str(min(kgaps)))
        rep.check(max(kgaps) == spec["kept_max"], path, "largest kept gap %d ms" % spec["kept_max"],
                  str(max(kgaps)))
        near_bar = sum(1 for g in kgaps if 1550 <= g <= 1760)
        near_two = sum(1 for g in kgaps if 3200 <= g <= 3400)
        rep.check(near_bar >= 50 and near_bar + near_two >= 60, path,
                  "kept beats mostly about 1.65 s apart, now and then about 3.3 s",
                  "%d near 1.65, %d near 3.3" % (near_bar, near_two))
    rep.check(not near, path, "no line within 0.0005 s of the last kept beat + 1 s", str(near[:3]))
    tail = SOUNDS[MUSIC][1] / RATE - float(starts[-1])
    rep.check(2.3 <= tail <= 2.4, path, "ends about 2.36 s before the music ends", "%.3f s" % tail)
    return starts, kept


def check_pair(rep, left, right):
    both = "%s + %s" % (LEFT, RIGHT)
    shared = set(left[0]) & set(right[0])
    rep.check(len(shared) == 64, both, "64 start times occur in both lists", str(len(shared)))
    rep.check("5.057000" in shared, both, "5.057 is one of the shared times")
    kl, kr = left[1], right[1]
    if len(kl) != len(kr):
        return
    d_ms = [abs(ms_of(a) - ms_of(b)) for a, b in zip(kl, kr)]
    rep.check(max(d_ms) == 36, both, "the n-th kept beats pair up within 0.036 s", "largest %d ms" % max(d_ms))
    close = sum(1 for a, b in zip(kl, kr) if abs(float(a) - float(b)) <= 0.01)
    rep.check(close == 63, both, "63 of the 66 pairs within 0.01 s", str(close))


# ---------------------------------------------------------------------------------------------- onsets


def onsets(x, hop=64, size=512, lag=2):
    """Onsets of one channel, in seconds: a spectral flux against a frequency-smeared earlier frame
    (which keeps noise and vibrato from reading as onsets), then peak picking."""
    import numpy as np

    n = (len(x) - size) // hop
    idx = np.arange(size)[None, :] + hop * np.arange(n)[:, None]
    win = np.hanning(size).astype(np.float32)
    mag = np.concatenate([np.log1p(100.0 * np.abs(np.fft.rfft(x[idx[s:s + 4096]] * win, axis=1)))
                          .astype(np.float32) for s in range(0, n, 4096)])
    ref = mag.copy()
    ref[:, 1:] = np.maximum(ref[:, 1:], mag[:, :-1])
    ref[:, :-1] = np.maximum(ref[:, :-1], mag[:, 1:])
    flux = np.zeros(n, dtype=np.float32)
    flux[lag:] = np.maximum(mag[lag:] - ref[:-lag], 0.0).sum(axis=1)
    # Peaks: local maxima over +-10 ms that stand above the mean of the surrounding 100 ms.
    w = int(0.010 * RATE / hop)
    k = int(0.05 * RATE / hop)
    pad = np.pad(flux, w, mode="edge")
    local_max = np.max(np.lib.stride_tricks.sliding_window_view(pad, 2 * w + 1), axis=1)
    mean = np.convolve(flux, np.ones(2 * k + 1) / (2 * k + 1), mode="same")
    peaks = np.nonzero((flux == local_max) & (flux > 1.3 * mean + 0.02 * np.percentile(flux, 99)))[0]
    return (peaks * hop + size / 2) / RATE


def nearest(found, times):
    import numpy as np

    pos = np.searchsorted(found, times)
    lo = found[np.clip(pos - 1, 0, len(found) - 1)]
    hi = found[np.clip(pos, 0, len(found) - 1)]
    return np.minimum(np.abs(times - lo), np.abs(hi - times))


def check_onsets(rep, root, left, right):
    import numpy as np

    try:
        frames, ch, rate, pcm = decode_ogg(os.path.join(root, MUSIC))
    except (subprocess.CalledProcessError, wave.Error, EOFError):
        return  # already reported with the file's other facts
    if not rep.check(ch == 2 and rate == RATE and frames > RATE, MUSIC, "decodes to 44,100 Hz stereo"):
        return
    audio = np.frombuffer(pcm, dtype="<i2").reshape(-1, 2).astype(np.float32) / 32768.0
    for side, (path, (_, kept)) in enumerate(((LEFT, left), (RIGHT, right))):
        found = onsets(audio[:, side])
        beats = np.array([float(k) for k in kept])
        err = nearest(found, beats)
        name = "left" if side == 0 else "right"
        bad = [("%.3f" % b, "%.1f ms" % (e * 1000)) for b, e in zip(beats, err) if e > 0.020]
        rep.check(not bad, path, "each kept beat lies within 20 ms of an onset of the music's %s channel" % name,
                  "off: %s" % bad[:5])
        # The detector must not be so busy that anything matches: the same beats shifted off the grid miss.
        hits = int(np.sum(nearest(found, beats + 0.13) <= 0.020))
        rep.check(hits < 33, path, "onset check is selective: beats moved 130 ms match fewer than half",
                  "%d match" % hits)
        print("%s: %d onsets in the %s channel; kept beats off by %.1f ms at most (median %.1f); "
              "%d of 66 would match 130 ms late" % (path, len(found), name, err.max() * 1000,
                                                    np.median(err) * 1000, hits))


# ------------------------------------------------------------------------------------------------ main


def validate(root, onset_check=True):
    """All checks over the files under root; returns the list of failures ("file: fact (detail)")."""
    rep = Report()

    meows = {}
    for path, (kind, frames, extra, size) in SOUNDS.items():
        full = os.path.join(root, path)
        if not rep.check(os.path.isfile(full), path, "exists"):
            continue
        with open(full, "rb") as f:
            data = f.read()
        rep.check(round(frames / RATE, 3) == LENGTHS[path], path, "lasts %.3f s" % LENGTHS[path])
        if kind == "wav":
            pcm = check_wav(rep, path, data, frames, extra, size)
            if "shortmeow" in path and pcm is not None:
                meows[path] = pcm
        else:
            check_ogg(rep, path, data, frames, extra)
            try:
                n, ch, rate, pcm = decode_ogg(full)
            except (subprocess.CalledProcessError, wave.Error, EOFError) as e:
                n, ch, rate, pcm = 0, 0, 0, None
                rep.check(False, path, "decodes with oggdec", str(e))
            rep.check(n == frames and ch == 2 and rate == RATE, path,
                      "decodes to %d stereo frames at 44,100 Hz" % frames, "%d frames, %d channels" % (n, ch))
        if pcm:
            import numpy as np

            peak = int(np.max(np.abs(np.frombuffer(pcm, dtype="<i2").astype(np.int32))))
            rep.check(peak > 3000, path, "is not silent", "peak %d" % peak)
            if path.startswith("assets/"):
                rep.check(peak <= HEADROOM_PEAK, path, "peaks at least 3 dB below full scale (headroom for the mix)",
                          "peak %d" % peak)
    m = [meows.get("assets/sounds/shortmeow%d.wav" % k) for k in (1, 2, 3)]
    if all(x is not None for x in m):
        rep.check(len({bytes(x) for x in m}) == 3, "assets/sounds/shortmeow1-3.wav",
                  "three different recordings")
    for path in ABSENT:
        rep.check(not os.path.exists(os.path.join(root, path)), path, "is not in the catalogue")

    parsed = {}
    for path, spec in LISTS.items():
        full = os.path.join(root, path)
        if rep.check(os.path.isfile(full), path, "exists"):
            with open(full, "rb") as f:
                parsed[path] = check_list(rep, path, f.read(), spec)
    if parsed.get(LEFT) and parsed.get(RIGHT):
        check_pair(rep, parsed[LEFT], parsed[RIGHT])
        if onset_check and os.path.isfile(os.path.join(root, MUSIC)):
            check_onsets(rep, root, parsed[LEFT], parsed[RIGHT])

    return rep.failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
    ap.add_argument("--skip-onsets", action="store_true")
    args = ap.parse_args()
    failures = validate(args.root, not args.skip_onsets)
    for f in failures:
        print("FAIL " + f)
    print("audio assets: %d problem(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
