#!/usr/bin/python3
"""Servers that are no calendar, on free ports of 127.0.0.1: one answers a
login page with 200 to everything, one a 207 whose body is text, one
accepts connections and never answers. Writes "HTML TEXT207 SILENT", their
ports, to the file named by its argument once all three listen."""
import socket
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def handler(status, content_type, body):
    class Answer(BaseHTTPRequestHandler):
        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            self.rfile.read(length)
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        do_GET = do_PROPFIND = do_REPORT = do_PUT = do_DELETE = do_MKCALENDAR = do_OPTIONS = answer

        def log_message(self, *args):
            pass

    return Answer


html = ThreadingHTTPServer(("127.0.0.1", 0), handler(
    200, "text/html", b"<!DOCTYPE html><html><body><form>Sign in</form></body></html>"))
text = ThreadingHTTPServer(("127.0.0.1", 0), handler(207, "text/plain", b"Down for maintenance"))
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(16)
held = []


def hold():
    while True:
        connection, _ = silent.accept()
        held.append(connection)


for target in (html.serve_forever, text.serve_forever, hold):
    threading.Thread(target=target, daemon=True).start()
with open(sys.argv[1] + ".new", "w") as out:
    out.write("%d %d %d\n" % (html.server_address[1], text.server_address[1], silent.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".new", sys.argv[1])
threading.Event().wait()
