#!/usr/bin/python3
"""The game's short sounds and the engine's two built-in ones.

Voices are spoken by espeak-ng and then doubled, brightened and given a room; meows are formant-synthesised;
the jingles and the beep are synthesised from FM bells and band-limited tones. Lengths are exact sample
frame counts; the four sounds with extra chunks carry a LIST/INFO chunk after their data.
"""

import io
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from audio_common import (PEAK_JINGLE, PEAK_MEOW, PEAK_VOICE, RATE, additive, adsr,  # noqa: E402
                          bandpass_gain, fade_edges, fft_filter, fit, highpass_gain, info_chunk, lowpass_gain,
                          midi_hz, normalize, pan, rng, seconds, stereo_reverb, write_ogg, write_wav)

SOFTWARE = "Zumbrivel tools/assets/make_sounds.py"


# ---------------------------------------------------------------------------------------------- voices


def espeak(text, voice="en-us+m3", speed=160, pitch=50, amplitude=150):
    """espeak-ng's 22,050 Hz speech, brought to 44,100 Hz and cut to the spoken part."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "v.wav")
        subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-a", str(amplitude),
                        "-w", path, text], check=True)
        with wave.open(path) as w:
            assert w.getnchannels() == 1 and w.getsampwidth() == 2
            rate = w.getframerate()
            x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0
    assert rate * 2 == RATE
    # Exact 2x band-limited upsampling in the frequency domain.
    n = len(x)
    spec = np.fft.rfft(x)
    up = np.fft.irfft(np.concatenate([spec, np.zeros(n - len(spec) + 1)]), 2 * n) * 2.0
    loud = np.nonzero(np.abs(up) > 0.01)[0]
    up = up[max(0, loud[0] - 200): loud[-1] + 400]
    return fade_edges(up, 0.002, 0.005)


def spoken(text, target_s, pitch, voice="en-us+m3", start_speed=145):
    """The text spoken as fast as needed to fit in target_s seconds."""
    speed = start_speed
    while True:
        x = espeak(text, voice, speed, pitch)
        if len(x) <= target_s * RATE or speed > 400:
            return x
        speed += 10


def announcer(dry, frames, reverb=0.25, lead_in=0.02):
    """Double-tracked, brightened, slightly compressed speech in a small room, exactly frames long."""
    x = fft_filter(dry, highpass_gain(120, 2))
    x = x + 0.35 * fft_filter(x, highpass_gain(2500, 1))  # presence
    x = np.tanh(1.6 * normalize(x, 1.0)) / np.tanh(1.6)
    n = len(x)
    # Two doubles, a few milliseconds late and a hair off pitch, one per side.
    doubles = []
    for rate_ratio, delay in ((1.006, 0.011), (0.994, 0.017)):
        pos = np.arange(n) * rate_ratio
        d = np.interp(pos, np.arange(n), x, right=0.0)
        d = np.concatenate([np.zeros(int(delay * RATE)), d])[:n]
        doubles.append(d)
    stereo = np.stack([x + 0.45 * doubles[0], x + 0.45 * doubles[1]], axis=1)
    start = int(lead_in * RATE)
    out = np.zeros((frames, 2))
    m = min(n, frames - start)
    out[start:start + m] = stereo[:m]
    wet = stereo_reverb(out.mean(axis=1), 0.9, 0.22, 77)[:frames]
    out = out + reverb * wet
    return fade_edges(normalize(out, 0.89), 0.0, 0.04)


def rating_voice(text, frames, pitch):
    dry = spoken(text, frames / RATE - 0.18, pitch)
    return announcer(dry, frames)


# ----------------------------------------------------------------------------------------------- meows


def smooth_path(u, points):
    """Piecewise cosine interpolation through (u, value) points, u in [0, 1]."""
    xs = np.array([p[0] for p in points])
    ys = np.array([p[1] for p in points])
    i = np.clip(np.searchsorted(xs, u, side="right") - 1, 0, len(xs) - 2)
    f = (u - xs[i]) / (xs[i + 1] - xs[i])
    f = np.clip(f, 0, 1)
    w = 0.5 - 0.5 * np.cos(np.pi * f)
    return ys[i] * (1 - w) + ys[i + 1] * w


def meow(frames, length_s, f0_points, vowel_points, seed, pan_pos, vibrato=0.015):
    n = int(length_s * RATE)
    u = np.arange(n) / n
    t = seconds(n)
    r = rng(seed)
    f0 = smooth_path(u, f0_points)
    f0 = f0 * (1.0 + vibrato * np.sin(2 * np.pi * 6.2 * t + r.uniform(0, 6)) * np.clip(u * 3, 0, 1))
    # Slow random drift, the wobble of a real voice.
    drift = np.interp(t, np.linspace(0, length_s, 12), r.standard_normal(12) * 0.01)
    f0 = f0 * (1.0 + drift)
    f1 = smooth_path(u, [(p[0], p[1]) for p in vowel_points])
    f2 = smooth_path(u, [(p[0], p[2]) for p in vowel_points])
    phase = np.cumsum(f0) / RATE * 2 * np.pi
    out = np.zeros(n)
    for k in range(1, 48):
        fk = k * f0
        if np.min(fk) > 16000:
            break
        amp = (1.0 / (1.0 + ((fk - f1) / 160.0) ** 2) + 0.7 / (1.0 + ((fk - f2) / 260.0) ** 2)
               + 0.25 / (1.0 + ((fk - 3500.0) / 500.0) ** 2)) / k ** 0.3
        amp *= fk < 18000
        out += amp * np.sin(k * phase)
    breath = fft_filter(r.standard_normal(n), bandpass_gain(2000, 7000)) * 0.04
    env = smooth_path(u, [(0, 0.0), (0.08, 0.8), (0.3, 1.0), (0.7, 0.85), (1.0, 0.0)])
    # The "m": lips closed at the start, so the first moments are dark and soft.
    mouth = smooth_path(u, [(0, 0.25), (0.15, 1.0), (1.0, 1.0)])
    x = (out * mouth + breath) * env
    x = fft_filter(x, lowpass_gain(9000, 2))
    stereo = pan(normalize(x, 1.0), pan_pos)
    full = np.zeros((frames, 2))
    start = int(0.01 * RATE)
    full[start:start + n] = stereo[: frames - start]
    wet = stereo_reverb(full.mean(axis=1), 0.6, 0.12, seed + 5)[:frames]
    return fade_edges(normalize(full + 0.12 * wet, 0.85), 0.0, 0.03)


# ---------------------------------------------------------------------------------------------- tones


def bell(note, n, decay=0.9, index=2.5, ratio=3.5):
    t = seconds(n)
    f = midi_hz(note)
    mod = index * np.exp(-t / 0.25) * np.sin(2 * np.pi * f * ratio * t)
    x = np.sin(2 * np.pi * f * t + mod) * np.exp(-t / decay)
    return x * np.minimum(1.0, t / 0.002)


def place(out, t_s, mono, gain=1.0, position=0.0):
    start = int(round(t_s * RATE))
    m = min(len(mono), len(out) - start)
    if m > 0:
        out[start:start + m] += gain * pan(mono[:m], position)


def square(note, n, cutoff=3000.0):
    return additive(midi_hz(note), n, 30, cutoff=cutoff, odd_only=True)


def madeinzrb(frames):
    """The studio logo jingle: a rising bell arpeggio that opens into a warm chord."""
    out = np.zeros((frames, 2))
    arp = [72, 76, 79, 84, 88]
    for i, note in enumerate(arp):
        place(out, 0.03 + i * 0.11, bell(note, int(2.4 * RATE), 1.1), 0.35, -0.6 + 0.3 * i)
    n = int(2.6 * RATE)
    chord = np.zeros(n)
    for j, note in enumerate((60, 64, 67, 71, 74)):
        chord += additive(midi_hz(note), n, 16, cutoff=1600.0, phase_seed=500 + j)
    chord *= adsr(n, 0.25, 0.4, 0.7, 1.2)
    place(out, 0.55, chord, 0.18, -0.2)
    place(out, 0.56, chord, 0.18, 0.2)
    sub = np.sin(2 * np.pi * midi_hz(36) * seconds(n)) * adsr(n, 0.05, 0.5, 0.6, 1.2)
    place(out, 0.55, sub, 0.3)
    sparkle = np.zeros(frames)
    r = rng(501)
    for k in range(24):
        tt = 0.6 + 1.6 * r.random_sample()
        nb = int(0.5 * RATE)
        s = bell(96 + int(r.randint(0, 3)) * 3, nb, 0.2, 1.0, 2.0)
        start = int(tt * RATE)
        sparkle[start:start + nb] += s[: max(0, min(nb, frames - start))] * 0.04
    out += pan(sparkle, 0.0)
    wet = stereo_reverb(out.mean(axis=1), 1.6, 0.45, 502)[:frames]
    return fade_edges(normalize(out + 0.3 * wet, 0.85), 0.0, 0.2)


def splash_jingle(frames):
    """The engine's splash: four quick steps of a dance figure and a bright landing chord."""
    out = np.zeros((frames, 2))
    for i, note in enumerate((74, 78, 81, 86)):
        place(out, 0.02 + i * 0.13, bell(note, int(1.2 * RATE), 0.35, 1.8, 1.0), 0.4, (-0.5, 0.5)[i % 2])
    n = int(1.7 * RATE)
    for j, note in enumerate((62, 66, 69, 74, 78)):
        place(out, 0.55, bell(note, n, 0.8, 1.2, 2.0), 0.2, -0.4 + 0.2 * j)
    wet = stereo_reverb(out.mean(axis=1), 1.2, 0.3, 601)[:frames]
    return fade_edges(normalize(out + 0.25 * wet, 0.8), 0.0, 0.15)


