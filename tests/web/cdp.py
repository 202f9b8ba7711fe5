"""A small client of the DevTools protocol of chromium, on the standard library alone: starts a
headless browser with its own profile, talks to it over one websocket, and drives pages."""
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import time


class ProtocolError(RuntimeError):
    pass


class _Socket:
    """A websocket client (text frames, masked as a client must)."""

    def __init__(self, host, port, path):
        self.sock = socket.create_connection((host, port))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                raise ProtocolError("the browser closed the connection during the handshake")
            head += chunk
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise ProtocolError("the browser refused the websocket: " + head.decode(errors="replace"))

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        n = len(data)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        out = bytearray()
        while len(out) < n:
            chunk = self.sock.recv(n - len(out))
            if not chunk:
                raise ProtocolError("the browser closed the connection")
            out += chunk
        return bytes(out)

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ProtocolError("the browser closed the websocket")
            if opcode in (0, 1, 2):
                message += payload
                if b0 & 0x80:
                    return message.decode()

    def close(self):
        self.sock.close()


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """A headless chromium with a profile folder of its own (kept across pages, so the pages'
    storage outlives a reload)."""

    def __init__(self, profile, width=1280, height=720):
        args = [find_chromium(), "--headless=new", f"--user-data-dir={profile}",
                "--remote-debugging-port=0", "--no-first-run", "--no-default-browser-check",
                "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
                f"--window-size={width},{height}", "--disable-gpu-sandbox", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium's sandbox refuses to run as root
        self.size = (width, height)
        port_file = os.path.join(profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)  # left by an earlier browser on this profile
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        def endpoint():
            try:
                with open(port_file) as f:
                    return f.read().split()[:2]
            except OSError:
                return []
        while len(endpoint()) < 2:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise ProtocolError("chromium did not start its DevTools endpoint")
            time.sleep(0.1)
        port, path = endpoint()
        self.ws = _Socket("127.0.0.1", int(port), path)
        self.next_id = 0
        self.events = []

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self.events.append(reply)

    def new_page(self, context=None):
        params = {"url": "about:blank"}
        if context:
            params["browserContextId"] = context
        target = self.call("Target.createTarget", **params)["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        page = Page(self, target, session)
        page.call("Emulation.setDeviceMetricsOverride", width=self.size[0], height=self.size[1],
                  deviceScaleFactor=1, mobile=False)
        return page

    def new_context(self):
        """A separate storage partition, as a private window has."""
        return self.call("Target.createBrowserContext")["browserContextId"]

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.call("Browser.close")
        except (ProtocolError, OSError):
            pass
        if getattr(self, "ws", None):
            self.ws.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Page:
    def __init__(self, browser, target, session):
        self.browser, self.target, self.session = browser, target, session
        self.call("Page.enable")
        self.call("Runtime.enable")

    def call(self, method, **params):
        return self.browser.call(method, session=self.session, **params)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, expression, what, seconds=60):
        """Polls a JavaScript expression until it is true; returns its last value."""
        deadline = time.monotonic() + seconds
        last_error = ""
        while True:
            try:
                value = self.evaluate(expression)
                if value:
                    return value
            except ProtocolError as e:  # the page is still loading its script
                last_error = str(e)
            if time.monotonic() > deadline:
                raise AssertionError(f"gave up waiting for {what} ({expression}) {last_error}; "
                                     f"the page said: {' | '.join(self.console()[-5:])}")
            time.sleep(0.05)

    def console(self):
        """The page's console lines so far."""
        lines = []
        for e in self.browser.events:
            if e.get("sessionId") == self.session and e.get("method") == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", "")))
                                      for a in e["params"].get("args", [])))
        return lines

    def navigate(self, url):
        """Loads a page; returns once the new document replaced the old one."""
        self.evaluate("window.__oldDocument = true")
        self.call("Page.navigate", url=url)
        self.wait_for("!window.__oldDocument && document.readyState != 'loading'", "the new page")

    def reload(self):
        self.evaluate("window.__oldDocument = true")
        self.call("Page.reload")
        self.wait_for("!window.__oldDocument && document.readyState != 'loading'", "the reload")

    def click(self, x, y):
        # The pointer goes there first, as a mouse does.
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def tap(self, x, y):
        """A finger put down and lifted at a point of the page (CSS pixels)."""
        point = {"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def emulate_phone(self, width, height):
        """A phone's screen of this many CSS pixels (landscape when wider than tall) with touch."""
        landscape = width > height
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=3, mobile=True,
                  screenOrientation={"type": "landscapePrimary" if landscape
                                     else "portraitPrimary", "angle": 90 if landscape else 0})
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def press(self, key, code, key_code):
        self.call("Input.dispatchKeyEvent", type="keyDown", key=key, code=code,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)

    def screenshot(self, file):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(file, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.browser.call("Target.closeTarget", targetId=self.target)
