#!/usr/bin/env python3
"""The game's window shows the game's icon.

Usage: WindowIcon.py <game> <Xvfb> <xprop> <icon png> <scratch dir>

The game starts on a virtual X server of its own; once its window stands, the window's _NET_WM_ICON (the
property a desktop reads the icon from) must hold the icon's size and its pixels, as non-premultiplied
ARGB words, exactly as the PNG decodes. The game is then killed: what it does at its end is other checks'
concern.
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from PIL import Image

from FailedStart import start_xvfb

# A sanitized game under load takes its time to open its window.
WINDOW_SECONDS = 120
ICON_SECONDS = 5


def expected_words(png):
    image = Image.open(png).convert("RGBA")
    words = [(a << 24) | (r << 16) | (g << 8) | b for r, g, b, a in image.getdata()]
    return image.width, image.height, words


def read_icon(xprop, display):
    """The game window's _NET_WM_ICON as numbers, [] while its window has none, None while it has no window."""
    done = subprocess.run([xprop, "-display", display, "-name", "Zumbrivel", "-notype", "-f", "_NET_WM_ICON",
                           "32c", "_NET_WM_ICON"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, timeout=30)
    if done.returncode != 0:
        return None
    if "=" not in done.stdout:
        return []
    return [int(v) for v in done.stdout.split("=", 1)[1].replace(",", " ").split()]


def main():
    game, xvfb, xprop, png, scratch = sys.argv[1:6]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    width, height, want = expected_words(png)
    server, display = start_xvfb(xvfb, None, True)
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               QDR_SAVE_DIR=os.path.join(scratch, "save"))
    env.pop("WAYLAND_DISPLAY", None)
    log = open(os.path.join(scratch, "game.log"), "w+")
    player = subprocess.Popen([game], env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        got = None
        deadline = time.monotonic() + WINDOW_SECONDS
        while not got and player.poll() is None and time.monotonic() < deadline:
            got = read_icon(xprop, display)
            if got == [] and deadline - time.monotonic() > ICON_SECONDS:
                # The icon is set as the window is made: a window without one for long has none.
                deadline = time.monotonic() + ICON_SECONDS
            if not got:
                time.sleep(0.2)
        if not got:
            log.seek(0)
            print(f"{'no window of the game' if got is None else 'the window has no icon'} "
                  f"(game status {player.poll()}):\n{log.read()}")
            return 1
        if got[:2] != [width, height]:
            print(f"the icon is {got[:2]}, want {[width, height]}")
            return 1
        pixels = got[2:2 + width * height]
        if len(got) != 2 + width * height:
            print(f"the property holds {len(got)} numbers, want {2 + width * height}: one icon alone")
            return 1
        wrong = [i for i in range(len(want)) if pixels[i] != want[i]]
        if wrong:
            i = wrong[0]
            print(f"{len(wrong)} pixels differ from {png}; the first at ({i % width}, {i // width}): "
                  f"{pixels[i]:#010x}, want {want[i]:#010x}")
            return 1
        print(f"the window's icon is {png}, {width} x {height}")
        return 0
    finally:
        if player.poll() is None:
            player.send_signal(signal.SIGKILL)
        player.wait()
        log.close()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
