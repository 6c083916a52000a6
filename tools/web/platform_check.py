#!/usr/bin/python3
"""Checks the web build's platform in headless Chromium: storage, failures of the page.

    tools/web/platform_check.py [DIR]      (default: build/web)

- storage: the volume lowered in the tray ("-") is in the browser's IndexedDB, and after a reload the
  next "-" lowers it from there (the slot was read back before the game started);
- volume taps: "-" pressed four times, 0.5 to 1 s apart, lowers the volume four steps, each press kept
  (the tray writes the slot once, when it has slid away a second after the last press);
- a hidden page (visibilitychange): the focus-lost screen dims the game, gone once the page shows again;
- the menu takes keys: Down to Quit and Enter, and the page then says that the game has ended;
- refused storage (no IndexedDB): the game still draws its splash and the console says once that the
  slot cannot be opened;
- no WebGL (Chromium with --disable-webgl): the page shows the error line, within 20 s;
- a missing and a damaged .wasm: the page says which, within 20 s.
Exit status 0 when every check passes, 1 otherwise.
"""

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
import smoke  # noqa: E402

from PIL import Image, ImageStat  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

# What the page's storage script keeps: IDBFS's database of the data folder.
READ_SAVED_VOLUME = """
const done = arguments[arguments.length - 1];
const open = indexedDB.open("/home/web_user/.local/share");
// Neither made here nor held open: either would hold up the page's own opening of it.
open.onupgradeneeded = () => open.transaction.abort();
open.onerror = () => done(null);
open.onsuccess = () => {
  const db = open.result;
  if (!db.objectStoreNames.contains("FILE_DATA")) { db.close(); done(null); return; }
  const all = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA").getAll();
  all.onerror = () => { db.close(); done(null); };
  all.onsuccess = () => {
    db.close();
    for (const entry of all.result) {
      if (!entry || !entry.contents) continue;
      try {
        const record = JSON.parse(new TextDecoder().decode(entry.contents));
        if (typeof record.volume === "number") { done(record.volume); return; }
      } catch (e) {}
    }
    done(null);
  };
};
"""


def serve_dir(root):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(serve.IsolatedHandler, directory=root))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def browser(profile, extra=()):
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for arg in ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                f"--user-data-dir={profile}", "--window-size=1400,900", *extra]:
        opts.add_argument(arg)
    if os.getuid() == 0:
        opts.add_argument("--no-sandbox")
    opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)


@contextlib.contextmanager
def session(extra=()):
    """A browser of its own profile, gone after the block."""
    profile = tempfile.mkdtemp(prefix="qdr-web-check-")
    driver = browser(profile, extra)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def start(driver, url, wait=30):
    """Opens the page and gives its gesture; the splash seen, or the page's error line."""
    driver.get(url)
    deadline = time.time() + wait
    while time.time() < deadline:
        if driver.execute_script("return !document.getElementById('start').hidden"):
            driver.find_element("id", "start").click()
        error = driver.execute_script("return document.getElementById('error').textContent")
        if error:
            return error
        if smoke.splash_pixels(smoke.canvas(driver)):
            return None
        time.sleep(0.5)
    return "no splash within %d s" % wait


def started(driver, url, what, failures):
    """Starts the page; False, with the failure noted, when the game does not start."""
    error = start(driver, url)
    if error:
        failures.append(f"{what}: the game did not start: {error}")
    return not error


def press(driver, key, times=1):
    for _ in range(times):
        ActionChains(driver).send_keys(key).perform()
        time.sleep(0.3)


def lower_volume(driver, below, wait=30):
    """Presses the tray's '-' until the saved volume is below `below`; the saved volume, or None. The tray
    writes the slot when it has slid away, a second after its last press: each press is read back after
    that."""
    driver.execute_async_script(READ_SAVED_VOLUME)
    deadline = time.time() + wait
    while time.time() < deadline:
        press(driver, "-")
        time.sleep(1)
        volume = driver.execute_async_script(READ_SAVED_VOLUME)
        if volume is not None and volume < below:
            return volume
    return None


def check_storage(url, failures):
    with session() as driver:
        if not started(driver, url, "storage", failures):
            return
        # Well below the default, so that a slot not read back would show.
        first = lower_volume(driver, 0.75)
        if first is None:
            failures.append("storage: no volume below 0.75 reached IndexedDB after the tray's '-'")
            return
        driver.refresh()
        if not started(driver, url, "storage", failures):
            return
        second = lower_volume(driver, first - 1e-6)
        if second is None or abs(second - (first - 0.1)) > 1e-6:
            failures.append(f"storage: after a reload '-' saved {second}, expected {first - 0.1:.6f} "
                            "(the volume saved before the reload, lowered once)")
        else:
            print(f"storage: {first:.2f} kept over a reload, then {second:.2f}")


# The gaps between the taps, in seconds: each shorter than the tray's second on screen, so that it stays up
# through them all and writes the slot once, after the last.
TAP_GAPS = (0.5, 0.6, 0.8, 1.0)


