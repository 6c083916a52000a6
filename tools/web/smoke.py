#!/usr/bin/python3
"""Loads a web build's page in headless Chromium and checks that it starts and draws.

    tools/web/smoke.py [--menu | --no-webgl] [--shots DIR] [BUILD_DIR]      (default: build/web)

Serves BUILD_DIR as tools/web/serve.py does and opens the page through Debian's chromium-driver (software
GL) as a player's first visit: the browser's own autoplay rules, and a click where the page asks for one.

By default it passes when the page is cross-origin isolated, shows no error line, the canvas (read back
from the browser's own screenshot of it) shows the engine's splash (its green logo) within 20 s, and the
console holds no error. With --menu the canvas must then show the game's menu (its items drawn in the
bottom right corner) within 90 s more (the intro moves on at the end of its jingle, which a held-back
audio context never reaches, so the page must have asked for the click that lets it play).

With --no-webgl the browser runs with WebGL turned off: the check passes when the page shows its error
line within 20 s of the gesture, in the desktop's form of a failed context ("No WebGL 2 context: <why>")
with a reason a player can act on (WebGL 2 is turned off in this browser), and the page still answers
(nothing hangs).

--shots DIR keeps the canvas as PNG files there (splash.png, menu.png; last.png, the last one read, when
one did not show). Exit status 0 on a pass, 1 otherwise.
"""

import argparse
import contextlib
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


def serve_quietly(root):
    """Serves root on a free port of 127.0.0.1 from a thread: (the server, the page's address)."""
    serve.IsolatedHandler.quiet = True
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(serve.IsolatedHandler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def chromium(profile, webgl=True, sound=False):
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for arg in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                f"--user-data-dir={profile}", "--window-size=1400,900"]:
        opts.add_argument(arg)
    # The figures and the played game let the page sound from the start, as a player's click would.
    if sound:
        opts.add_argument("--autoplay-policy=no-user-gesture-required")
    if not webgl:
        opts.add_argument("--disable-webgl")
        opts.add_argument("--disable-webgl2")
    if os.getuid() == 0:
        opts.add_argument("--no-sandbox")
    opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


@contextlib.contextmanager
def page(root, webgl=True):
    """root served and its page opened in a browser of its own profile: (the browser, the page's address),
    both gone after the block."""
    server, url = serve_quietly(root)
    profile = tempfile.mkdtemp(prefix="qdr-web-smoke-")
    driver = chromium(profile, webgl=webgl)
    try:
        driver.get(url)
        yield driver, url
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)


def console_errors(driver, failures):
    for entry in driver.get_log("browser"):
        if entry["level"] == "SEVERE":
            failures.append(f"console: {entry['message']}")


def canvas(driver):
    png = driver.find_element("id", "canvas").screenshot_as_png
    return Image.open(io.BytesIO(png)).convert("RGB")


def splash_pixels(image):
    """Pixels near the splash logo's green (0, 187, 45 give or take)."""
    return sum(count for count, (r, g, b) in image.getcolors(1 << 22) if r < 40 and g > 150 and b < 90)


def lit_pixels(image):
    return sum(count for count, (r, g, b) in image.getcolors(1 << 22) if r + g + b > 60)


def menu_drawn(image):
    """The menu: most of the canvas drawn (the splash and the intro's logos leave it dark around them) and
    its items' light text in the bottom right corner, which no logo reaches."""
    width, height = image.size
    if lit_pixels(image) < width * height * 3 // 4:
        return False
    corner = image.crop((width * 4 // 5, height * 17 // 20, width, height))
    light = sum(count for count, (r, g, b) in corner.getcolors(1 << 22) if min(r, g, b) > 200)
    return light > 200


def page_error(driver):
    return driver.execute_script(
        "const e = document.getElementById('error'); return e && !e.hidden ? e.textContent : ''")


def give_gesture(driver):
    """Clicks the page's "click or press a key to start" while it shows, as a player does."""
    if driver.execute_script("const s = document.getElementById('start'); return !!s && s.offsetParent !== null"):
        driver.find_element("id", "start").click()
        return True
    return False


def wait_for(driver, seconds, seen, failures):
    """Polls seen(image) until it holds, the page shows an error line or the time runs out: (held, the
    last image)."""
    deadline = time.time() + seconds
    image = None
    while time.time() < deadline:
        give_gesture(driver)
        error = page_error(driver)
        if error:
            failures.append(f"the page shows an error: {error}")
            return False, image
        image = canvas(driver)
        if seen(image):
            return True, image
        time.sleep(0.5)
    return False, image


def check_game(driver, menu_too, shots, failures):
    if not driver.execute_script("return self.crossOriginIsolated"):
        failures.append("the page is not cross-origin isolated")
    seen, splash = wait_for(driver, 20, splash_pixels, failures)
    if shots and splash is not None:
        splash.save(os.path.join(shots, "splash.png" if seen else "last.png"))
    if not seen:
        if not failures:
            failures.append("the canvas showed no splash within 20 s")
        return
    if not menu_too:
        return
    seen, menu = wait_for(driver, 90, menu_drawn, failures)
    if shots and menu is not None:
        menu.save(os.path.join(shots, "menu.png" if seen else "last.png"))
    if not seen and not failures:
        failures.append("the canvas showed no menu within 90 s of the splash")


# What the page says when the browser gives it no WebGL 2, before the raw reason.
NO_WEBGL_LINE = "No WebGL 2 context: WebGL 2 is turned off in this browser"


def check_no_webgl(driver, failures):
    deadline = time.time() + 20
    error = ""
    while time.time() < deadline and not error:
        give_gesture(driver)
        error = page_error(driver)
        time.sleep(0.25)
    if not error:
        failures.append("without WebGL the page showed no error line within 20 s")
    elif NO_WEBGL_LINE not in error:
        failures.append(f"without WebGL the page says {error!r}, expected a line with {NO_WEBGL_LINE!r}")
    # A page that hangs in a loop of its own answers no script.
    try:
        driver.set_script_timeout(5)
        driver.execute_async_script("arguments[0](1)")
    except Exception as e:  # noqa: BLE001
        failures.append(f"without WebGL the page no longer answers: {e}")
    return error


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", nargs="?", default="build/web")
    parser.add_argument("--menu", action="store_true")
    parser.add_argument("--no-webgl", action="store_true")
    parser.add_argument("--shots")
    args = parser.parse_args()
    failures = []
    error = ""
    with page(args.dir, webgl=not args.no_webgl) as (driver, url):
        if args.no_webgl:
            error = check_no_webgl(driver, failures)
        else:
            check_game(driver, args.menu, args.shots, failures)
            console_errors(driver, failures)
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        if args.no_webgl:
            print(f"{url}: without WebGL the page says: {error}")
        else:
            print(f"{url}: the page started and drew the splash" + (" and the menu" if args.menu else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
