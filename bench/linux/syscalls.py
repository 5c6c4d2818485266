#!/usr/bin/env python3
"""System calls a bridge call costs, from an strace log of a round-trip run (strace -f -o LOG):
the host's UI thread (the one that made the bridge socket) and the web process's thread that
connected to it, counted over the middle three fifths of the host's answers.
usage: syscalls.py LOG
"""
import collections
import re
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("syscalls: usage: syscalls.py LOG")
    try:
        with open(sys.argv[1], errors="replace") as log:
            lines = log.read().splitlines()
    except OSError as error:
        sys.exit("syscalls: %s" % error)
    host = web = None
    for line in lines:
        found = re.match(r'(\d+) (bind|connect)\(\d+, \{sa_family=AF_UNIX, sun_path=@"kiv-bridge', line)
        if found and found.group(2) == "bind":
            host = found.group(1)
        elif found:
            web = found.group(1)
    if host is None or web is None:
        sys.exit("syscalls: no bridge socket in the log")
    answers = [i for i, line in enumerate(lines) if line.startswith(host + " sendmsg(")]
    if len(answers) < 1000:
        sys.exit("syscalls: only %d answers in the log" % len(answers))
    first, last = len(answers) // 5, len(answers) * 4 // 5
    calls = last - first
    for tid, who in ((host, "host's UI thread"), (web, "web process's thread")):
        counts = collections.Counter()
        for line in lines[answers[first]:answers[last]]:
            # A call strace splits in two is counted at its start.
            if line.startswith(tid + " ") and "resumed>" not in line:
                name = re.match(r"\d+ (\w+)\(", line)
                if name:
                    counts[name.group(1)] += 1
        shown = ", ".join("%s %.1f" % (name, n / calls) for name, n in counts.most_common()
                          if n / calls >= 0.05)
        print("%s: %.1f system calls a call (%s)" % (who, sum(counts.values()) / calls, shown))


main()
