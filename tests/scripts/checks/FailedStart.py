#!/usr/bin/env python3
"""A failed start leaves no process behind, and a start under an address-space limit fails only with its line.

Usage: FailedStart.py <game> <Xvfb> <xwininfo> <xkill> <scratch dir> <plain|sanitized>

The game starts on a virtual X server without GLX, so its window cannot open: it prints its error line
and shows the error box. The box's processes must end with the game, whether the game is terminated
(SIGTERM) or killed (SIGKILL) while the box is up. Started as a player starts it where no display can be
reached (no SDL_VIDEODRIVER; DISPLAY unset, or naming a display no server listens on), the game must not
play on SDL's headless fallback: it prints its error line and ends by itself within seconds, as no box can
show. On a server
with GLX that refuses indirect contexts, a GL library told to render indirectly makes the server answer
the context's creation with a protocol error: that too is a window that cannot open, with its line and its
box, and once the box is gone the game ends with its status, not in Xlib's report. On a server without the X core
fonts SDL's box asks for (the xvfb package without its recommended ones brings none) and without zenity,
no box can show: the game prints its line and ends with 255 within a second, leaving no window. Under an address-space
limit (RLIMIT_AS, `ulimit -v`), from far below what the game and its GL driver need to just above it, on
the X server with GLX and on the offscreen driver, the game either plays or prints its error line, shows
its box where one can show and ends with 255, never dying silently; far below, the line names the limit.
A sanitized game cannot start under any such limit (its shadow memory alone is terabytes of address
space): those cases run only with a plain build. This script is a child subreaper, so whatever the game
leaves behind becomes its child and is found, then killed.
"""
import ctypes
import os
import resource
import select
import shutil
import signal
import subprocess
import sys
import time

PR_SET_CHILD_SUBREAPER = 36
LIBRARY_LINE = "Error: The OpenGL library could not load: "
WINDOW_LINE = "Error: The OpenGL window could not open: "
# Closing the box is not a signal to the game: it goes on to its own end.
DISMISS = "dismiss"
# Address-space limits, MiB: far below what the game needs, below, at and just above the figure under which
# it does not try its GL window.
ADDRESS_LIMITS_MIB = (192, 448, 640, 768)
# How long a game under a limit must keep playing to count as playing.
PLAYING_SECONDS = 4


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


def start_xvfb(xvfb, fonts, glx):
    """A server on a free display, without GLX or with GLX but no indirect contexts; its font path lets
    SDL's box find the font it asks for, unless `fonts` is None (the built-in fonts alone)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        [xvfb, "-displayfd", str(write_end), "-screen", "0", "640x480x24"] +
        (["-iglx"] if glx else ["-extension", "GLX"]) +
        ["-nolisten", "tcp", "-noreset", "-fp", f"built-ins,{fonts}" if fonts else "built-ins"],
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


def box_windows(xwininfo, display):
    """Ids of the windows captioned "Error"."""
    tree = subprocess.run([xwininfo, "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=10).stdout
    return [line.split()[0] for line in tree.splitlines() if '"Error"' in line]


def box_shown(xwininfo, display):
    return bool(box_windows(xwininfo, display))


def close_box(xwininfo, xkill, display):
    """Closes the box's connection to the server, as a window manager closes a client that does not
    answer; the box gives up and the game goes on."""
    for window in box_windows(xwininfo, display):
        subprocess.run([xkill, "-id", window], env=dict(os.environ, DISPLAY=display),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)


def free_display():
    """A display number no X server listens on (no socket, abstract or in /tmp, and no lock file)."""
    with open("/proc/net/unix") as f:
        sockets = f.read()
    for number in range(119, 1000):
        names = (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock")
        if not any(os.path.exists(name) for name in names) and f"@{names[0]}\n" not in sockets:
            return f":{number}"
    raise RuntimeError("no free display number")


def game_env(scratch, display, extra, driver):
    """The game's environment: `driver` as SDL_VIDEODRIVER, or none as a player has (the test tree's
    offscreen driver dropped). No Wayland compositor is reachable: its default socket lies in an empty
    runtime directory."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", QDR_SAVE_DIR=os.path.join(scratch, "save"), **extra)
    env.pop("SDL_VIDEODRIVER", None)
    if driver:
        env["SDL_VIDEODRIVER"] = driver
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env["XDG_RUNTIME_DIR"] = runtime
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


