#!/usr/bin/python3
"""The game's music and its two beat lists, both written from the one score below.

The score is a fixed grid (bar 0 starts at 5.057 s, 144.99 beats per minute) with a section plan. The beat
lists are the score's cue events: each list's kept beats are the bar downbeats where a stab chord hits that
channel, and its other lines are the cue instrument of its side (hi-hats on the left, plucks on the right)
plus the claps both sides share. The audio renders exactly those events, so every line of a list sounds.

Writes assets/music/sonivark-dubstep.ogg, assets/data/LEFT_CHANNEL.txt and assets/data/RIGHT_CHANNEL.txt.
"""

import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from audio_common import (PEAK_MUSIC, RATE, additive, adsr, bandpass_gain, fade_edges,  # noqa: E402
                          fft_convolve, fft_filter, highpass_gain, lowpass_gain, midi_hz, reverb_ir, rng, seconds,
                          write_file, write_ogg)

FRAMES = 5_510_016  # 124.944 s
ORIGIN_MS = 5057.0  # bar 0, the first beat of both lists
BEAT_MS = 413.827
BAR_MS = 4 * BEAT_MS
SLOT_MS = BEAT_MS / 8  # a 32nd note: cue events sit on this grid
CLAP_SLOT = 8  # beat 2 of a bar

# Beats per ten seconds each list must have (0-10 s ... 120-130 s).
COUNTS = {
    "L": [8, 27, 28, 48, 43, 33, 21, 36, 36, 27, 31, 34, 2],
    "R": [8, 44, 37, 35, 52, 52, 32, 52, 38, 37, 23, 35, 2],
}
MAX_GAP = {"L": 2601, "R": 2563}  # largest gap between two lines, ms
MIN_GAP = {"L": 4, "R": 7}  # smallest gap: one flam per side
KEPT_MIN = {"L": 1246, "R": 1247}
KEPT_MAX = {"L": 3314, "R": 3319}

# ------------------------------------------------------------------------------------------- the score

# Bars whose downbeat is no cue: the cue before them rings across two bars (breakdowns and one stop).
SKIPPED_BARS = {15, 34, 36, 51, 61, 63}
# Bar 27's cue is pushed a beat early (beat 4 of bar 26): a 3-beat then 5-beat pair.
PUSHED_BAR, PUSHED_BEAT = 27, 26 * 4 + 3
LAST_BAR = 71

CHORDS = [  # one per bar, cycling: Am F C G
    (45, [57, 60, 64, 69]),
    (41, [57, 60, 65, 69]),
    (48, [55, 60, 64, 67]),
    (43, [55, 59, 62, 67]),
]

SECTIONS = [  # (first bar, last bar, name)
    (-4, -1, "pre"),
    (0, 3, "intro"),
    (4, 19, "drop1"),
    (20, 32, "verse"),
    (33, 39, "break1"),
    (40, 59, "drop2"),
    (60, 65, "break2"),
    (66, 71, "finale"),
]

CRASH_BARS = (4, 20, 40, 66)  # the drops

LEAD_PHRASE = [  # four bars over Am F C G: (beat, length in beats, midi note)
    [(0, 1.5, 76), (1.5, 0.5, 74), (2, 1, 72), (3, 1, 69)],
    [(0, 1.5, 72), (1.5, 0.5, 74), (2, 2, 77)],
    [(0, 1, 79), (1, 0.5, 76), (1.5, 0.5, 74), (2, 1, 72), (3, 1, 76)],
    [(0, 1.5, 74), (1.5, 0.5, 71), (2, 1.5, 67), (3.5, 0.5, 69)],
]


def rnd(x):
    return int(math.floor(x + 0.5))


def beat_ms(beat):
    return ORIGIN_MS + beat * BEAT_MS


def section_of(bar):
    for first, last, name in SECTIONS:
        if first <= bar <= last:
            return name
    return "tail"


def chord_of(bar):
    return CHORDS[bar % 4]


class Lcg:
    """A tiny fixed generator for the score's humanising, independent of any library's streams."""

    def __init__(self, seed):
        self.state = seed

    def next(self, lo, hi):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return lo + (self.state >> 33) % (hi - lo + 1)


