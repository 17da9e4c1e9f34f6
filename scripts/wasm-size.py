#!/usr/bin/env python3
"""What a WebAssembly program's download is made of.

    scripts/wasm-size.py FILE.wasm [--top N] [--depth D] [--filter REGEX] [--callers REGEX]

FILE.wasm must carry function names: link the browser build once more with --profiling-funcs
(docs/web.md, "Download size and start-up"). Prints the size of each section and, gzipped, of
the code and data sections on their own; the code by namespace (the first D parts of each
function's demangled name, template arguments left out; default 2) with the number of
functions; and the N largest functions (default 30). --filter keeps only the functions whose
demangled name matches. --callers lists, for each function matching REGEX, the functions that
call it directly (two levels up), read from binaryen's wasm-dis: the way to find out what keeps a
piece of code in the program. Calls through a table (virtual functions, std::function) are not
followed; a function reached only that way has no callers listed.
"""
import argparse
import collections
import gzip
import re
import signal
import subprocess
import sys

SECTIONS = {0: "custom", 1: "type", 2: "import", 3: "function", 4: "table", 5: "memory",
            6: "global", 7: "export", 8: "start", 9: "element", 10: "code", 11: "data",
            12: "data count", 13: "tag"}


def leb(data, i):
    result = shift = 0
    while True:
        byte = data[i]
        i += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return result, i


def skip_limits(data, j):
    flags = data[j]
    j += 1
    _, j = leb(data, j)
    if flags & 1:
        _, j = leb(data, j)
    return j


def read_module(data):
    """Section sizes, code body sizes in order, imported function count, names, data bytes."""
    if data[:4] != b"\0asm":
        sys.exit("not a WebAssembly module")
    i = 8
    sections = collections.Counter()
    bodies, names, segments = [], {}, []
    imported = 0
    while i < len(data):
        kind = data[i]
        size, i = leb(data, i + 1)
        end = i + size
        sections[SECTIONS.get(kind, str(kind))] += size
        if kind == 2:
            count, j = leb(data, i)
            for _ in range(count):
                for _ in range(2):  # module and field names
                    length, j = leb(data, j)
                    j += length
                what = data[j]
                j += 1
                if what == 0:
                    _, j = leb(data, j)
                    imported += 1
                elif what == 1:
                    j = skip_limits(data, j + 1)
                elif what == 2:
                    j = skip_limits(data, j)
                elif what == 3:
                    j += 2
                elif what == 4:
                    j += 1
                    _, j = leb(data, j)
        elif kind == 10:
            count, j = leb(data, i)
            for _ in range(count):
                body, j = leb(data, j)
                bodies.append(body)
                j += body
        elif kind == 11:
            count, j = leb(data, i)
            for _ in range(count):
                flags, j = leb(data, j)
                if flags == 2:
                    _, j = leb(data, j)
                if flags in (0, 2):
                    # The offset: one constant or global (i32.const, i64.const or global.get), end.
                    _, j = leb(data, j + 1)
                    j += 1
                length, j = leb(data, j)
                segments.append(data[j:j + length])
                j += length
        elif kind == 0:
            length, j = leb(data, i)
            if data[j:j + length] == b"name":
                j += length
                while j < end:
                    sub = data[j]
                    sub_size, j = leb(data, j + 1)
                    sub_end = j + sub_size
                    if sub == 1:
                        count, k = leb(data, j)
                        for _ in range(count):
                            index, k = leb(data, k)
                            length, k = leb(data, k)
                            names[index] = data[k:k + length].decode("utf-8", "replace")
                            k += length
                    j = sub_end
        i = end
    return sections, bodies, imported, names, b"".join(segments)


def demangle(symbols):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True,
                             check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        return list(symbols)
    return out[:len(symbols)]


def group_of(name, depth):
    """The first `depth` parts of a demangled name, template and call arguments left out."""
    name = re.sub(r"^(?:void|bool|int|unsigned|char|float|double|long|auto) ", "", name)
    plain, level = [], 0
    for c in name:
        if c == "<":
            level += 1
        elif c == ">":
            level -= 1
        elif level == 0:
            if c == "(":
                break
            plain.append(c)
    return "::".join("".join(plain).split("::")[:depth]) or name


def callers_of(path, pattern):
    """For each function whose name matches `pattern`: its direct callers, two levels up."""
    text = subprocess.run(["wasm-dis", path], capture_output=True, text=True, check=True).stdout
    unescape = lambda n: re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), n)
    callers = collections.defaultdict(set)
    current = None
    for line in text.split("\n"):
        start = re.match(r"\s*\(func \$(\S+)", line)
        if start:
            current = unescape(start.group(1))
            continue
        for target in re.findall(r"\((?:call|return_call) \$(\S+?)[\s)]", line + " "):
            callers[unescape(target)].add(current)
    every = set(callers) | {c for cs in callers.values() for c in cs if c}
    matching = sorted(n for n in every if re.search(pattern, n))
    if not matching:
        print(f"no function matches {pattern!r}")
    for name in matching:
        print(name[:160])
        for caller in sorted(c for c in callers.get(name, ()) if c):
            print("  <- " + caller[:156])
            for second in sorted(c for c in callers.get(caller, ()) if c):
                print("       <- " + second[:151])


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # output piped into head
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("wasm")
    parser.add_argument("--top", type=int, default=30)
    parser.add_argument("--depth", type=int, default=2)
    parser.add_argument("--filter")
    parser.add_argument("--callers")
    args = parser.parse_args()
    data = open(args.wasm, "rb").read()
    if args.callers:
        callers_of(args.wasm, args.callers)
        return
    sections, bodies, imported, names, data_bytes = read_module(data)
    if not names:
        sys.exit(f"{args.wasm} has no function names: link it with --profiling-funcs")
    print("sections (bytes): " + ", ".join(f"{k} {v:,}" for k, v in sections.most_common()))
    print(f"data section gzipped on its own: {len(gzip.compress(data_bytes, 9)):,} bytes")
    functions = list(zip(bodies, demangle([names.get(imported + k, "?") for k in range(len(bodies))])))
    if args.filter:
        functions = [(s, n) for s, n in functions if re.search(args.filter, n)]
    total = sum(s for s, _ in functions)
    print(f"code: {total:,} bytes in {len(functions)} functions")
    groups, counts = collections.Counter(), collections.Counter()
    for size, name in functions:
        key = group_of(name, args.depth)
        groups[key] += size
        counts[key] += 1
    for key, size in groups.most_common(40):
        print(f"{size:9,} {100 * size / max(total, 1):5.1f}% {counts[key]:5}  {key[:110]}")
    print(f"the {args.top} largest functions:")
    for size, name in sorted(functions, reverse=True)[:args.top]:
        print(f"{size:9,}  {name[:150]}")


if __name__ == "__main__":
    main()