def run_case(case, game, scratch, display, tools, exclude, ending, failures, extra_env=None, driver="x11",
             seconds=60):
    """Runs the game until it ends (by itself within `seconds`, or by `ending` once its box is up) and
    returns its standard error."""
    xwininfo, xkill = tools
    err_path = os.path.join(scratch, f"{case}.err")
    with open(err_path, "w") as err:
        proc = subprocess.Popen([game], env=game_env(scratch, display, extra_env or {}, driver),
                                cwd=os.path.dirname(game), stdout=subprocess.DEVNULL, stderr=err)
    try:
        if ending is not None:
            shown = wait_until(lambda: proc.poll() is not None or box_shown(xwininfo, display), 120, 0.1)
            if proc.poll() is not None or not shown:
                failures.append(f"{case}: no error box came up (game status {proc.poll()})")
            elif ending == DISMISS:
                close_box(xwininfo, xkill, display)
            else:
                proc.send_signal(ending)
        try:
            status = proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            proc.kill()
            status = proc.wait()
            failures.append(f"{case}: the game did not end within {seconds} s")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    check_leftovers(case, exclude, failures)
    want = 255 if ending in (None, DISMISS) else -ending
    if status != want:
        failures.append(f"{case}: game status {status}, want {want}")
    with open(err_path) as f:
        err = f.read()
    return err