def anchor_beats():
    beats = []
    for bar in range(LAST_BAR + 1):
        if bar in SKIPPED_BARS:
            continue
        beats.append(PUSHED_BEAT if bar == PUSHED_BAR else bar * 4)
    assert len(beats) == 66
    return beats


def anchor_times(beats):
    """Each side's kept beats in ms: the grid plus a small per-channel offset (the stab's spread)."""
    grid = [rnd(beat_ms(b)) for b in beats]
    fixed = {  # index: (left, right)
        0: (5057, 5057), 1: (6712, 6711), 2: (8371, 8380), 3: (10084, 10048), 4: (11678, 11675),
        65: (122579, 122589),
    }
    gen = Lcg(20240607)
    left, right = [], []
    i_push = beats.index(PUSHED_BEAT)
    i_long = beats.index(33 * 4)  # the longest kept gap of both lists: bar 33 -> 35
    i_wide = beats.index(37 * 4)  # the widest pair after the intro
    for i, g in enumerate(grid):
        if i in fixed:
            l, r = fixed[i]
        elif i == i_push - 1:
            l, r = g - 3, g - 2
        elif i == i_push:  # the shortest kept gaps
            l, r = left[-1] + KEPT_MIN["L"], right[-1] + KEPT_MIN["R"]
        elif i == i_long:
            l, r = g - 2, g - 4
        elif i == i_long + 1:
            l, r = left[-1] + KEPT_MAX["L"], right[-1] + KEPT_MAX["R"]
        elif i == i_wide:
            l, r = g - 10, g + 11
        else:
            while True:
                dl, dr = gen.next(-5, 5), gen.next(-5, 5)
                l, r = g + dl, g + dr
                if dl == dr or abs(dl - dr) > 9:
                    continue
                long_gap = beats[i] - beats[i - 1] == 8
                if long_gap and (l - left[-1] >= KEPT_MAX["L"] or r - right[-1] >= KEPT_MAX["R"]):
                    continue
                break
        left.append(l)
        right.append(r)
    return left, right


def bucket(t_ms):
    return t_ms // 10000


def build_lists():
    """The cue events of both sides: {side: {time_ms: kind}}."""
    beats = anchor_beats()
    aL, aR = anchor_times(beats)
    anchors = {"L": aL, "R": aR}
    events = {"L": {}, "R": {}}
    for side in "LR":
        for t in anchors[side]:
            events[side][t] = "stab"
    n_anchor = len(beats)

    def slot_time(i, s):
        return rnd(beat_ms(beats[i]) + s * SLOT_MS)

    def in_window(side, i, t):
        a = anchors[side][i]
        return a < t <= a + 999

    def taken(t):
        return t in events["L"] or t in events["R"]

    # Claps on beat 2, heard in both channels: the times the two lists share (with 5.057).
    for i in range(1, n_anchor - 2):
        t = slot_time(i, CLAP_SLOT)
        assert in_window("L", i, t) and in_window("R", i, t)
        events["L"][t] = events["R"][t] = "clap"

    # The intro's first bar is played free, off the grid.
    for t in (5757, 5882):
        events["L"][t] = "hat"
    for t in (5282, 5711):
        events["R"][t] = "pluck"

    # Across two-bar gaps the cue instrument plays late in the first bar, so the silence before the next
    # downbeat stays under the list's largest gap; one such note sets that gap exactly.
    designated = {"L": beats.index(33 * 4), "R": beats.index(60 * 4)}
    limit = {"L": {}, "R": {}}  # window -> latest time allowed for other cues
    for side in "RL":
        first_slot = 14 if side == "L" else 15
        for i in range(n_anchor - 1):
            if beats[i + 1] - beats[i] != 8:
                continue
            nxt = anchors[side][i + 1]
            if i == designated[side]:
                t = nxt - MAX_GAP[side]
                assert in_window(side, i, t) and not taken(t)
                events[side][t] = "hat" if side == "L" else "pluck"
                limit[side][i] = t - 8
                continue
            for s in range(first_slot, 20):
                t = slot_time(i, s)
                if in_window(side, i, t) and not taken(t) and nxt - t < MAX_GAP[side]:
                    events[side][t] = "hat" if side == "L" else "pluck"
                    break
            else:
                raise AssertionError("no late cue for window %d" % i)

    flam_bucket = {"L": 3, "R": 4}
    priority = {
        "R": [4, 12, 16, 6, 14, 2, 10, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19],
        "L": [2, 10, 18, 6, 14, 4, 12, 16, 3, 7, 11, 15, 19, 1, 5, 9, 13, 17],
    }
    for side in "RL":
        kind = "hat" if side == "L" else "pluck"
        for b, want in enumerate(COUNTS[side]):
            have = sum(1 for t in events[side] if bucket(t) == b)
            need = want - have - (1 if b == flam_bucket[side] else 0)
            assert need >= 0, (side, b, need)
            cands = []
            for i in range(1, n_anchor):
                for rank, s in enumerate(priority[side]):
                    t = slot_time(i, s)
                    if bucket(t) != b or not in_window(side, i, t) or taken(t):
                        continue
                    if i in limit[side] and t > limit[side][i]:
                        continue
                    cands.append((rank, i, t))
            cands.sort()
            assert len(cands) >= need, (side, b, need, len(cands))
            for _, _, t in cands[:need]:
                events[side][t] = kind
        # The flam: a grace note just before one cue of a dense bucket.
        times = sorted(events[side])
        for prev, t in zip(times, times[1:]):
            if bucket(t) == flam_bucket[side] and events[side][t] == kind and t - prev > 30:
                g = t - MIN_GAP[side]
                if not taken(g):
                    events[side][g] = "grace"
                    break
        else:
            raise AssertionError("no room for a flam")
    return beats, anchors, events


