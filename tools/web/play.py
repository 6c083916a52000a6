#!/usr/bin/python3
"""Plays the scripted game's page (tests/web/PlayPage.cpp) to its end in headless Chromium.

    tools/web/play.py [--timeout S] PAGE_DIR

Serves PAGE_DIR as tools/web/serve.py does and opens its page through Debian's chromium-driver (software
GL), with sound let through from the start. The program plays the desktop's scripted game and checks it as
the desktop does; once the game has ended its loop it prints its outcome on the console, lines starting
"play page: ", the last of them "passed" or "failed". The check passes when that last line says passed,
the page shows no error line and the console holds no error. Exit status 0 on a pass, 1 otherwise.
"""

import argparse
import json
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smoke  # noqa: E402

PREFIX = "play page: "
# chromedriver gives a console.log as "<script> <line>:<column> <the text as a JSON string>".
LOGGED = re.compile(r'^\S+ \d+:\d+ ("(?:[^"\\]|\\.)*")$')


def text_of(entry):
    match = LOGGED.match(entry["message"])
    if not match:
        return entry["message"]
    try:
        return json.loads(match.group(1))
    except ValueError:
        return match.group(1)


def play(root, timeout, prelude=None, kept=None):
    """Plays the page once: (the program's "play page: " lines without the prefix, the failures). A
    `prelude` script runs in the page before its own; with `kept` (a dict), kept["value"] is what the
    page's self.qdrKept() gives once the outcome is told (the figures' per-frame record)."""
    server, url = smoke.serve_quietly(root)
    profile = tempfile.mkdtemp(prefix="qdr-web-play-")
    failures, lines, printed = [], [], []
    driver = smoke.chromium(profile)
    try:
        if prelude:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": prelude})
        driver.get(url)
        deadline = time.time() + timeout
        outcome = None
        while outcome is None and time.time() < deadline:
            smoke.give_gesture(driver)
            error = smoke.page_error(driver)
            if error:
                failures.append(f"the page shows an error: {error}")
                break
            for entry in driver.get_log("browser"):
                text = text_of(entry)
                printed.append(text)
                if entry["level"] == "SEVERE":
                    failures.append(f"console: {entry['message']}")
                for line in text.splitlines():
                    if line.startswith(PREFIX):
                        lines.append(line[len(PREFIX):])
                        if line[len(PREFIX):] in ("passed", "failed"):
                            outcome = line[len(PREFIX):]
            time.sleep(0.5)
        if kept is not None and outcome is not None:
            kept["value"] = driver.execute_script("return self.qdrKept ? self.qdrKept() : null")
        if outcome is None and not failures:
            failures.append(f"the page told no outcome within {timeout} s")
        elif outcome == "failed":
            failures.append("the scripted game failed its checks:\n  " + "\n  ".join(printed[-60:]))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    return lines, failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("--timeout", type=float, default=480)
    args = parser.parse_args()
    lines, failures = play(args.dir, args.timeout)
    for line in lines:
        print(line)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