def beep(frames):
    t = seconds(frames)
    x = np.sin(2 * np.pi * 1046.5 * t) + 0.25 * np.sin(2 * np.pi * 2093.0 * t)
    x *= adsr(frames, 0.003, 0.02, 0.7, 0.03)
    return pan(normalize(x, 0.6), 0.0)


def game_over(frames):
    """Arcade game over: the announcer, a falling square-wave tune, then a cheering "yeah!"."""
    out = np.zeros((frames, 2))
    voice = announcer(spoken("Game over!", 1.6, 38, start_speed=125), int(2.2 * RATE), reverb=0.35)
    out[int(0.1 * RATE):int(0.1 * RATE) + len(voice)] += voice * 0.9
    tune = [(1.9, 0.22, 67), (2.14, 0.22, 66), (2.38, 0.22, 65), (2.62, 0.9, 64)]
    for t0, length, note in tune:
        n = int(length * RATE)
        tone = square(note, n) * adsr(n, 0.005, 0.05, 0.8, 0.05)
        if length > 0.5:
            tt = seconds(n)
            tone = square(note, n) * adsr(n, 0.005, 0.1, 0.8, 0.3) * (1 + 0.1 * np.sin(2 * np.pi * 6 * tt))
        place(out, t0, tone, 0.22, -0.2)
        place(out, t0 + 0.005, square(note - 12, n, 1200.0) * adsr(n, 0.005, 0.05, 0.8, 0.05), 0.16, 0.2)
    yeah = announcer(spoken("Yeah!", 1.2, 72, start_speed=140), int(2.0 * RATE), reverb=0.5)
    start = int(4.2 * RATE)
    out[start:start + len(yeah)] += yeah
    n = int(4.6 * RATE)
    pad = np.zeros(n)
    for j, note in enumerate((48, 55, 60, 64, 67)):
        pad += additive(midi_hz(note), n, 14, cutoff=1400.0, phase_seed=700 + j)
    pad *= adsr(n, 0.4, 0.6, 0.6, 2.8)
    place(out, 4.25, pad, 0.12, -0.3)
    place(out, 4.27, pad, 0.12, 0.3)
    wet = stereo_reverb(out.mean(axis=1), 2.0, 0.5, 703)[:frames]
    out = out + 0.2 * wet
    out = fit(out, frames)
    return fade_edges(normalize(out, 0.89), 0.0, 1.0)


