#!/usr/bin/env python3
"""The game's local server (tools/web/serve.py): a taken port is said before anything is built,
with the option that picks another."""
import os
import socket
import subprocess
import sys
import unittest

SERVE = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                     "tools", "web", "serve.py")


def check(port):
    return subprocess.run([sys.executable, SERVE, "--check", "--port", str(port), "."],
                          capture_output=True, text=True, timeout=60)


class PortCheck(unittest.TestCase):
    def test_a_taken_port_is_refused_with_the_way_out(self):
        with socket.create_server(("127.0.0.1", 0)) as taken:
            r = check(taken.getsockname()[1])
        self.assertEqual(r.returncode, 1)
        self.assertIn("already in use", r.stderr)
        self.assertIn("--serve PORT", r.stderr)
        self.assertEqual(r.stderr.count("\n"), 1, "one line: " + r.stderr)

    def test_a_free_port_and_a_bad_number(self):
        self.assertEqual(check(0).returncode, 0, "any free port")
        r = check(70000)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("0 to 65535", r.stderr)


if __name__ == "__main__":
    unittest.main()
