#!/usr/bin/env python3
"""The plug-in's own instructions in a callgrind profile.

Reads a callgrind output file collected inside one measured function (--toggle-collect) and
prints the instructions spent in the plug-in per call of that function: everything collected
minus what the platform (winsim, the simulated Direct3D/D3DX/Win32, and simhost, the simulated
host) cost when the plug-in called it, and minus the benchmark's own code. libc and libstdc++
count with whoever called them. Run the program with LD_BIND_NOW=1, so that resolving symbols
does not count.

usage: callgrind_cost.py CALLGRIND_OUT MEASURED_FUNCTION [--top N]
(--top N lists the N functions of most instructions of their own, platform included)
"""
import re
import sys
from collections import defaultdict


def is_platform_file(path):
    return "/winsim/" in path or "/simhost/" in path


def is_plugin_file(path):
    return "/src/" in path or "/bench/" in path


def is_allocation(fn):
    return fn.startswith("operator new") or fn == "malloc"


def parse(path):
    files, names = {}, {}
    function_file = {}
    self_cost = defaultdict(int)
    edges = defaultdict(lambda: [0, 0])  # (caller, callee) -> [calls, inclusive]
    total = 0
    current_file = current_fn = None
    callee = None
    pending_calls = None

    def name(table, text):
        m = re.match(r"\((\d+)\)(?: (.*))?$", text)
        if not m:
            return text
        if m.group(2) is not None:
            table[m.group(1)] = m.group(2)
        return table[m.group(1)]

    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line:
                continue
            head = line[0]
            if head.isdigit() or head in "+-*":
                numbers = line.split()
                cost = int(numbers[1]) if len(numbers) > 1 else 0
                if pending_calls is not None:
                    edge = edges[(current_fn, callee)]
                    edge[0] += pending_calls
                    edge[1] += cost
                    pending_calls = None
                else:
                    self_cost[current_fn] += cost
                    total += cost
                continue
            key, _, value = line.partition("=")
            if key == "fl":
                current_file = name(files, value)
            elif key in ("fi", "fe", "cfi", "cfl"):
                name(files, value)
            elif key == "fn":
                current_fn = name(names, value)
                function_file.setdefault(current_fn, current_file)
            elif key == "cfn":
                callee = name(names, value)
            elif key == "calls":
                pending_calls = int(value.split()[0])
            elif key in ("ob", "cob"):
                pass
    return total, self_cost, edges, function_file


def plugin_cost(path, measured):
    total, self_cost, edges, function_file = parse(path)
    platform = platform_functions(edges, function_file)
    platform_share = sum(incl for (caller, fn), (calls, incl) in edges.items()
                         if caller not in platform and fn in platform)
    # The benchmark's own loop around the plug-in's calls counts with the platform.
    platform_share += sum(cost for fn, cost in self_cost.items() if "/bench/" in (function_file.get(fn) or ""))
    is_measured = re.compile(r"(^|::)" + re.escape(measured)).search
    calls = sum(c for (caller, fn), (c, incl) in edges.items() if is_measured(fn) and not is_measured(caller))
    allocations = sum(c for (caller, fn), (c, incl) in edges.items()
                      if caller not in platform and is_allocation(fn) and not is_allocation(caller))
    return total, platform_share, calls, allocations


def platform_functions(edges, function_file):
    """The platform's functions, and the library code only the platform reaches."""
    platform = {fn for fn, file in function_file.items() if file and is_platform_file(file)}
    for (caller, fn) in edges:
        function_file.setdefault(fn, "")
    callees = defaultdict(set)
    for (caller, fn) in edges:
        callees[caller].add(fn)
    # Library code belongs to the plug-in's share where the plug-in reaches it without passing
    # through the platform; what only the platform reaches is the platform's.
    plugin = {fn for fn, file in function_file.items() if is_plugin_file(file or "")}
    work = list(plugin)
    while work:
        for fn in callees[work.pop()]:
            if fn not in plugin and fn not in platform:
                plugin.add(fn)
                work.append(fn)
    platform |= set(function_file) - plugin
    return platform


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    path, measured = sys.argv[1], sys.argv[2]
    top = int(sys.argv[4]) if len(sys.argv) > 4 and sys.argv[3] == "--top" else 0
    total, platform_share, calls, allocations = plugin_cost(path, measured)
    calls = max(calls, 1)
    print(f"{(total - platform_share) / calls:.0f} plug-in instructions per call "
          f"({calls} calls; all {total / calls:.0f}, platform {platform_share / calls:.0f}; "
          f"plug-in allocations {allocations / calls:.2f})")
    if top:
        _, self_cost, _, function_file = parse(path)
        platform = platform_functions(*parse(path)[2:])
        mine = [(c, fn) for fn, c in self_cost.items()
                if fn not in platform and "/bench/" not in (function_file.get(fn) or "")]
        for c, fn in sorted(mine, reverse=True)[:top]:
            print(f"{c / calls:10.1f}  {fn[:150]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