def window_shown(xwininfo, display, title):
    tree = subprocess.run([xwininfo, "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=10).stdout
    return f'"{title}"' in tree


def run_limited(case, game, scratch, display, tools, exclude, limit_mib, failures):
    """Starts the game with its address space limited to `limit_mib` MiB, on `display` (None: the offscreen
    driver). Returns "plays" once it has played for PLAYING_SECONDS (then ended by SIGTERM, after which it
    quits with 0), else its error line once it has ended with 255, the box (where it came up) dismissed;
    any other end is a failure and gives None."""
    xwininfo, xkill = tools
    limit = limit_mib << 20
    err_path = os.path.join(scratch, f"{case}.err")
    env = game_env(scratch, display, {}, "x11" if display else "offscreen")
    with open(err_path, "w") as err:
        proc = subprocess.Popen([game], env=env, cwd=os.path.dirname(game), stdout=subprocess.DEVNULL,
                                stderr=err,
                                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
    playing_since = None
    outcome = None
    try:
        deadline = time.monotonic() + 120
        while proc.poll() is None and time.monotonic() < deadline:
            if display and box_shown(xwininfo, display):
                close_box(xwininfo, xkill, display)
                break
            if playing_since is None and (not display or window_shown(xwininfo, display, "Zumbrivel")):
                playing_since = time.monotonic()
            if playing_since is not None and time.monotonic() - playing_since >= PLAYING_SECONDS:
                outcome = "plays"
                proc.terminate()
                break
            time.sleep(0.1)
        try:
            status = proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            failures.append(f"{case}: the game did not end")
            return None
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    check_leftovers(case, exclude, failures)
    with open(err_path) as f:
        lines = [line for line in f.read().splitlines() if line.startswith("Error: ")]
    if outcome == "plays":
        if status != 0 or lines:
            failures.append(f"{case}: played, then ended with status {status} and {lines}")
            return None
        return outcome
    if status != 255 or not lines:
        failures.append(f"{case}: ended with status {status} and error lines {lines}, want a game that "
                        "plays or its error line and 255")
        return None
    return lines[0]


def check_address_limits(game, scratch, display, tools, exclude, failures):
    for driver_display, driver in ((display, "x11"), (None, "offscreen")):
        outcomes = {}
        for limit_mib in ADDRESS_LIMITS_MIB:
            case = f"{driver} under {limit_mib} MiB of address space"
            outcomes[limit_mib] = run_limited(case, game, scratch, driver_display, tools, exclude, limit_mib,
                                              failures)
        lowest, highest = ADDRESS_LIMITS_MIB[0], ADDRESS_LIMITS_MIB[-1]
        if outcomes[lowest] is not None and f" {lowest} MiB" not in outcomes[lowest]:
            failures.append(f"{driver} under {lowest} MiB: the outcome names no limit: {outcomes[lowest]}")
        if outcomes[highest] not in (None, "plays"):
            failures.append(f"{driver} under {highest} MiB: the game does not play: {outcomes[highest]}")


def check_error_line(case, err, prefix, what, failures):
    lines = [line for line in err.splitlines() if line.startswith("Error: ")]
    if not lines or not lines[0].startswith(prefix) or len(lines[0]) == len(prefix):
        failures.append(f"{case}: the error line names no {what}: {lines}")


def stop_server(server):
    server.terminate()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


def main():
    game, xvfb, xwininfo, xkill, scratch, build = sys.argv[1:7]
    tools = (xwininfo, xkill)
    failures = []
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    become_subreaper()
    fonts = os.path.join(scratch, "fonts")
    write_fonts(fonts)
    servers = []
    try:
        server, display = start_xvfb(xvfb, fonts, glx=False)
        servers.append(server)
        exclude = {server.pid}
        for case, ending in (("terminated", signal.SIGTERM), ("killed", signal.SIGKILL)):
            err = run_case(case, game, scratch, display, tools, exclude, ending, failures)
            check_error_line(case, err, LIBRARY_LINE, "GL library and SDL's reason", failures)
            if box_shown(xwininfo, display):
                failures.append(f"{case}: the error box is still on the display")
        # No font for SDL's box and no zenity: the line and 255 at once, and no window left.
        if shutil.which("zenity"):
            print("zenity is installed, so a box shows without the X core fonts: that case is not run")
        else:
            server, bare = start_xvfb(xvfb, None, glx=False)
            servers.append(server)
            exclude.add(server.pid)
            case = "no font for the box"
            # A box that waited would never end; 10 s leaves a sanitized start on a loaded machine its time.
            err = run_case(case, game, scratch, bare, tools, exclude, None, failures, seconds=10)
            check_error_line(case, err, LIBRARY_LINE, "GL library and SDL's reason", failures)
            if box_shown(xwininfo, bare) or window_shown(xwininfo, bare, "Zumbrivel"):
                failures.append(f"{case}: a window is left on the display")
        # No display reachable, started as a player starts it: SDL's fallback to a driver that shows
        # nothing is refused, no box can show, and the game ends by itself with its status.
        for case, no_display in (("DISPLAY unset", None), ("no server", free_display())):
            err = run_case(case, game, scratch, no_display, tools, exclude, None, failures, driver=None,
                           seconds=10)
            check_error_line(case, err, "Error: SDL could not start: ", "reason", failures)
        # A GL library that loads but whose context the server refuses with a protocol error.
        server, display = start_xvfb(xvfb, fonts, glx=True)
        servers.append(server)
        exclude.add(server.pid)
        case = "refused context"
        err = run_case(case, game, scratch, display, tools, exclude, DISMISS, failures,
                       {"LIBGL_ALWAYS_INDIRECT": "1"})
        check_error_line(case, err, WINDOW_LINE, "protocol error", failures)
        if "X Error of failed request" in err:
            failures.append(f"{case}: Xlib's default handler reported the error: {err!r}")
        if box_shown(xwininfo, display):
            failures.append(f"{case}: the error box is still on the display")
        if build == "plain":
            check_address_limits(game, scratch, display, tools, exclude, failures)
        else:
            print("the starts under an address-space limit need a plain build: not run")
    finally:
        for server in servers:
            stop_server(server)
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
