#!/usr/bin/env python3
"""The game's command line, run as a player's shell runs it.

Usage: CommandLine.py <game> <version> <scratch dir>

`--help` prints the usage on the standard output and exits 0, `--version` prints "zumbrivel <version>" and
exits 0, an unknown option prints "zumbrivel: unknown option '<it>'" and the usage on the standard error
and exits 2, and an answer that cannot be written (a full disk) exits 1. None of them starts the game: the
runs have no display, on which a started game ends with its "Error: SDL could not start" line and 255, and
a home and a save directory of their own, in which nothing may appear. Without arguments the game starts
as before, and ends so.
"""
import os
import shutil
import subprocess
import sys

USAGE_START = "Usage: zumbrivel "


def run(game, args, env, stdout=subprocess.PIPE):
    done = subprocess.run([game] + args, env=env, stdout=stdout, stderr=subprocess.PIPE, text=True,
                          timeout=60)
    return done.returncode, done.stdout if stdout == subprocess.PIPE else "", done.stderr


def main():
    game, version, scratch = sys.argv[1:4]
    shutil.rmtree(scratch, ignore_errors=True)
    home = os.path.join(scratch, "home")
    save = os.path.join(scratch, "save")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, QDR_SAVE_DIR=save)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_DATA_HOME"):
        env.pop(name, None)

    failures = []

    def expect(what, got, want):
        if got != want:
            failures.append(f"{what}: got {got!r}, want {want!r}")

    status, usage, err = run(game, ["--help"], env)
    expect("--help status", status, 0)
    expect("--help standard error", err, "")
    if not usage.startswith(USAGE_START) or "--help" not in usage or "--version" not in usage:
        failures.append(f"--help: no usage naming both options: {usage!r}")

    cases = [
        (["--version"], 0, f"zumbrivel {version}\n", ""),
        (["--version", "--help"], 0, usage, ""),
        (["--bogus"], 2, "", "zumbrivel: unknown option '--bogus'\n" + usage),
        (["--help", "-v"], 2, "", "zumbrivel: unknown option '-v'\n" + usage),
    ]
    for args, want_status, want_out, want_err in cases:
        status, out, err = run(game, args, env)
        line = " ".join(args)
        expect(f"{line} status", status, want_status)
        expect(f"{line} standard output", out, want_out)
        expect(f"{line} standard error", err, want_err)

    with open("/dev/full", "w") as full:
        for option in ("--help", "--version"):
            status, _, err = run(game, [option], env, stdout=full)
            expect(f"{option} into a full disk: status", status, 1)
            expect(f"{option} into a full disk: standard error", err,
                   "zumbrivel: cannot write to the standard output\n")

    expect("files made by the answers", (os.path.exists(save), os.listdir(home)), (False, []))

    # Without arguments the game starts: here, with no display to reach, it ends with its line (SDL's Wayland
    # probe may say something first).
    status, _, err = run(game, [], env)
    expect("no arguments: status", status, 255)
    if not any(line.startswith("Error: SDL could not start: ") for line in err.splitlines()):
        failures.append(f"no arguments: the game did not start as before: {err!r}")

    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("the command line answers as documented")
    return 0


if __name__ == "__main__":
    sys.exit(main())
