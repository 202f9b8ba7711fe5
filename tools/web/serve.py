#!/usr/bin/env python3
"""Serves the browser build of the game on a local address and prints it.

usage: serve.py FOLDER [--port N] [--host 127.0.0.1] [--check]   (port 0: any free port)
Prints "Serving the game; open this address in a browser (Ctrl-C stops):", then the page's
address, once the port is taken; the server runs until it is stopped. A file with a gzip copy
beside it (X.gz, as the build makes them) goes out compressed to a browser that accepts gzip.
--check only tells whether the port is free (exit 1, saying so, when it is not).
"""
import argparse
import email.utils
import errno
import functools
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript"}

    def end_headers(self):
        # A rebuilt game is picked up by a plain reload (and by the offline worker's check).
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        packed = path + ".gz"
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        # The copy counts only while it is not older than the file (a file changed by hand).
        if (not accepts or not os.path.isfile(path) or not os.path.isfile(packed)
                or os.path.getmtime(packed) < os.path.getmtime(path)):
            return super().send_head()
        f = open(packed, "rb")
        try:
            st = os.fstat(f.fileno())
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def log_message(self, *args):
        pass


def port_taken_message(host, port, error):
    why = "the port is already in use" if error.errno == errno.EADDRINUSE else error.strerror
    return (f"cannot serve the game on {host}:{port}: {why}; "
            "choose another port with --serve PORT (./dev web --serve 8001)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        sys.exit(f"serve.py: the port must be a number from 0 to 65535, not {args.port}")
    if args.check:
        try:
            with socket.create_server((args.host, args.port)):
                pass
        except OSError as e:
            sys.exit(port_taken_message(args.host, args.port, e))
        return
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        sys.exit(port_taken_message(args.host, args.port, e))
    print("Serving the game; open this address in a browser (Ctrl-C stops):", flush=True)
    print(f"http://{args.host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
