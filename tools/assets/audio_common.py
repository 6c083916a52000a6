"""Shared pieces of the sound generators: file writers and a few small synthesis helpers.

Everything here is deterministic: noise comes from numpy's legacy RandomState (whose stream numpy keeps
stable), filters are done in the frequency domain or in plain loops, and nothing reads the clock.
"""

import os
import struct
import subprocess
import tempfile

import numpy as np

RATE = 44100
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Mastering: the game's peaks, leaving the mix headroom. The music, a burst of overlapping meows and a
# voice can all sound at once; the meows are the quietest because they pile up. Whatever still sums past
# the mixer's knee it bends softly below full scale. (The engine's two sounds play alone and keep theirs.)
PEAK_MUSIC = 0.5
PEAK_VOICE = 0.5
PEAK_MEOW = 0.35
PEAK_JINGLE = 0.6


def rng(seed):
    return np.random.RandomState(seed)


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# ---------------------------------------------------------------------------------------------- writers


def to_pcm16(stereo):
    """float stereo (n, 2) in [-1, 1] -> interleaved little-endian int16 bytes."""
    clipped = np.clip(stereo, -1.0, 1.0)
    ints = np.round(clipped * 32767.0).astype("<i2")
    return ints.reshape(-1).tobytes()


def info_chunk(fields, total_size):
    """A RIFF LIST/INFO chunk of exactly total_size bytes (header included).

    fields: list of (four-char id, text). The last field's text is padded with spaces so the chunk
    comes out at the requested size; every sub-chunk keeps an even length as RIFF asks.
    """
    def sub(cid, text):
        data = text.encode("ascii") + b"\0"
        if len(data) % 2:
            data += b"\0"
        return cid.encode("ascii") + struct.pack("<I", len(data)) + data

    head = [sub(c, t) for c, t in fields[:-1]]
    last_id, last_text = fields[-1]
    used = 12 + sum(len(h) for h in head) + 8  # LIST hdr + "INFO" + others + last sub-chunk header
    room = total_size - used
    if room < len(last_text) + 1 or room % 2:
        raise ValueError("INFO chunk cannot be %d bytes" % total_size)
    data = last_text.encode("ascii").ljust(room - 1, b" ") + b"\0"
    body = b"INFO" + b"".join(head) + last_id.encode("ascii") + struct.pack("<I", len(data)) + data
    chunk = b"LIST" + struct.pack("<I", len(body)) + body
    assert len(chunk) == total_size
    return chunk


def wav_bytes(stereo, extra=b""):
    """16-bit PCM stereo WAV: 44-byte header, data chunk, then any extra chunks."""
    pcm = to_pcm16(stereo)
    fmt = struct.pack("<HHIIHH", 1, 2, RATE, RATE * 4, 4, 16)
    riff_size = 4 + (8 + len(fmt)) + (8 + len(pcm)) + len(extra)
    return (b"RIFF" + struct.pack("<I", riff_size) + b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(pcm)) + pcm + extra)


def write_file(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (rel, len(data)))


def write_wav(rel, stereo, frames, extra=b""):
    assert stereo.shape == (frames, 2), (rel, stereo.shape)
    write_file(rel, wav_bytes(stereo, extra))


def write_ogg(rel, stereo, frames, kbps, serial, title):
    """Vorbis through oggenc at a nominal rate; a fixed serial keeps the bytes reproducible."""
    assert stereo.shape == (frames, 2), (rel, stereo.shape)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.wav")
        dst = os.path.join(tmp, "out.ogg")
        with open(src, "wb") as f:
            f.write(wav_bytes(stereo))
        subprocess.run(["oggenc", "-Q", "-b", str(kbps), "--serial", str(serial), "-t", title,
                        "-a", "Zumbrivel", "-o", dst, src], check=True)
        with open(dst, "rb") as f:
            data = f.read()
    write_file(rel, data)


# -------------------------------------------------------------------------------------------- synthesis


def seconds(n):
    return np.arange(n) / RATE


def fft_filter(x, gain_of_hz):
    """Zero-phase filtering of a mono signal by a gain curve given as a function of frequency."""
    n = len(x)
    size = 1 << int(np.ceil(np.log2(max(n, 2))))
    spec = np.fft.rfft(x, size)
    freqs = np.fft.rfftfreq(size, 1.0 / RATE)
    return np.fft.irfft(spec * gain_of_hz(freqs), size)[:n]


