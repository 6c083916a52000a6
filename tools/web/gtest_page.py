#!/usr/bin/python3
"""Runs a web test program's page (a GoogleTest program built for the browser) in headless Chromium.

    tools/web/gtest_page.py [--env NAME=VALUE ...] [--timeout S] PAGE [-- PROGRAM ARGUMENTS]

Serves PAGE's directory as tools/web/serve.py does (the program's threads need the cross-origin headers),
opens PAGE through Debian's chromium-driver (software GL, sound let through) with the arguments and the
environment in its address, and prints what the program prints as it prints it: the page posts each line
back to this server, since its thread runs the tests in one go and answers no script meanwhile. The exit
status is the program's own (GoogleTest's: 0 when every test passed); 1 when it stopped (an abort, an
uncaught error), ran no test or did not end within the time, with the reason.
"""

import argparse
import functools
import http.server
import os
import queue
import re
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402
import smoke  # noqa: E402


class ReportHandler(serve.IsolatedHandler):
    """Serves the page's files and takes its reports: POST qdr-report/<line|status|stopped>."""
    quiet = True
    reports = None

    def do_POST(self):
        kind = self.path.rsplit("/", 1)[-1]
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0)).decode("utf-8", "replace")
        self.reports.put((kind, body))
        self.send_response(204)
        self.end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page")
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=500)
    parser.add_argument("args", nargs=argparse.REMAINDER)
    opts = parser.parse_args()
    args = opts.args[1:] if opts.args[:1] == ["--"] else opts.args
    if not os.path.isfile(opts.page):
        sys.exit(f"{opts.page}: no such page (build the web tree first)")
    root, page = os.path.split(os.path.abspath(opts.page))
    query = urllib.parse.urlencode([("arg", a) for a in args] + [("env", e) for e in opts.env])

    reports = queue.Queue()
    handler = type("Handler", (ReportHandler,), {"reports": reports})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(handler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    status, why = None, f"the program did not end within {opts.timeout:.0f} s"
    ran = False
    with tempfile.TemporaryDirectory() as profile:
        driver = smoke.chromium(profile, sound=True)
        # The page loads on its own: the driver may not answer until the program is done.
        threading.Thread(target=lambda: driver.get(f"{address}{page}?{query}"), daemon=True).start()
        deadline = time.time() + opts.timeout
        while time.time() < deadline:
            try:
                kind, text = reports.get(timeout=max(0.1, deadline - time.time()))
            except queue.Empty:
                break
            if kind == "line":
                print(text, flush=True)
                ran = ran or re.match(r"\[  PASSED  \] [1-9][0-9]* tests?\.", re.sub(r"\x1b\[[0-9;]*m", "", text)) is not None
            elif kind == "status":
                status = int(text)
                break
            else:
                why = text
                break
        # A page stuck in its program may keep the driver from closing the browser: its driver is
        # stopped then, which ends the browser with it.
        closing = threading.Thread(target=driver.quit, daemon=True)
        closing.start()
        closing.join(15)
        if closing.is_alive():
            driver.service.stop()
    server.shutdown()
    if status == 0 and not ran:
        # A program whose main is never called ends with 0 too, having run none.
        print(f"{page}: the program ran no test", file=sys.stderr)
        return 1
    if status is not None:
        return status
    print(f"{page}: {why}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
