#!/usr/bin/env python3
"""Latency of the language server's diagnostics after an edit, on a workspace
of about a million lines, beside the command line's full run of the same tree.

    python3 bench/lsp-bench.py TWINSCOPE_CLI [DIR] [LINES] [--shape] [--edit=FILE]

DIR (default ${XDG_CACHE_HOME:-~/.cache}/twinscope-lsp-bench) is filled, once,
with copies of C sources and headers (the corpus under /work/corpus/git when
present, /usr/include/c++/*, /usr/include) up to LINES lines (default
1,000,000) in about 3,000 files. The server opens one file of the middle of
the tree (or FILE, relative to DIR) and gets 100 full-text changes of it in turn: a line inserted, a
line deleted, a block of another file pasted, the last change undone. The
latency of a change runs from sending it to reading the diagnostics
published for the file. Printed: the first analysis, the median and worst
latency, the server's peak memory, and the wall time and peak memory of
`twinscope-cli --format json DIR` (the full run). With --shape, both run in
shape mode.
"""
import json
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import time

SOURCES = ["/work/corpus/git", "/usr/include/c++", "/usr/include"]
SUFFIXES = (".c", ".h", ".cc", ".cpp", ".hpp", ".tcc")


def source_files():
    for top in SOURCES:
        for folder, dirs, names in os.walk(top):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                # The C++ library's headers have no suffix.
                if name.endswith(SUFFIXES) or "/c++/" in path:
                    yield path


def build_tree(root, lines_wanted):
    stamp = os.path.join(root, ".complete")
    if os.path.exists(stamp) and open(stamp).read() == str(lines_wanted):
        return
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    total = 0
    count = 0
    for path in source_files():
        if total >= lines_wanted:
            break
        with open(path, "rb") as f:
            data = f.read()
        if b"\0" in data or len(data) > 2_000_000:
            continue
        name = os.path.relpath(path, "/").replace("/", "_")
        if not name.endswith(SUFFIXES):
            name += ".h"
        sub = os.path.join(root, "d%02d" % (count % 64))
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, name), "wb") as f:
            f.write(data)
        total += data.count(b"\n")
        count += 1
    with open(stamp, "w") as f:
        f.write(str(lines_wanted))
    print(f"tree: {count} files, {total} lines in {root}")


class Client:
    def __init__(self, cli, root):
        self.log = open(os.path.join(root, ".server.log"), "w+")
        self.proc = subprocess.Popen([cli, "--lsp"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.log)
        self.next_id = 1
        self.root = root

    def send(self, message):
        body = json.dumps(message).encode()
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def read(self):
        length = None
        while True:
            line = self.proc.stdout.readline()
            if not line:
                self.log.seek(0)
                raise SystemExit("the server ended: " + self.log.read())
            line = line.strip()
            if not line:
                break
            key, _, value = line.partition(b":")
            if key.lower() == b"content-length":
                length = int(value)
        return json.loads(self.proc.stdout.read(length))

    def request(self, method, params):
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        self.next_id += 1
        while True:
            message = self.read()
            if "id" in message and "method" not in message:
                return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def diagnostics_of(self, uri):
        while True:
            message = self.read()
            if message.get("method") == "textDocument/publishDiagnostics" and \
                    message["params"]["uri"] == uri:
                return message["params"]["diagnostics"]

    def peak_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0


def edits(text, other, count, seed=11):
    """count texts of the document, each one change after the one before."""
    rng = random.Random(seed)
    history = [text]
    lines = text.split("\n")
    other_lines = other.split("\n")
    out = []
    for k in range(count):
        kind = k % 4
        if kind == 0:
            at = rng.randrange(len(lines))
            lines.insert(at, f"    int inserted_{k} = compute({k});")
        elif kind == 1:
            del lines[rng.randrange(len(lines))]
        elif kind == 2:
            begin = rng.randrange(max(1, len(other_lines) - 20))
            lines[rng.randrange(len(lines)):0] = other_lines[begin:begin + 20]
        else:
            history.pop()
            lines = history[-1].split("\n")
            out.append(history[-1])
            continue
        history.append("\n".join(lines))
        out.append(history[-1])
    return out


def main():
    shape = "--shape" in sys.argv
    edited = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--edit=")]
    sys.argv = [a for a in sys.argv if a != "--shape" and not a.startswith("--edit=")]
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    cli = os.path.abspath(sys.argv[1])
    cache = os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache"))
    root = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                           os.path.join(cache, "twinscope-lsp-bench"))
    lines_wanted = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    build_tree(root, lines_wanted)
    files = sorted(os.path.join(d, n) for d, _, ns in os.walk(root) for n in ns
                   if not n.startswith("."))
    print(f"{len(files)} files, {os.cpu_count()} cores")

    started = time.monotonic()
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    full = subprocess.run([cli, "--format", "json", root] + (["--shape"] if shape else []),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    full_ms = (time.monotonic() - started) * 1000
    full_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    if full.returncode not in (0, 1):
        print("full run:", full.stderr.decode().strip())
    print(f"full run: {full_ms:.0f} ms, peak {full_kib / 1024:.0f} MiB"
          + ("" if before < full_kib else " (an earlier child's peak)"))

    document = os.path.join(root, edited[0]) if edited else files[len(files) // 2]
    other = files[len(files) // 3]
    uri = "file://" + document
    text = open(document, encoding="utf-8", errors="replace").read()
    client = Client(cli, root)
    client.request("initialize", {"rootUri": "file://" + root, "capabilities": {},
                                  "initializationOptions": {"shape": shape}})
    client.notify("initialized", {})
    started = time.monotonic()
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "c", "version": 1, "text": text}})
    client.diagnostics_of(uri)
    print(f"first analysis: {(time.monotonic() - started) * 1000:.0f} ms")

    latencies = []
    version = 1
    for changed in edits(text, open(other, encoding="utf-8", errors="replace").read(), 100):
        version += 1
        started = time.monotonic()
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version},
            "contentChanges": [{"text": changed}]})
        client.diagnostics_of(uri)
        latencies.append((time.monotonic() - started) * 1000)
    peak = client.peak_kib()
    client.request("shutdown", None)
    client.notify("exit", None)
    client.proc.wait()
    print(f"100 edits of {os.path.relpath(document, root)}: median "
          f"{statistics.median(latencies):.1f} ms, worst {max(latencies):.1f} ms")
    client.log.seek(0)
    own = [int(line.split(" in ")[1].split()[0]) for line in client.log
           if " files in " in line][1:]
    if own:
        print(f"the server's own analysis time: median {statistics.median(own)} ms, "
              f"worst {max(own)} ms")
    print(f"server peak {peak / 1024:.0f} MiB ({peak / max(full_kib, 1):.2f}x the full run)")


if __name__ == "__main__":
    main()
