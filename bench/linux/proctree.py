#!/usr/bin/env python3
"""A process and all its descendants, measured from /proc.
usage: proctree.py pss PID          proportional set size of the tree, kB
       proctree.py cpu PID SECONDS  CPU time of the tree over SECONDS, as % of one core
"""
import os
import sys
import time


def tree(root):
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as stat:
                text = stat.read()
        except OSError:
            continue
        # The name may hold anything: the fields start after its last ')'.
        ppid = int(text[text.rfind(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pss_kb(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            text = stat.read()
    except OSError:
        return None
    fields = text[text.rfind(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("pss", "cpu"):
        sys.exit("proctree: usage: proctree.py pss PID | cpu PID SECONDS")
    root = int(sys.argv[2])
    if not os.path.exists("/proc/%d" % root):
        sys.exit("proctree: process %d is not running" % root)
    if sys.argv[1] == "pss":
        print(sum(pss_kb(pid) for pid in tree(root)))
        return
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    before = {pid: cpu_ticks(pid) for pid in tree(root)}
    start = time.monotonic()
    time.sleep(seconds)
    spent = 0
    for pid in tree(root):
        now = cpu_ticks(pid)
        if now is not None:
            # A process started meanwhile counts from zero.
            spent += now - (before.get(pid) or 0)
    wall = time.monotonic() - start
    print("%.1f" % (100.0 * spent / os.sysconf("SC_CLK_TCK") / wall))


main()
