#!/usr/bin/python3
"""Loads a web build's page in headless Chromium and checks that it starts and draws.

    tools/web/smoke.py [DIR]      (default: build/web)

Serves DIR as tools/web/serve.py does, opens the page through Debian's chromium-driver (software GL),
gives the gesture the page may ask for, and passes when the page is cross-origin isolated, shows no
error line, the canvas (read back from the browser's own screenshot of it) shows the engine's splash
(its green logo) within 20 s, and the console holds no error. Exit status 0 on a pass, 1 otherwise.
"""

import functools
import http.server
import io
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

from PIL import Image  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402


def chromium(profile):
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for arg in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                f"--user-data-dir={profile}", "--window-size=1400,900"]:
        opts.add_argument(arg)
    if os.getuid() == 0:
        opts.add_argument("--no-sandbox")
    opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


def splash_pixels(driver):
    """Pixels of the canvas near the splash logo's green (0, 187, 45 give or take)."""
    png = driver.find_element("id", "canvas").screenshot_as_png
    image = Image.open(io.BytesIO(png)).convert("RGB")
    return sum(count for count, (r, g, b) in image.getcolors(1 << 22) if r < 40 and g > 150 and b < 90)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    serve.IsolatedHandler.quiet = True
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(serve.IsolatedHandler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    profile = tempfile.mkdtemp(prefix="qdr-web-smoke-")
    failures = []
    driver = chromium(profile)
    try:
        driver.get(url)
        if not driver.execute_script("return self.crossOriginIsolated"):
            failures.append("the page is not cross-origin isolated")
        deadline = time.time() + 20
        seen = 0
        while time.time() < deadline and not seen:
            if driver.execute_script("return !document.getElementById('start').hidden"):
                driver.find_element("id", "start").click()
            error = driver.execute_script("return document.getElementById('error').textContent")
            if error:
                failures.append(f"the page shows an error: {error}")
                break
            time.sleep(0.5)
            seen = splash_pixels(driver)
        if not seen and not failures:
            failures.append("the canvas showed no splash within 20 s")
        for entry in driver.get_log("browser"):
            if entry["level"] == "SEVERE":
                failures.append(f"console: {entry['message']}")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"{url}: the page started and drew the splash")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
