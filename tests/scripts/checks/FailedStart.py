#!/usr/bin/env python3
"""A failed start leaves no process behind.

Usage: FailedStart.py <game> <Xvfb> <xwininfo> <scratch dir>

The game starts on a virtual X server without GLX, so its window cannot open: it prints its error line
and shows the error box. The box's processes must end with the game, whether the game is terminated
(SIGTERM) or killed (SIGKILL) while the box is up, or ends by itself because no box can show. This script
is a child subreaper, so whatever the game leaves behind becomes its child and is found, then killed.
"""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
LIBRARY_LINE = "Error: The OpenGL library could not load: "


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def living_children(exclude):
    """Pids of this process's children that still run (zombies are reaped on the way)."""
    me = os.getpid()
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in exclude:
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command may hold spaces and parentheses: the fields follow the last ")".
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) != me:
            continue
        if fields[0] == "Z":
            try:
                os.waitpid(int(name), os.WNOHANG)
            except ChildProcessError:
                pass
        else:
            found.append(int(name))
    return found


def wait_until(predicate, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while True:
        if predicate():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(step)


def start_xvfb(xvfb, fonts):
    """A server without GLX on a free display; its font path lets SDL's box find the font it asks for."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        [xvfb, "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-extension", "GLX",
         "-nolisten", "tcp", "-noreset", "-fp", f"built-ins,{fonts}"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    try:
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 30)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                server.kill()
                server.wait()
                raise RuntimeError("Xvfb did not start")
            number += chunk
    finally:
        os.close(read_end)
    return server, ":" + number.decode().strip()


def write_fonts(directory):
    # The built-in font under the name SDL's box looks for (its pattern wants a normal width).
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "fonts.dir"), "w") as f:
        f.write("0\n")
    with open(os.path.join(directory, "fonts.alias"), "w") as f:
        f.write("-misc-fixed-medium-r-normal--13-120-75-75-c-60-iso8859-1 "
                "-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1\n")


def box_shown(xwininfo, display):
    tree = subprocess.run([xwininfo, "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=10).stdout
    return '"Error"' in tree


def game_env(scratch, display):
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               QDR_SAVE_DIR=os.path.join(scratch, "save"))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    return env


def check_leftovers(case, exclude, failures):
    """Fails the case for every process still running after the game, and ends each by its pid."""
    left = []
    wait_until(lambda: not living_children(exclude), 5)
    for pid in living_children(exclude):
        left.append(pid)
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    if left:
        failures.append(f"{case}: processes left behind after the game ended: {left}")
    wait_until(lambda: not living_children(exclude), 5)


def run_case(case, game, scratch, display, xwininfo, exclude, ending, failures):
    err_path = os.path.join(scratch, f"{case}.err")
    with open(err_path, "w") as err:
        proc = subprocess.Popen([game], env=game_env(scratch, display), cwd=os.path.dirname(game),
                                stdout=subprocess.DEVNULL, stderr=err)
    try:
        if ending is not None:
            shown = wait_until(lambda: proc.poll() is not None or box_shown(xwininfo, display), 120, 0.1)
            if proc.poll() is not None or not shown:
                failures.append(f"{case}: no error box came up (game status {proc.poll()})")
            else:
                proc.send_signal(ending)
        try:
            status = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            status = proc.wait()
            failures.append(f"{case}: the game did not end")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    check_leftovers(case, exclude, failures)
    want = -ending if ending is not None else 255
    if status != want:
        failures.append(f"{case}: game status {status}, want {want}")
    with open(err_path) as f:
        err = f.read()
    return err


def main():
    game, xvfb, xwininfo, scratch = sys.argv[1:5]
    failures = []
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    become_subreaper()
    fonts = os.path.join(scratch, "fonts")
    write_fonts(fonts)
    server, display = start_xvfb(xvfb, fonts)
    try:
        exclude = {server.pid}
        for case, ending in (("terminated", signal.SIGTERM), ("killed", signal.SIGKILL)):
            err = run_case(case, game, scratch, display, xwininfo, exclude, ending, failures)
            lines = [line for line in err.splitlines() if line.startswith("Error: ")]
            if not lines or not lines[0].startswith(LIBRARY_LINE) or len(lines[0]) == len(LIBRARY_LINE):
                failures.append(f"{case}: the error line names no GL library and SDL's reason: {lines}")
            if box_shown(xwininfo, display):
                failures.append(f"{case}: the error box is still on the display")
        # No display at all: no box can show, and the game ends by itself with its status.
        err = run_case("no display", game, scratch, None, xwininfo, exclude, None, failures)
        if not any(line.startswith("Error: SDL could not start: ") for line in err.splitlines()):
            failures.append(f"no display: no error line in {err!r}")
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
        for pid in living_children(set()):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    print("a failed start leaves no process behind")
    return 0


if __name__ == "__main__":
    sys.exit(main())