def beat_list_text(times):
    return "".join("%.6f\t%.6f\tB\r\n" % (t / 1000.0, t / 1000.0) for t in sorted(times))


# ------------------------------------------------------------------------------------------ instruments

_cache = {}


def cached(key, make):
    if key not in _cache:
        _cache[key] = make()
    return _cache[key]


def kick(soft=False):
    def make():
        n = int(0.42 * RATE)
        t = seconds(n)
        f = 46.0 + 130.0 * np.exp(-t / 0.028)
        body = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t / 0.16)
        body *= np.minimum(1.0, t / 0.0008)
        click = rng(11).standard_normal(n) * np.exp(-t / 0.003)
        click = fft_filter(click, bandpass_gain(1500, 8000))
        x = np.tanh(1.6 * body) + 0.35 * click
        if soft:
            x = fft_filter(x, lowpass_gain(600, 2)) * 0.6
        return fade_edges(x, 0.0, 0.02)
    return cached(("kick", soft), make)


def clap():
    def make():
        n = int(0.3 * RATE)
        t = seconds(n)
        noise = rng(12).standard_normal(n)
        env = np.zeros(n)
        for k, off in enumerate((0.0, 0.009, 0.018)):
            m = t >= off
            env[m] += (0.8 ** k) * np.exp(-(t[m] - off) / (0.006 if k < 2 else 0.09))
        x = fft_filter(noise * env, bandpass_gain(900, 6000))
        x *= np.minimum(1.0, t / 0.0005)
        return fade_edges(x / np.max(np.abs(x)), 0.0, 0.02)
    return cached("clap", make)


def snare():
    def make():
        n = int(0.18 * RATE)
        t = seconds(n)
        tone = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.04)
        noise = fft_filter(rng(13).standard_normal(n), bandpass_gain(1500, 9000)) * np.exp(-t / 0.06)
        x = 0.5 * tone + noise
        x *= np.minimum(1.0, t / 0.0005)
        return fade_edges(x / np.max(np.abs(x)), 0.0, 0.02)
    return cached("snare", make)


def hat(open_=False, grace=False):
    def make():
        n = int((0.3 if open_ else 0.08) * RATE)
        t = seconds(n)
        noise = fft_filter(rng(14 if open_ else 15).standard_normal(n), highpass_gain(7000, 2))
        x = noise * np.exp(-t / (0.09 if open_ else 0.022)) * np.minimum(1.0, t / 0.0003)
        x = x / np.max(np.abs(x))
        return fade_edges(x * (0.5 if grace else 1.0), 0.0, 0.01)
    return cached(("hat", open_, grace), make)


def crash():
    def make():
        n = int(1.8 * RATE)
        t = seconds(n)
        noise = fft_filter(rng(16).standard_normal(n), highpass_gain(4000, 2))
        ring = sum(np.sin(2 * np.pi * f * t + k) for k, f in enumerate((3120.0, 4410.0, 5270.0, 6830.0)))
        x = (noise + 0.15 * ring) * np.exp(-t / 0.55) * np.minimum(1.0, t / 0.0005)
        return fade_edges(x / np.max(np.abs(x)), 0.0, 0.1)
    return cached("crash", make)


