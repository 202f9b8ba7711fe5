#!/usr/bin/env python3
"""The browser game in Debian's headless chromium: the lobby, a spin in the reel machine, the
balance after a reload and after a new browser, one game per profile, a window without persistent
storage, a store that fails to open; the installable app, its offline copy and how a new build
replaces it.

usage: test_browser.py BUILD_FOLDER [SCREENSHOT_FOLDER]
BUILD_FOLDER holds index.html (build/web/src). Exits 77, with a one-line reason, when chromium or
the build is missing.
"""
import functools
import gzip
import hashlib
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

BUILD = SHOTS = None
SPACE = (" ", "Space", 32)
# Cleared, it holds back the game's data file: the page stays loading until it is set again.
DATA_GATE = threading.Event()
DATA_GATE.set()


class GatedHandler(serve.Handler):
    def do_GET(self):
        if self.path.split("?")[0].endswith(".data"):
            DATA_GATE.wait(120)
        super().do_GET()


class Server:
    """The game's own server (tools/web/serve.py) on a free port of 127.0.0.1, in a thread."""

    def __init__(self, folder):
        handler = functools.partial(GatedHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.running = True

    def stop(self):
        if self.running:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.running = False


def status(page):
    return json.loads(page.evaluate("JSON.stringify(gameStatus())"))


def wait_status(page, condition, what, seconds=60):
    """Waits until the page's status satisfies a JavaScript condition on `s`; returns it."""
    page.wait_for(f"(function (s) {{ return !!({condition}); }})(gameStatus())", what, seconds)
    return status(page)


class BrowserGame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(BUILD)
        cls.url = cls.server.url + "index.html"

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix="golden-reels-browser-")
        self.browser = None
        self.scratch = None

    def tearDown(self):
        if self.browser:
            self.browser.close()
        shutil.rmtree(self.profile, ignore_errors=True)
        if self.scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def copy_of_build(self):
        """A copy of the build to change, as a new build or a broken server would; its server."""
        self.scratch = tempfile.mkdtemp(prefix="golden-reels-build-")
        folder = os.path.join(self.scratch, "web")
        shutil.copytree(BUILD, folder)
        server = Server(folder)
        self.addCleanup(server.stop)
        return folder, server

    def start(self):
        if self.browser:
            self.browser.close()
        self.browser = cdp.Browser(self.profile)
        return self.browser

    def open_game(self, context=None, before_load=None, url=None):
        page = self.browser.new_page(context)
        if before_load:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        page.navigate(url or self.url)
        return page

    def click_game_point(self, page, x, y):
        """A click at a point of the 1280x720 game, wherever the page scales the canvas to."""
        r = json.loads(page.evaluate(
            "JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
        page.click(r["left"] + x * r["width"] / 1280, r["top"] + y * r["height"] / 720)

    def enter_reel_machine(self, page):
        s = wait_status(page, "s.ready && s.scene == 'Lobby' && s.frames > 30", "the lobby")
        entries = [b for b in s["buttons"] if b["grouped"]]
        self.assertTrue(entries, "the lobby shows machine entries: " + json.dumps(s["buttons"]))
        first = entries[0]
        self.click_game_point(page, first["x"] + first["w"] / 2, first["y"] + first["h"] / 2)
        s = wait_status(page, "s.machine != ''", "a machine after the click on the first entry")
        self.assertEqual(s["machine"], "reels", "the first entry is the reel machine")
        return wait_status(page, "s.frames > 0 && !s.spinning", "the machine at rest")

    def spin(self, page, shot=None):
        """A spin started by Space, to its end; the balances before and after."""
        before = status(page)["balance"]
        page.press(*SPACE)
        wait_status(page, "s.spinning", "the spin started by Space")
        # A spin that wins free spins plays them all, and a big win its celebration, before it
        # settles: minutes on a loaded machine.
        s = wait_status(page, "!s.spinning", "the spin to settle", 300)
        self.assertNotEqual(s["balance"], before, "a spin takes its bet (and a win pays after it)")
        if SHOTS and shot:
            page.screenshot(os.path.join(SHOTS, shot))
        return before, s["balance"]

    def test_a_spin_in_the_reel_machine_survives_a_reload_and_a_new_browser(self):
        self.start()
        page = self.open_game()
        s = wait_status(page, "s.ready && s.scene == 'Lobby' && s.frames > 30", "the lobby")
        self.assertTrue(s["persistent"], "the profile's storage is kept: " + s["message"])
        self.assertEqual(s["message"], "")
        if SHOTS:
            page.screenshot(os.path.join(SHOTS, "web-lobby.png"))
        self.enter_reel_machine(page)
        _, after = self.spin(page, "web-reels.png")
        s = status(page)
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

    def test_the_page_shows_its_name_and_a_progress_bar_until_the_game_runs(self):
        self.start()
        DATA_GATE.clear()
        try:
            page = self.open_game()
            shown = "(function (l) { return !!l && !l.hidden; })(document.getElementById('loading'))"
            page.wait_for(shown, "the loading screen while the data downloads")
            self.assertIn("Golden Reels Casino",
                          page.evaluate("document.getElementById('loading').innerText"))
            self.assertTrue(page.evaluate("!!document.getElementById('loading-fill')"))
            self.assertFalse(status(page)["ready"])
        finally:
            DATA_GATE.set()
        wait_status(page, "s.ready", "the game to run")
        page.wait_for("document.getElementById('loading').hidden", "the loading screen to go")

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

    # --- phones ------------------------------------------------------------------------------

    def canvas_point(self, page, b):
        """The CSS point of the centre of a box of the 1280x720 game on this page."""
        r = json.loads(page.evaluate(
            "JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
        scale = r["height"] / 720
        return r["left"] + (b["x"] + b["w"] / 2) * scale, r["top"] + (b["y"] + b["h"] / 2) * scale

    def test_on_a_phone_the_page_holds_still_and_a_tap_on_each_deck_button_does_what_a_click_does(self):
        self.start()
        count_requests = ("window.fullscreenAsked = 0; Element.prototype.requestFullscreen = "
                          "function () { window.fullscreenAsked++; return Promise.resolve(); };")
        phone = self.browser.new_page(self.browser.new_context())
        phone.emulate_phone(844, 390)
        phone.call("Page.addScriptToEvaluateOnNewDocument", source=count_requests)
        phone.navigate(self.url)
        # The same game with a mouse, in a storage partition of its own (a new profile).
        desk = self.open_game(context=self.browser.new_context(), before_load=count_requests)
        s = wait_status(phone, "s.ready && s.scene == 'Lobby' && s.frames > 30", "the lobby")
        view = json.loads(phone.evaluate("""JSON.stringify({w: innerWidth, h: innerHeight,
            sw: document.scrollingElement.scrollWidth, sh: document.scrollingElement.scrollHeight,
            touch: getComputedStyle(document.body).touchAction,
            canvas: document.getElementById('canvas').getBoundingClientRect(),
            turn: getComputedStyle(document.getElementById('turn')).display})"""))
        self.assertEqual((view["w"], view["h"]), (844, 390), "the page is as wide as the phone")
        self.assertLessEqual(view["sw"], 844, "nothing to scroll sideways")
        self.assertLessEqual(view["sh"], 390, "nothing to scroll down")
        self.assertEqual(view["touch"], "none", "no double-tap zoom, no panning")
        self.assertEqual(view["turn"], "none", "landscape asks nothing")
        self.assertAlmostEqual(view["canvas"]["height"], 390, delta=1)
        scale = view["canvas"]["height"] / 720

        entry = [b for b in s["buttons"] if b["grouped"]][0]
        desk.call("Page.bringToFront")
        self.assertEqual(self.enter_reel_machine(desk)["machine"], "reels")
        phone.call("Page.bringToFront")
        phone.tap(*self.canvas_point(phone, entry))
        s = wait_status(phone, "s.machine == 'reels' && s.frames > 0 && !s.spinning",
                        "the reel machine after a tap on its entry")
        self.assertGreaterEqual(phone.evaluate("window.fullscreenAsked"), 1,
                                "a tap asks for the whole screen")
        self.assertEqual(desk.evaluate("window.fullscreenAsked"), 0, "a click does not")
        if SHOTS:
            phone.screenshot(os.path.join(SHOTS, "web-phone-reels.png"))
        # A finger's width: every control the machine shows, as the game's own rectangles say.
        small = [f"{b.get('name') or b.get('text') or 'deck ' + str(b.get('function'))}: "
                 f"{b['w'] * scale:.1f}x{b['h'] * scale:.1f}"
                 for b in s["buttons"] + s["deck"] if min(b["w"], b["h"]) * scale < 44]
        self.assertEqual(small, [], "controls under 44 CSS pixels at 844x390")
        smallest = min(min(b["w"], b["h"]) for b in s["buttons"] + s["deck"]) * scale
        print(f"figures: the smallest control at 844x390 is {smallest:.1f} CSS px")

        # Each deck button, tapped on the phone and clicked on the desktop, from the same state.
        SPIN, PAYS, SETTINGS, LOBBY, EARN = 0, 5, 7, 8, 9
        shown = lambda page: {b["function"]: b for b in status(page)["deck"]}
        functions = sorted(shown(phone))
        self.assertTrue({SPIN, 1, 2, 3, 4, PAYS, 6, LOBBY} <= set(functions),
                        "the deck: " + json.dumps(s["deck"]))
        state = ("JSON.stringify([s.scene, s.machine, s.lines, s.bet, s.totalBet, s.payTable, "
                 "s.settings])")
        # MAX BET is left out: whether it asks to be confirmed depends on the balance and on the
        # game time since the last press, which differ between the two pages.
        MAX = 6
        order = [x for x in functions if x not in (EARN, LOBBY, SPIN, MAX)] + [SPIN, LOBBY]
        read = "(function (s) { return %s; })(gameStatus())" % state

        def press_each(page, press):
            # Every deck button in turn, on a page in front (a tab behind another draws nothing);
            # the state after each, and the balances around the spin.
            page.call("Page.bringToFront")
            states, spun = [], None
            for f in order:
                before = status(page)
                press(*self.canvas_point(page, shown(page)[f]))
                if f == SPIN:
                    wait_status(page, "s.spinning", f"the spin of {name(page)}")
                wait_status(page, "s.frames > %d + 10 && !s.spinning" % before["frames"],
                            f"the frames after the press of deck button {f} on {name(page)}")
                states.append(json.loads(page.evaluate(read)))
                if f == SPIN:
                    spun = (before["balance"], status(page)["balance"])
                if f in (PAYS, SETTINGS):
                    page.press("Escape", "Escape", 27)
                    wait_status(page, "!s.payTable && !s.settings", "the panel closed")
            return states, spun

        name = lambda page: "the phone" if page is phone else "the desktop"
        tapped, spun = press_each(phone, phone.tap)
        clicked, _ = press_each(desk, desk.click)
        for f, a, b in zip(order, tapped, clicked):
            self.assertEqual(a, b, f"deck button {f}: the tap did what the click did")
        self.assertNotEqual(spun[0], spun[1], "the tap on the spin button spun")
        self.assertTrue(tapped[order.index(PAYS)][5], "the pay table came up")
        if SETTINGS in order:
            self.assertTrue(tapped[order.index(SETTINGS)][6], "the settings panel came up")
        self.assertEqual(tapped[-1][0], "Lobby", "the last deck button leads to the lobby")

    def test_a_phone_held_upright_is_asked_to_turn(self):
        self.start()
        page = self.browser.new_page()
        page.emulate_phone(390, 844)
        page.navigate(self.url)
        wait_status(page, "s.ready && s.frames > 5", "the game")
        turn = json.loads(page.evaluate("""JSON.stringify({
            turn: getComputedStyle(document.getElementById('turn')).display,
            text: document.getElementById('turn').innerText,
            canvas: getComputedStyle(document.getElementById('canvas')).visibility})"""))
        self.assertEqual(turn["turn"], "flex")
        self.assertIn("Turn your phone", turn["text"])
        self.assertEqual(turn["canvas"], "hidden")
        if SHOTS:
            page.screenshot(os.path.join(SHOTS, "web-phone-portrait.png"))

    # --- screen readers and the keyboard -------------------------------------------------------

    def layer(self, page):
        """The page's screen-reader layer: each button's accessible name and box (CSS pixels)."""
        return json.loads(page.evaluate("""JSON.stringify(Array.from(
            document.querySelectorAll('#controls button'), b => ({id: b.id,
            name: b.getAttribute('aria-label'), box: b.getBoundingClientRect()})))"""))

    def test_a_screen_reader_hears_the_results_and_finds_every_control_by_name(self):
        self.start()
        page = self.open_game()
        self.enter_reel_machine(page)
        page.wait_for("document.querySelectorAll('#controls button').length > 5", "the layer")
        s = status(page)
        # The accessible names as chromium's accessibility tree has them.
        page.call("Accessibility.enable")
        tree = page.call("Accessibility.getFullAXTree")["nodes"]
        names = {n.get("name", {}).get("value") for n in tree
                 if n.get("role", {}).get("value") == "button"}
        for name in ("Spin", "Raise bet", "Lower bet", "More lines", "Fewer lines", "Pay table",
                     "Max bet", "Settings", "Back to the lobby", "TURBO", "AUTO", "History"):
            self.assertIn(name, names, "a button the screen reader finds")
        # Each stands where the game draws its control.
        canvas = json.loads(page.evaluate(
            "JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
        k = canvas["height"] / 720
        shown = {b["name"]: b for b in s["buttons"]}
        for b in self.layer(page):
            game = shown.get(b["name"])
            self.assertIsNotNone(game, b["name"] + " is a control of the frame")
            self.assertAlmostEqual(b["box"]["x"], canvas["left"] + game["x"] * k, delta=2)
            self.assertAlmostEqual(b["box"]["y"], canvas["top"] + game["y"] * k, delta=2)
            self.assertAlmostEqual(b["box"]["width"], game["w"] * k, delta=2)

        # A screen reader's press of a button presses the game's control.
        bet = s["bet"]
        page.evaluate("document.querySelector('#controls [aria-label=\"Raise bet\"]').click()")
        wait_status(page, "s.bet == %d" % (bet + 1), "the bet raised through the layer")

        # The result of a spin, with the balance, in the live region.
        page.evaluate("Module.page.announced = []")
        _, after = self.spin(page)
        line = page.wait_for("""(function () { var t = document.getElementById('announce')
            .textContent; return /Balance/.test(t) && t; })()""", "the spin's result said")
        balance = f"{after:,.2f}"
        self.assertRegex(line.strip(), r"^(Won [\d,.]+ coins?|No win)\. Balance " +
                         balance.replace(".", "\\.") + "$")
        self.assertEqual(page.evaluate("document.getElementById('announce')"
                                       ".getAttribute('aria-live')"), "polite")
        live = [n for n in tree if n.get("role", {}).get("value") == "status"]
        self.assertTrue(live, "the live region is a status the tree shows")
        print("figures: said after the spin: " + line.strip())

        # The keyboard's focus is the layer's active button, under the same name.
        page.press("Tab", "Tab", 9)
        focused = wait_status(page, "s.buttons.some(b => b.focused)", "the focus after Tab")
        name = [b["name"] for b in focused["buttons"] if b["focused"]][0]
        active = page.wait_for("""(function (l) { var id = l.getAttribute(
            'aria-activedescendant'); return id && document.getElementById(id)
            .getAttribute('aria-label'); })(document.getElementById('controls'))""",
                               "the layer's active button")
        self.assertEqual(active, name)
        if SHOTS:
            page.screenshot(os.path.join(SHOTS, "web-focus-ring.png"))

    # --- the app and its offline copy ---------------------------------------------------------

    def test_the_installable_app_plays_again_with_the_server_gone(self):
        folder, server = self.copy_of_build()
        # What the server sends is the build's files, gzip-compressed where the build made a copy.
        request = urllib.request.Request(server.url + "index.wasm",
                                         headers={"Accept-Encoding": "gzip"})
        with urllib.request.urlopen(request) as r:
            self.assertEqual(r.headers["Content-Encoding"], "gzip")
            self.assertEqual(r.headers["Content-Type"], "application/wasm")
            sent = r.read()
        with open(os.path.join(folder, "index.wasm"), "rb") as f:
            self.assertEqual(gzip.decompress(sent), f.read())
        sizes = {n: os.path.getsize(os.path.join(folder, n + ".gz")) for n in
                 ("index.wasm", "index.data", "index.js")}

        self.start()
        page = self.open_game(url=server.url)
        manifest = page.call("Page.getAppManifest")
        self.assertEqual(manifest.get("errors"), [], "the manifest reads without errors")
        app = json.loads(manifest["data"])
        self.assertEqual(app["orientation"], "landscape")
        self.assertTrue(app["theme_color"].startswith("#"))
        self.assertEqual({i["sizes"] for i in app["icons"]}, {"192x192", "512x512"})
        for icon in app["icons"]:
            with urllib.request.urlopen(server.url + icon["src"]) as r:
                self.assertEqual(r.read(8), b"\x89PNG\r\n\x1a\n", icon["src"] + " is a PNG")
        installable = page.call("Page.getInstallabilityErrors")
        self.assertEqual(installable.get("installabilityErrors"), [], "chromium can install it")

        s = wait_status(page, "s.ready && s.offline == 'ready' && s.controlled",
                        "the offline copy to be installed")
        print(f"figures: first frame {s['firstFrameMs']:.0f} ms from the network; compressed "
              + ", ".join(f"{n} {b / 1e6:.3f} MB" for n, b in sizes.items()))
        server.stop()
        page.reload()
        s = wait_status(page, "s.ready && s.frames > 30", "the game with the server gone")
        self.assertEqual(s["message"], "")
        self.assertTrue(s["controlled"], "the offline copy served the page")
        print(f"figures: first frame {s['firstFrameMs']:.0f} ms from the offline copy")
        self.enter_reel_machine(page)
        self.spin(page, "web-offline-spin.png")

    def builds_of(self, page):
        """The build marks of the page's HTML and of its script: equal unless files were mixed."""
        marks = json.loads(page.evaluate("JSON.stringify([window.htmlBuild, window.jsBuild])"))
        self.assertEqual(marks[0], marks[1], "the page and its script come from one build")
        return marks[0]

    def test_a_new_build_replaces_the_offline_copy_whole_and_a_half_copied_one_does_not(self):
        folder, server = self.copy_of_build()

        with open(os.path.join(folder, "index.html")) as f:
            base_html = f.read()
        with open(os.path.join(folder, "index.js")) as f:
            base_js = f.read()

        def make_build(mark, html_only=False):
            # A build whose page and script differ from the last one's, finished as the build
            # finishes its own; its offline worker expects exactly these files.
            with open(os.path.join(folder, "index.html"), "w") as f:
                f.write(base_html.replace("<head>", f"<head><script>window.htmlBuild='{mark}'"
                                          "</script>", 1))
            if not html_only:
                with open(os.path.join(folder, "index.js"), "w") as f:
                    f.write(base_js + f"\nwindow.jsBuild = '{mark}';\n")
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "web", "finish_page.py"),
                            folder, os.path.join(ROOT, "src", "platform", "web"),
                            os.path.join(ROOT, "assets", "pictures", "ui", "coin.svg")],
                           check=True, capture_output=True)

        def worker_settled(page):
            # Asks for an update and waits until no worker is installing any more.
            page.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())"
                          ".catch(() => null)")
            page.wait_for("navigator.serviceWorker.getRegistration().then(r => !r.installing)",
                          "the new build's worker to finish installing")
            return page.evaluate("navigator.serviceWorker.getRegistration()"
                                 ".then(r => !!r.waiting)")

        def reopen(page, want):
            # A waiting build takes over once no page of the old one is open; every page seen on
            # the way is one build whole.
            deadline = time.monotonic() + 60
            while True:
                page.close()
                page = self.open_game(url=server.url)
                s = wait_status(page, "s.ready && s.frames > 5", "the game")
                settled = page.evaluate("navigator.serviceWorker.getRegistration()"
                                        ".then(r => !!r && !r.waiting && !r.installing)")
                if (self.builds_of(page) == want and s["controlled"] and settled) \
                        or time.monotonic() > deadline:
                    return page

        make_build("A")
        self.start()
        page = self.open_game(url=server.url)
        wait_status(page, "s.ready && s.offline == 'ready' && s.controlled", "build A offline")
        self.assertEqual(self.builds_of(page), "A")

        make_build("B")
        page.reload()
        wait_status(page, "s.ready && s.frames > 5", "the game after B reached the server")
        self.assertEqual(self.builds_of(page), "A", "the open build serves its own page whole")
        self.assertTrue(worker_settled(page), "build B installed and waits for A's pages to go")
        page = reopen(page, "B")
        self.assertEqual(self.builds_of(page), "B", "build B took over")

        # A server caught half-way through copying build C: its worker expects C's page, the
        # server still sends B's. Nothing of C is installed; B plays on.
        with open(os.path.join(folder, "index.html")) as f:
            html_b = f.read()
        make_build("C", html_only=True)
        with open(os.path.join(folder, "index.html"), "w") as f:
            f.write(html_b)
        waiting = worker_settled(page)
        self.assertFalse(waiting, "the half-copied build C does not install")
        page = reopen(page, "B")
        self.assertEqual(self.builds_of(page), "B")
        caches = page.evaluate("caches.keys()")
        self.assertEqual(len([c for c in caches if c.startswith("golden-reels-")]), 1,
                         "one build's copy is kept: " + json.dumps(caches))
        server.stop()
        page.reload()
        wait_status(page, "s.ready && s.frames > 30", "build B with the server gone")
        self.assertEqual(self.builds_of(page), "B")

    def test_a_worker_that_fails_to_install_leaves_the_game_playing_online(self):
        folder, server = self.copy_of_build()
        worker = os.path.join(folder, "sw.js")
        with open(worker) as f:
            text = f.read()
        with open(os.path.join(folder, "index.data"), "rb") as f:
            real = hashlib.sha256(f.read()).hexdigest()
        with open(worker, "w") as f:
            f.write(text.replace(real, "0" * 64))  # the data no longer matches its hash
        self.start()
        page = self.open_game(url=server.url)
        s = wait_status(page, "s.offline.startsWith('failed')", "the worker's failure")
        self.assertIn("index.data", s["offline"])
        self.assertFalse(s["controlled"])
        self.assertEqual(s["message"], "", "the player is not bothered with it")
        self.assertEqual(page.evaluate("caches.keys()"), [], "nothing half-installed is kept")
        self.enter_reel_machine(page)
        self.spin(page)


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