def check_volume_taps(url, failures):
    with session() as driver:
        if not started(driver, url, "volume taps", failures):
            return
        # Past the splash, which turns the keys off.
        time.sleep(6)
        for gap in TAP_GAPS:
            ActionChains(driver).send_keys("-").perform()
            time.sleep(gap)
        time.sleep(2)
        saved = driver.execute_async_script(READ_SAVED_VOLUME)
        expected = 1.0 - 0.1 * len(TAP_GAPS)
        if saved is None or abs(saved - expected) > 1e-6:
            failures.append(f"volume taps: {len(TAP_GAPS)} presses of '-' {TAP_GAPS} s apart saved {saved}, "
                            f"expected {expected:.1f} (the default lowered once a press)")
        else:
            print(f"volume taps: {len(TAP_GAPS)} presses {TAP_GAPS} s apart saved {saved:.1f}")


VISIBILITY = """
Object.defineProperty(document, "hidden", {configurable: true, get: () => %(hidden)s});
Object.defineProperty(document, "visibilityState", {configurable: true, get: () => "%(state)s"});
document.dispatchEvent(new Event("visibilitychange"));
"""


def brightness(driver):
    png = driver.find_element("id", "canvas").screenshot_as_png
    return ImageStat.Stat(Image.open(io.BytesIO(png)).convert("L")).mean[0]


def at_menu(driver, url, what, failures):
    """Starts the page and waits through the splash and the intro (timed by their sounds) for the menu;
    False, with the failure noted, when it does not show."""
    if not started(driver, url, what, failures):
        return False
    seen, _ = smoke.wait_for(driver, 90, smoke.menu_drawn, failures)
    if not seen:
        failures.append(f"{what}: no menu within 90 s of the splash")
    return seen


def check_hidden_page(url, failures):
    """The page hidden (the browser's visibilitychange) dims the menu under the focus-lost screen; shown
    again, the menu is back."""
    with session() as driver:
        if not at_menu(driver, url, "hidden page", failures):
            return
        time.sleep(1)
        shown = brightness(driver)
        driver.execute_script(VISIBILITY % {"hidden": "true", "state": "hidden"})
        time.sleep(1.5)
        hidden = brightness(driver)
        driver.execute_script(VISIBILITY % {"hidden": "false", "state": "visible"})
        time.sleep(1.5)
        back = brightness(driver)
        if not (hidden < 0.8 * shown and back > 1.05 * hidden):
            failures.append(f"hidden page: canvas brightness {shown:.1f} shown, {hidden:.1f} hidden, "
                            f"{back:.1f} shown again; expected the focus-lost screen's dimming while hidden")
        else:
            print(f"hidden page: the focus-lost screen (brightness {shown:.1f} -> {hidden:.1f} -> {back:.1f})")


def check_quit(url, failures):
    """The menu takes keys: Down to Quit, Enter; the page then says that the game has ended."""
    with session() as driver:
        if not at_menu(driver, url, "quit", failures):
            return
        # The menu's cursor on Begin.
        for key in (Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ENTER):
            press(driver, key)
            time.sleep(1)
        # The menu fades out before the game ends; a loaded machine takes longer over it.
        deadline = time.time() + 20
        while True:
            status, overlay = driver.execute_script(
                "return [document.getElementById('status').textContent, document.getElementById('overlay').hidden]")
            if (not overlay and "has ended" in status) or time.time() > deadline:
                break
            time.sleep(0.5)
        if overlay or "has ended" not in status:
            failures.append(f"quit: the page shows {status!r} (overlay hidden: {overlay}), expected that the "
                            "game has ended")
        else:
            print(f"quit: {status}")


def check_refused_storage(url, failures):
    with session() as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "Object.defineProperty(window, 'indexedDB', {value: undefined});"})
        if not started(driver, url, "refused storage", failures):
            return
        press(driver, "-", 2)
        time.sleep(1)
        said = [e["message"] for e in driver.get_log("browser") if "cannot be opened" in e["message"]]
        if len(said) != 1:
            failures.append(f"refused storage: the console said {len(said)} times that the slot cannot be "
                            f"opened, expected once: {said}")
        else:
            print(f"refused storage: the game plays and says once: {said[0]}")


def check_error_line(what, url, failures, expect, extra=()):
    with session(extra) as driver:
        error = start(driver, url, wait=20)
        if not error or expect not in error:
            failures.append(f"{what}: the page shows {error!r}, expected a line with {expect!r}")
        else:
            print(f"{what}: {error}")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    serve.IsolatedHandler.quiet = True
    failures = []
    server, url = serve_dir(root)
    broken = tempfile.mkdtemp(prefix="qdr-web-broken-")
    try:
        check_storage(url, failures)
        check_volume_taps(url, failures)
        check_hidden_page(url, failures)
        check_quit(url, failures)
        check_refused_storage(url, failures)
        check_error_line("no WebGL", url, failures, smoke.NO_WEBGL_LINE, ["--disable-webgl"])
        # The page's files with the program missing, then damaged.
        for name in os.listdir(root):
            path = os.path.join(root, name)
            if os.path.isfile(path) and not name.endswith(".wasm"):
                shutil.copy(path, broken)
        wasm = [n for n in os.listdir(root) if n.endswith(".wasm")]
        bad_server, bad_url = serve_dir(broken)
        try:
            check_error_line("missing .wasm", bad_url, failures, "could not be loaded")
            for name in wasm:
                with open(os.path.join(broken, name), "wb") as f:
                    f.write(b"\0asm damaged")
            check_error_line("damaged .wasm", bad_url, failures, "is damaged")
        finally:
            bad_server.shutdown()
    finally:
        server.shutdown()
        shutil.rmtree(broken, ignore_errors=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