def stab(bar):
    root, notes = chord_of(bar)

    def make():
        n = int(0.5 * RATE)
        t = seconds(n)
        cutoff = 700.0 + 5200.0 * np.exp(-t / 0.06)
        x = np.zeros(n)
        for j, m in enumerate(notes):
            for det in (-0.08, 0.08):
                x += additive(midi_hz(m + det), n, 40, cutoff=cutoff, phase_seed=100 + j)
        x += 0.7 * additive(midi_hz(root + 12), n, 30, cutoff=cutoff * 0.6, phase_seed=99)
        x *= np.exp(-t / 0.14) * np.minimum(1.0, t / 0.0007)
        return fade_edges(x / np.max(np.abs(x)), 0.0, 0.03)
    return cached(("stab", bar % 4), make)


def pluck(note, grace=False):
    def make():
        n = int(0.32 * RATE)
        t = seconds(n)
        cutoff = 350.0 + 7000.0 * np.exp(-t / 0.035)
        x = additive(midi_hz(note), n, 40, cutoff=cutoff, phase_seed=7)
        x += 0.5 * additive(midi_hz(note + 12), n, 20, cutoff=cutoff, phase_seed=8)
        x *= np.exp(-t / 0.12) * np.minimum(1.0, t / 0.0006)
        x = x / np.max(np.abs(x))
        return fade_edges(x * (0.5 if grace else 1.0), 0.0, 0.02)
    return cached(("pluck", note, grace), make)


def bass(note, length_s, wobble=0.0):
    def make():
        n = int(length_s * RATE)
        t = seconds(n)
        if wobble:
            lfo = 0.5 - 0.5 * np.cos(2 * np.pi * wobble * t)
            cutoff = 180.0 + 2200.0 * lfo
        else:
            cutoff = 300.0 + 1400.0 * np.exp(-t / 0.05)
        f = midi_hz(note)
        x = 0.8 * additive(f, n, 60, cutoff=cutoff, phase_seed=3)
        x += 0.9 * np.sin(2 * np.pi * f * t)
        x = np.tanh(1.3 * x) * adsr(n, 0.004, 0.05, 0.8, 0.03)
        return x
    return cached(("bass", note, round(length_s, 4), wobble), make)


def pad(bar, length_s):
    root, notes = chord_of(bar)

    def make():
        n = int(length_s * RATE)
        out = np.zeros((n, 2))
        for j, m in enumerate(notes):
            for ch, det in ((0, -0.11), (1, 0.11)):
                for k, spread in enumerate((-0.05, 0.0, 0.05)):
                    out[:, ch] += additive(midi_hz(m + det + spread), n, 18, cutoff=1800.0,
                                           phase_seed=300 + 10 * j + k + 5 * ch)
        env = adsr(n, 0.35, 0.3, 0.85, 0.45)
        out *= env[:, None]
        return out / np.max(np.abs(out))
    return cached(("pad", bar % 4, round(length_s, 4)), make)


def lead(note, length_s):
    def make():
        n = int(length_s * RATE)
        t = seconds(n)
        vib = 1.0 + 0.004 * np.sin(2 * np.pi * 5.5 * t) * np.minimum(1.0, t / 0.25)
        f = midi_hz(note) * vib
        cutoff = 2500.0 + 2500.0 * np.exp(-t / 0.1)
        x = additive(f * 1.003, n, 40, cutoff=cutoff, phase_seed=21)
        x += additive(f * 0.997, n, 40, cutoff=cutoff, phase_seed=22)
        x += 0.6 * additive(f * 0.5, n, 20, cutoff=cutoff, odd_only=True, phase_seed=23)
        x *= adsr(n, 0.008, 0.12, 0.7, 0.06)
        return x / np.max(np.abs(x))
    return cached(("lead", note, round(length_s, 4)), make)


# -------------------------------------------------------------------------------------------- rendering


