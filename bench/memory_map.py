#!/usr/bin/env python3
"""Where a running program's resident memory goes, at its highest.

Samples /proc/<pid>/smaps until the process ends and prints, for the sample
with the largest resident set, the resident MB of each kind of mapping:
each shared library's pages, the heap and malloc's arenas, anonymous
mappings (a JIT's code, GL buffers, thread stacks), shared memory.
  bench/memory_map.py <pid> [interval seconds]
bench/peak_memory.sh runs it beside the game when MAP=1 is set.
"""
import collections
import os
import sys
import time


def sample(pid):
    """Resident kB by mapping kind, and the total."""
    kinds = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            if "-" in parts[0] and len(parts) >= 5 and not parts[0].endswith(":"):
                path = parts[5] if len(parts) > 5 else ""
                if path == "[heap]":
                    name = "heap (brk)"
                elif path.startswith("[stack"):
                    name = "main stack"
                elif path.startswith("/dev/shm") or path.startswith("/SYSV") or "memfd:" in path:
                    name = "shared memory " + os.path.basename(path)
                elif path.startswith("/"):
                    name = os.path.basename(path)
                elif path:
                    name = path
                else:
                    name = "anonymous (arenas, JIT code, buffers, stacks)"
            elif parts[0] == "Rss:" and name is not None:
                kinds[name] += int(parts[1])
    return kinds, sum(kinds.values())


def main():
    pid = int(sys.argv[1])
    interval = float(sys.argv[2]) if len(sys.argv) > 2 else 0.2
    best, best_total, when, start = collections.Counter(), 0, 0.0, time.monotonic()
    while True:
        try:
            kinds, total = sample(pid)
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            break
        if total > best_total:
            best, best_total, when = kinds, total, time.monotonic() - start
        time.sleep(interval)
    print(f"largest resident set seen: {best_total / 1024:.1f} MB, {when:.1f} s after the start")
    rest = 0
    for name, kb in best.most_common():
        if kb >= 1024:
            print(f"  {kb / 1024:7.1f} MB  {name}")
        else:
            rest += kb
    print(f"  {rest / 1024:7.1f} MB  everything under 1 MB")


if __name__ == "__main__":
    main()
