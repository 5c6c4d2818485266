#!/usr/bin/env python3
"""Loopback HTTP and HTTPS servers for the Mac host's network tests.

Prints "http PORT https PORT" once both listen; serves until stdin closes. The HTTPS side uses
cert.pem/key.pem from the current folder when they exist.
"""
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time


def pattern(n):
    block = bytes(i % 251 for i in range(251 * 256))
    whole, rest = divmod(n, len(block))
    return block * whole + block[:rest]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def query(self, name, default):
        for part in self.path.partition("?")[2].split("&"):
            key, _, value = part.partition("=")
            if key == name:
                return int(value)
        return default

    def do_GET(self):
        self.handle_any(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.handle_any(self.rfile.read(length))

    def handle_any(self, body):
        if self.path.startswith("http://"):
            # Asked as a proxy: say which URL came and with which credentials.
            auth = self.headers.get("Proxy-Authorization", "none")
            self.reply(200, ("proxied %s auth=%s" % (self.path, auth)).encode())
            return
        path = self.path.partition("?")[0]
        if path == "/hello":
            self.reply(200, b"hello " + self.headers.get("User-Agent", "").encode())
        elif path == "/query.php":
            self.reply(200, ("query " + self.path.partition("?")[2]).encode())
        elif path == "/big" or path.startswith("/big/"):
            # The size also goes in the path: the host drops the query of a non-script URL.
            size = int(path[5:]) if path.startswith("/big/") else self.query("n", 1000)
            data = pattern(size)
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            view = memoryview(data)
            for at in range(0, len(data), 1 << 20):
                self.wfile.write(view[at:at + (1 << 20)])
        elif path == "/missing":
            self.reply(404, b"not here")
        elif path == "/echo":
            lines = ["method=" + self.command]
            for name in ("X-One", "X-Two", "Content-Type"):
                lines.append("%s=%s" % (name, self.headers.get(name, "")))
            self.reply(200, ("\n".join(lines) + "\nbody=").encode() + body)
        elif path == "/moved":
            self.reply(302, b"moved away", [("Location", "/hello")])
        elif path == "/endless":
            self.send_response(200)
            self.end_headers()
            chunk = b"x" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
        elif path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            try:
                for _ in range(100):
                    self.wfile.write(b"s")
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
        elif path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"c" * 1000)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/silent":
            # Takes the request and says nothing until the client gives up.
            self.connection.recv(1)
            self.close_connection = True
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"s" * 1000)
            self.wfile.flush()
            self.connection.recv(1)
            self.close_connection = True
        elif path == "/bighead":
            self.reply(200, b"after big header", [("X-Big", "h" * self.query("n", 70000))])
        else:
            self.reply(404, b"unknown")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    plain = Server(("127.0.0.1", 0), Handler)
    secure = Server(("127.0.0.1", 0), Handler)
    if os.path.exists("cert.pem"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain("cert.pem", "key.pem")
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("http %d https %d" % (plain.server_address[1], secure.server_address[1]), flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
