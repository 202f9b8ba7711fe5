#!/usr/bin/env python3
"""The browser game in Debian's headless chromium: the lobby, a spin in the reel machine, the
balance after a reload and after a new browser, one game per profile, a window without persistent
storage, and a store that fails to open.

usage: test_browser.py BUILD_FOLDER [SCREENSHOT_FOLDER]
BUILD_FOLDER holds index.html (build/web/src). Exits 77, with a one-line reason, when chromium or
the build is missing.
"""
import functools
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

BUILD = SHOTS = None
SPACE = (" ", "Space", 32)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def status(page):
    return json.loads(page.evaluate("JSON.stringify(gameStatus())"))


def wait_status(page, condition, what):
    """Waits until the page's status satisfies a JavaScript condition on `s`; returns it."""
    page.wait_for(f"(function (s) {{ return !!({condition}); }})(gameStatus())", what)
    return status(page)


class BrowserGame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=BUILD)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.url = f"http://127.0.0.1:{cls.server.server_address[1]}/index.html"

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="golden-reels-browser-")
        self.browser = None

    def tearDown(self):
        if self.browser:
            self.browser.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def start(self):
        if self.browser:
            self.browser.close()
        self.browser = cdp.Browser(self.profile)
        return self.browser

    def open_game(self, context=None, before_load=None):
        page = self.browser.new_page(context)
        if before_load:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        page.navigate(self.url)
        return page

    def click_game_point(self, page, x, y):
        """A click at a point of the 1280x720 game, wherever the page scales the canvas to."""
        r = json.loads(page.evaluate(
            "JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
        page.click(r["left"] + x * r["width"] / 1280, r["top"] + y * r["height"] / 720)

    def test_a_spin_in_the_reel_machine_survives_a_reload_and_a_new_browser(self):
        self.start()
        page = self.open_game()
        s = wait_status(page, "s.ready && s.scene == 'Lobby' && s.frames > 30", "the lobby")
        self.assertTrue(s["persistent"], "the profile's storage is kept: " + s["message"])
        self.assertEqual(s["message"], "")
        if SHOTS:
            page.screenshot(os.path.join(SHOTS, "web-lobby.png"))
        entries = [b for b in s["buttons"] if b["grouped"]]
        self.assertTrue(entries, "the lobby shows machine entries: " + json.dumps(s["buttons"]))
        first = entries[0]
        self.click_game_point(page, first["x"] + first["w"] / 2, first["y"] + first["h"] / 2)
        s = wait_status(page, "s.machine != ''", "a machine after the click on the first entry")
        self.assertEqual(s["machine"], "reels", "the first entry is the reel machine")
        s = wait_status(page, "s.frames > 0 && !s.spinning", "the machine at rest")
        before = s["balance"]

        page.press(*SPACE)
        wait_status(page, "s.spinning", "the spin started by Space")
        s = wait_status(page, "!s.spinning", "the spin to settle")
        after = s["balance"]
        self.assertNotEqual(after, before, "a spin takes its bet (and a win pays after it)")
        if SHOTS:
            page.screenshot(os.path.join(SHOTS, "web-reels.png"))
        wait_status(page, "!Module.page.flushing && !Module.page.storeChanged",
                    "the progress to reach the browser's storage")
        print(f"figures: first frame {s['firstFrameMs']:.0f} ms after the page began to load; "
              f"median frame {s['frameMs']['lobby']:.2f} ms in the lobby "
              f"({s['frameCounts']['lobby']} frames), {s['frameMs']['spinning']:.2f} ms spinning "
              f"({s['frameCounts']['spinning']} frames)")

        page.reload()
        s = wait_status(page, "s.ready && s.frames > 30 && 'balance' in s", "the game after a reload")
        self.assertEqual(s["balance"], after, "the reload brings the balance back exactly")

        self.start()  # a new browser on the same profile
        page = self.open_game()
        s = wait_status(page, "s.ready && s.frames > 30 && 'balance' in s", "the game in a new browser")
        self.assertEqual(s["balance"], after, "a new browser finds the balance in the profile")

    def test_a_second_tab_says_the_game_is_open_and_does_not_play(self):
        self.start()
        first = self.open_game()
        wait_status(first, "s.ready && s.frames > 5", "the game in the first tab")
        second = self.open_game()
        s = wait_status(second, "s.message != ''", "the second tab's message")
        self.assertIn("already open in another tab", s["message"])
        self.assertFalse(s["ready"])
        self.assertFalse(second.evaluate("!!Module.calledRun"), "the second tab runs no game")
        self.assertTrue(first.evaluate("gameStatus().ready"), "the first tab plays on")
        first.close()
        s = wait_status(second, "s.ready && s.frames > 5", "the game once the first tab closed")
        self.assertEqual(s["message"], "", "the line goes once the game plays")

    def test_without_persistent_storage_the_game_plays_and_says_so(self):
        self.start()
        no_storage = "Object.defineProperty(window, 'indexedDB', { get: () => undefined });"
        page = self.open_game(before_load=no_storage)
        s = wait_status(page, "s.ready && s.frames > 30", "the game without persistent storage")
        self.assertEqual(s["message"], "Progress will not be saved in this window")
        self.assertFalse(s["persistent"])
        self.assertEqual(page.evaluate("document.getElementById('message').hidden"), False,
                         "the line is visible over the game")
        self.assertGreater(s["balance"], 0, "the game plays with a first-run balance")

    def test_a_store_that_fails_to_open_is_reported_once_and_kept(self):
        self.start()
        page = self.open_game()
        wait_status(page, "s.ready && s.frames > 5", "the game")
        junk = "this is no settings store"
        # Damage the stored file as a failing disk would, and make that the stored copy.
        page.evaluate("""new Promise(done => {
            Module.page.flushing = true;  // the game holds still while the file is replaced
            for (const f of FS.readdir('/progress'))
              if (f.startsWith('settings.db')) FS.unlink('/progress/' + f);
            FS.writeFile('/progress/settings.db', '%s');
            FS.syncfs(false, done);
        })""" % junk)
        page.reload()
        s = wait_status(page, "s.message != ''", "the store's message")
        self.assertFalse(s["ready"])
        self.assertIn("settings.db", s["message"])
        self.assertNotIn("\n", s["message"], "one line")
        self.assertEqual(s["frames"], 0, "no frame runs on a store that did not open")
        kept = page.evaluate("FS.readFile('/progress/settings.db', {encoding: 'utf8'})")
        self.assertEqual(kept, junk, "the damaged file is left as it was")
        page.reload()
        wait_status(page, "s.message != ''", "the message again after another reload")
        kept = page.evaluate("FS.readFile('/progress/settings.db', {encoding: 'utf8'})")
        self.assertEqual(kept, junk, "nothing overwrote the stored copy")


def main():
    global BUILD, SHOTS
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BUILD = os.path.abspath(sys.argv[1])
    SHOTS = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if not cdp.find_chromium():
        print("skipped: no chromium on PATH (./dev test installs Debian's chromium as root)")
        sys.exit(77)
    if not os.path.exists(os.path.join(BUILD, "index.html")):
        print(f"skipped: no browser build in {BUILD} (./dev web --build makes it)")
        sys.exit(77)
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
