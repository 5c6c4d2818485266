#!/usr/bin/env python3
"""A 50 MB body fetched from a loopback server by the Mac host and handed to the stand-in player,
timed from the request to the stand-in holding the whole stream, against `curl -o /dev/null` of the
same URL. The host hands bodies over on its 0.1-second update tick, which is part of the figure.

usage: bench/macrunner/network.py BUILD_DIR [RUNS]   (starts its own Xvfb when DISPLAY is unset)
"""
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SIZE = 50 * 1024 * 1024
HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "tests", "macrunner", "netserver.py")


def main():
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                               sys.executable] + sys.argv)
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    kivpack = os.path.join(build, "tools/kivpack/kivpack")
    kivswf = os.path.join(build, "tools/swfwriter/kivswf")
    runtime = os.path.join(build, "macrunner.app")
    plugin = os.path.join(build, "standins/flash player.plugin")
    for tool in (kivpack, kivswf, os.path.join(runtime, "macrunner")):
        if not os.access(tool, os.X_OK):
            sys.exit("missing %s: build kivpack, kivswf, macrunner and standin_flashplugin" % tool)
    work = tempfile.mkdtemp()
    server = host = None
    try:
        subprocess.run([kivswf, "--version", "9", "-o", os.path.join(work, "main.swf")],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "app.json"), "w") as manifest:
            manifest.write('{"target": "mac", "forms": [{"name": "main", "movie": "main.swf"}]}\n')
        subprocess.run([kivpack, "build", os.path.join(work, "app.json"), "--bundle",
                        os.path.join(work, "App.app"), "--app-runtime", runtime, "--plugin",
                        plugin], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server = subprocess.Popen([sys.executable, SERVER], cwd=work, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        port = int(server.stdout.readline().split()[1])
        url = "http://127.0.0.1:%d/big/%d" % (port, SIZE)

        control = os.path.join(work, "standin.sock")
        env = dict(os.environ, KIV_STANDIN_SOCKET=control, HOME=work, GNUSTEP_USER_ROOT=work)
        host = subprocess.Popen([os.path.join(work, "App.app", "macrunner"),
                                 "-GSX11HandlesWindowDecorations", "NO"], cwd=work, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        link = None
        for _ in range(2000):
            try:
                link = socket.socket(socket.AF_UNIX)
                link.connect(control)
                break
            except OSError:
                link = None
                time.sleep(0.01)
        if link is None:
            sys.exit("the stand-in never opened its socket")
        replies = link.makefile("r")

        def ask(line):
            link.sendall((line + "\n").encode())
            return replies.readline().rstrip("\n")

        while ask("info 0").startswith("error"):
            time.sleep(0.01)

        host_ms = []
        for _ in range(runs):
            before = ask("count 0")
            start = time.perf_counter()
            ask("geturl 0 " + url)
            while ask("count 0") == before:
                time.sleep(0.002)
            host_ms.append((time.perf_counter() - start) * 1000)
        if ("bytes=%d reason=0" % SIZE) not in ask("streams 0"):
            sys.exit("the stand-in did not get the whole body")

        curl_ms = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run(["curl", "-s", "-o", "/dev/null", url], check=True)
            curl_ms.append((time.perf_counter() - start) * 1000)

        print("a %d MB body over loopback, %d runs each (fastest/median ms)" % (SIZE >> 20, runs))
        print("  macrunner to the stand-in: %.1f %.1f" % (min(host_ms), statistics.median(host_ms)))
        print("  curl -o /dev/null: %.1f %.1f" % (min(curl_ms), statistics.median(curl_ms)))
        print("  ratio (median): %.2f (goal <= 1.2)"
              % (statistics.median(host_ms) / statistics.median(curl_ms)))
    finally:
        if host is not None:
            host.terminate()
            host.wait()
        if server is not None:
            server.stdin.close()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