class Mix:
    def __init__(self, frames):
        self.frames = frames
        self.buses = {}

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = np.zeros((self.frames, 2))
        return self.buses[name]

    def add(self, name, t_ms, sound, gain=1.0, position=0.0, channel=None):
        """Place a sound so that its first sample falls on t_ms."""
        start = rnd(t_ms * RATE / 1000.0)
        if start >= self.frames:
            return
        if start < 0:
            sound = sound[-start:]
            start = 0
        src = sound if sound.ndim == 2 else None
        n = min(len(sound), self.frames - start)
        out = self.bus(name)[start:start + n]
        if src is not None:
            out += gain * src[:n]
        elif channel is not None:
            out[:, channel] += gain * sound[:n]
        else:
            angle = (position + 1.0) * np.pi / 4.0
            out[:, 0] += gain * math.cos(angle) * sound[:n]
            out[:, 1] += gain * math.sin(angle) * sound[:n]


def render(beats, anchors, events):
    mix = Mix(FRAMES)
    first_bar, last_bar = -4, LAST_BAR
    anchor_bars = {b // 4 for b in beats}
    kicks = []

    for bar in range(first_bar, last_bar + 1):
        sec = section_of(bar)
        root, _ = chord_of(bar)
        t0 = beat_ms(bar * 4)
        # Pad: every bar, a little longer so bars overlap smoothly.
        if sec not in ("tail",):
            gain = {"pre": 0.22, "intro": 0.26, "break1": 0.32, "break2": 0.32}.get(sec, 0.22)
            if sec == "pre":
                gain *= (bar - first_bar + 1) / 4.0
            if bar == last_bar:
                mix.add("pad", t0, pad(bar, 2.3), gain)
            else:
                mix.add("pad", t0, pad(bar, BAR_MS / 1000.0 + 0.4), gain)
        if sec == "pre":
            if bar >= -2:  # a muffled pulse sets the tempo before the first cue
                for beat in range(4):
                    mix.add("drums", beat_ms(bar * 4 + beat), kick(soft=True), 0.35 + 0.1 * (bar + 2) + 0.03 * beat)
            continue
        for beat in range(4):
            tb = beat_ms(bar * 4 + beat)
            full = sec in ("drop1", "verse", "drop2", "finale")
            if full and not (bar == last_bar and beat > 0):
                mix.add("drums", tb, kick(), 0.8)
                kicks.append(tb)
            elif sec == "intro":
                mix.add("drums", tb, kick(soft=True), 0.8)
            elif beat == 0 and bar in anchor_bars:
                mix.add("drums", tb, kick(), 0.9)
                kicks.append(tb)
            if full and bar < last_bar:
                if beat in (1, 3):
                    mix.add("drums", tb, clap(), 0.42)
                mix.add("drums", tb + BEAT_MS / 2, hat(open_=True), 0.12, position=0.1)
                # Bass on the off-beats; the second drop wobbles in eighths, sixteenths at each fourth bar's end.
                if sec == "drop2":
                    if beat in (0, 2):
                        per_beat = 4 if (bar % 4 == 3 and beat == 2) else 2
                        rate = per_beat * 1000.0 / BEAT_MS
                        mix.add("bass", tb, bass(root - 12, 2 * BEAT_MS / 1000.0 - 0.02, rate), 0.6)
                else:
                    mix.add("bass", tb + BEAT_MS / 2, bass(root, BEAT_MS / 2000.0 - 0.01), 0.55)
        if sec in ("break1", "break2") and bar in anchor_bars:
            mix.add("bass", t0, bass(root - 12, 2 * BAR_MS / 1000.0 - 0.1), 0.35)
        # Builds: snare rolls into the drops.
        if bar in (3, 39, 65):
            for k in range(16):
                gain = 0.1 + 0.35 * k / 15.0
                mix.add("drums", t0 + k * BEAT_MS / 4, snare(), gain)
        # Lead melody.
        if sec in ("verse", "drop2", "finale") and bar < last_bar - 1:
            for beat, length, note in LEAD_PHRASE[bar % 4]:
                mix.add("lead", t0 + beat * BEAT_MS, lead(note, length * BEAT_MS / 1000.0 - 0.02), 0.34)
    # The last hit rings out into the loop's end.
    mix.add("drums", beat_ms(last_bar * 4), clap(), 0.4)

    # The cue events: exactly the lines of the two lists.
    arp = [0, 2, 4, 5, 3, 1, 6, 4]  # indexes into the bar's chord tones, two octaves
    for side, ch, pos in (("L", 0, -0.8), ("R", 1, 0.8)):
        for t, kind in sorted(events[side].items()):
            bar = int(math.floor((t - ORIGIN_MS) / BAR_MS))
            root, notes = chord_of(bar)
            if kind == "stab":
                mix.add("stab", t, stab(bar), 0.5, channel=ch)
                if bar in CRASH_BARS:  # a wide cymbal: each side rings from its own downbeat
                    mix.add("drums", t, crash(), 0.3, channel=ch)
            elif kind == "clap":
                if side == "L":
                    mix.add("drums", t, clap(), 0.42)
            elif kind == "hat" or (kind == "grace" and side == "L"):
                mix.add("cues", t, hat(grace=kind == "grace"), 0.28, position=pos)
            else:
                slot = rnd((t - beat_ms(bar * 4)) / SLOT_MS)
                tones = notes + [n + 12 for n in notes]
                note = tones[arp[(slot // 2) % len(arp)]]
                mix.add("cues", t, pluck(note, grace=kind == "grace"), 0.3, position=pos)

    # The riser before the first drop and the second build.
    for start_bar, bars in ((2, 2), (38, 2), (64, 2)):
        t0 = beat_ms(start_bar * 4)
        n = int(bars * BAR_MS / 1000.0 * RATE)
        tt = seconds(n) / (n / RATE)
        noise = fft_filter(rng(40 + start_bar).standard_normal(n), highpass_gain(2500, 1))
        swell = noise * tt ** 2 * 0.07
        sweep = np.sin(2 * np.pi * np.cumsum(200 + 1800 * tt ** 2) / RATE) * tt ** 3 * 0.05
        mix.add("fx", t0, swell + sweep, 1.0)

    # Side-chain: the pad and bass duck under the kick.
    duck = np.ones(FRAMES)
    n_duck = int(0.3 * RATE)
    shape = 1.0 - 0.65 * np.exp(-seconds(n_duck) / 0.07)
    for tk in kicks:
        s = rnd(tk * RATE / 1000.0)
        m = min(n_duck, FRAMES - s)
        duck[s:s + m] = np.minimum(duck[s:s + m], shape[:m])
    for name in ("pad", "bass"):
        mix.buses[name] *= duck[:, None]

    # A shared room for the tonal parts.
    wet_src = mix.bus("pad") * 0.5 + mix.bus("stab") * 0.6 + mix.bus("lead") * 0.7 + mix.bus("cues") * 0.4
    wet = np.zeros((FRAMES, 2))
    for ch in range(2):
        ir = reverb_ir(2.2, 0.55, 60 + ch)
        wet[:, ch] = fft_convolve(wet_src[:, ch], ir)[:FRAMES]
    # Lead echo: a dotted-eighth ping-pong.
    lead_bus = mix.bus("lead")
    echo = np.zeros_like(lead_bus)
    d = rnd(0.75 * BEAT_MS * RATE / 1000.0)
    for k, g in ((1, 0.35), (2, 0.2), (3, 0.1)):
        ch_from = 0 if k % 2 else 1
        echo[d * k:, 1 - ch_from] += g * (lead_bus[:-d * k, 0] + lead_bus[:-d * k, 1]) * 0.5

    master = sum(mix.buses.values()) + echo + 0.22 * wet
    master = fft_filter_stereo(master, highpass_gain(28, 2))
    master = np.tanh(1.1 * master) / math.tanh(1.1)
    master *= PEAK_MUSIC / np.max(np.abs(master))
    # Loop seam: fade in the first and out the last few milliseconds.
    master = fade_edges(master, 0.005, 0.25)
    return master


def fft_filter_stereo(x, gain):
    return np.stack([fft_filter(x[:, 0], gain), fft_filter(x[:, 1], gain)], axis=1)


def main():
    beats, anchors, events = build_lists()
    write_file("assets/data/LEFT_CHANNEL.txt", beat_list_text(events["L"]).encode("ascii"))
    write_file("assets/data/RIGHT_CHANNEL.txt", beat_list_text(events["R"]).encode("ascii"))
    if "--lists-only" in sys.argv:
        return
    audio = render(beats, anchors, events)
    write_ogg("assets/music/sonivark-dubstep.ogg", audio, FRAMES, 160, 1000, "Sonivark")


if __name__ == "__main__":
    main()