# ------------------------------------------------------------------------------------------------ main


def main():
    extra = lambda name, size: info_chunk([("INAM", name), ("ISFT", SOFTWARE)], size)  # noqa: E731
    # Each game sound is rendered at full level, then brought down to its place in the mix.
    write_wav("assets/sounds/GREAT_edit.wav", normalize(rating_voice("Great!", 40330, 60), PEAK_VOICE), 40330,
              extra("Great", 102))
    write_wav("assets/sounds/EXCELLENT_edit.wav", normalize(rating_voice("Excellent!", 46651, 64), PEAK_VOICE),
              46651, extra("Excellent", 102))
    write_wav("assets/sounds/PERFECT_edit.wav", normalize(rating_voice("Perfect!", 56086, 70), PEAK_VOICE),
              56086, extra("Perfect", 102))
    write_wav("assets/sounds/madeinzrb.wav", normalize(madeinzrb(144000), PEAK_JINGLE), 144000,
              extra("Made in ZRB", 138))
    write_wav("assets/sounds/vroomcade-15-game-over-yeah1.wav", normalize(game_over(401663), PEAK_JINGLE),
              401663)
    vowels = [(0, 300, 1800), (0.2, 450, 2300), (0.5, 850, 1500), (0.85, 500, 900), (1.0, 400, 800)]
    meows = [
        meow(62900, 0.95, [(0, 520), (0.35, 760), (1.0, 470)], vowels, 801, -0.2),
        meow(62900, 1.1, [(0, 650), (0.25, 900), (0.6, 820), (1.0, 560)], vowels, 802, 0.25, 0.025),
        meow(62900, 0.8, [(0, 430), (0.45, 600), (1.0, 380)],
             [(0, 320, 1600), (0.3, 700, 1700), (0.7, 600, 1100), (1.0, 380, 800)], 803, 0.05),
        meow(36691, 0.55, [(0, 700), (0.3, 980), (1.0, 640)], vowels, 804, -0.1, 0.02),
    ]
    for k, m in enumerate(meows, 1):
        write_wav("assets/sounds/shortmeow%d.wav" % k, normalize(m, PEAK_MEOW), len(m))
    write_ogg("quadrillo/sounds/beep.ogg", beep(3456), 3456, 128, 2000, "Beep")
    write_ogg("quadrillo/sounds/quadrillo.ogg", splash_jingle(109440), 109440, 128, 2001, "Quadrillo")


if __name__ == "__main__":
    main()