def lowpass_gain(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / fc) ** (2 * order))


def highpass_gain(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (fc / np.maximum(f, 1e-3)) ** (2 * order))


def bandpass_gain(lo, hi, order=2):
    lp, hp = lowpass_gain(hi, order), highpass_gain(lo, order)
    return lambda f: lp(f) * hp(f)


def fft_convolve(x, ir):
    n = len(x) + len(ir) - 1
    size = 1 << int(np.ceil(np.log2(n)))
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[:n]


def reverb_ir(length_s, decay_s, seed, bright=6000.0):
    r = rng(seed)
    n = int(length_s * RATE)
    t = seconds(n)
    ir = r.standard_normal(n) * np.exp(-t / decay_s)
    ir = fft_filter(ir, lowpass_gain(bright, 1))
    ir[: int(0.01 * RATE)] *= np.linspace(0.0, 1.0, int(0.01 * RATE))
    return ir / np.sqrt(np.sum(ir * ir))


def stereo_reverb(mono, length_s, decay_s, seed):
    left = fft_convolve(mono, reverb_ir(length_s, decay_s, seed))
    right = fft_convolve(mono, reverb_ir(length_s, decay_s, seed + 1))
    return np.stack([left, right], axis=1)


def additive(freq, n, harmonics, amp_of_k=None, phase_seed=None, cutoff=None, odd_only=False):
    """Band-limited tone from its harmonics. freq may be a number or a per-sample array.

    amp_of_k(k) gives the weight of harmonic k (1/k: a saw). cutoff (number or per-sample array, Hz) applies
    a smooth low-pass per harmonic, which lets a note's brightness move over time.
    """
    freq = np.broadcast_to(np.asarray(freq, dtype=float), (n,))
    phase = np.cumsum(freq) / RATE * 2.0 * np.pi
    out = np.zeros(n)
    r = rng(phase_seed) if phase_seed is not None else None
    for k in range(1, harmonics + 1):
        if odd_only and k % 2 == 0:
            continue
        fk = freq * k
        if np.min(fk) >= RATE * 0.45:
            break
        a = (amp_of_k(k) if amp_of_k else 1.0 / k) * (fk < RATE * 0.45)
        if cutoff is not None:
            a = a / np.sqrt(1.0 + (fk / cutoff) ** 4)
        ph = r.uniform(0, 2 * np.pi) if r is not None else 0.0
        out += a * np.sin(k * phase + ph)
    return out


def adsr(n, attack, decay, sustain, release):
    """Envelope of n samples: attack/decay/release in seconds, release at the end of the note."""
    env = np.full(n, sustain, dtype=float)
    a = min(n, max(1, int(attack * RATE)))
    env[:a] = np.linspace(0.0, 1.0, a, endpoint=False)
    d = min(n - a, int(decay * RATE))
    if d > 0:
        env[a:a + d] = 1.0 - (1.0 - sustain) * (np.arange(d) / d)
    r = min(n, int(release * RATE))
    if r > 0:
        env[n - r:] *= np.linspace(1.0, 0.0, r)
    return env


def fade_edges(x, fade_in_s=0.002, fade_out_s=0.01):
    n = len(x)
    a = min(n, int(fade_in_s * RATE))
    b = min(n, int(fade_out_s * RATE))
    x = x.copy()
    if a:
        x[:a] *= np.linspace(0, 1, a)[:, None] if x.ndim == 2 else np.linspace(0, 1, a)
    if b:
        x[n - b:] *= np.linspace(1, 0, b)[:, None] if x.ndim == 2 else np.linspace(1, 0, b)
    return x


def pan(mono, position):
    """Constant-power pan, position in [-1 (left), 1 (right)]."""
    angle = (position + 1.0) * np.pi / 4.0
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=1)


def normalize(x, peak):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def fit(x, frames):
    """Cut or pad (with silence) to exactly frames samples."""
    if len(x) >= frames:
        return x[:frames]
    pad = np.zeros((frames - len(x),) + x.shape[1:])
    return np.concatenate([x, pad])
