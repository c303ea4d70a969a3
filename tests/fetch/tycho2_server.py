#!/usr/bin/python3
"""Loopback HTTP server for the fetch tests: serves a folder of public-format Tycho-2 files,
with byte ranges, and can misbehave on purpose.

The first part of a request path picks how the files under it are served:
  /ok/NAME        the file, whole or from a byte range (Range: bytes=START- or START-END)
  /faulty/NAME    the same, with the faults the options name
  /missing/NAME   404 for every file, as a mirror without the catalogue
Faults on single files under /faulty/ (options, each NAME a file of the folder):
  --drop NAME           the first request for NAME ends after half of its bytes, the
                        connection closed with the rest still announced
  --bad-crc NAME        NAME with its gzip CRC-32 inverted: the data inflates, the check fails
  --bad-line NAME:LINE  NAME with the BTmag field of line LINE made unreadable
Each request is appended to the log as one line: path, Range header, status, body bytes sent.
The port (chosen by the system) is written to --port-file once the server listens.
  tycho2_server.py --free-port   prints a port that nothing listens on, then exits
"""
import argparse
import gzip
import http.server
import os
import re
import socket
import sys
import threading


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root")
    p.add_argument("--port-file")
    p.add_argument("--log")
    p.add_argument("--drop", action="append", default=[])
    p.add_argument("--bad-crc", action="append", default=[])
    p.add_argument("--bad-line", action="append", default=[])
    p.add_argument("--free-port", action="store_true")
    return p.parse_args()


def free_port():
    # Bound but never listened on, then closed: a connection to it is refused.
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def with_bad_line(data, line_number):
    lines = gzip.decompress(data).split(b"\n")
    line = bytearray(lines[line_number - 1])
    line[110:116] = b" 1.2e1"  # BTmag, columns 111-116
    lines[line_number - 1] = bytes(line)
    return gzip.compress(b"\n".join(lines), compresslevel=6, mtime=0)


def with_bad_crc(data):
    damaged = bytearray(data)
    for i in range(len(damaged) - 8, len(damaged) - 4):  # the trailer's CRC-32
        damaged[i] ^= 0xFF
    return bytes(damaged)


class State:
    def __init__(self, args):
        self.root = args.root
        self.log = open(args.log, "a", encoding="utf-8")
        self.lock = threading.Lock()
        self.to_drop = set(args.drop)
        self.bad_crc = set(args.bad_crc)
        self.bad_line = {}
        for entry in args.bad_line:
            name, line = entry.rsplit(":", 1)
            self.bad_line[name] = int(line)
        self.served = {}

    def body(self, name, faulty):
        """The bytes served for NAME, or None when the folder has no such file."""
        path = os.path.join(self.root, name)
        if "/" in name or not os.path.isfile(path):
            return None
        key = (name, faulty)
        with self.lock:
            if key in self.served:
                return self.served[key]
        with open(path, "rb") as f:
            data = f.read()
        if faulty and name in self.bad_line:
            data = with_bad_line(data, self.bad_line[name])
        if faulty and name in self.bad_crc:
            data = with_bad_crc(data)
        with self.lock:
            self.served[key] = data
        return data

    def take_drop(self, name, faulty):
        with self.lock:
            if faulty and name in self.to_drop:
                self.to_drop.discard(name)
                return True
        return False

    def record(self, path, range_header, status, sent):
        with self.lock:
            self.log.write(f"{path}\t{range_header or '-'}\t{status}\t{sent}\n")
            self.log.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    state = None

    def log_message(self, *args):
        pass

    def do_GET(self):
        state = self.state
        range_header = self.headers.get("Range")
        match = re.fullmatch(r"/(ok|faulty|missing)/([^/]+)", self.path)
        faulty = bool(match) and match.group(1) == "faulty"
        data = state.body(match.group(2), faulty) if match and match.group(1) != "missing" else None
        if data is None:
            self.send_error(404)
            state.record(self.path, range_header, 404, 0)
            return
        start, end, status = 0, len(data), 200
        if range_header:
            r = re.fullmatch(r"bytes=(\d+)-(\d*)", range_header)
            if not r:
                self.send_error(400)
                state.record(self.path, range_header, 400, 0)
                return
            start = int(r.group(1))
            if r.group(2):
                end = min(end, int(r.group(2)) + 1)
            if start >= len(data):
                self.send_response(416)
                self.send_header("Content-Range", f"bytes */{len(data)}")
                self.send_header("Content-Length", "0")
                self.end_headers()
                state.record(self.path, range_header, 416, 0)
                return
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start))
        if status == 206:
            self.send_header("Content-Range", f"bytes {start}-{end - 1}/{len(data)}")
        self.end_headers()
        stop = end
        if state.take_drop(match.group(2), faulty):
            stop = start + (end - start) // 2
        self.wfile.write(data[start:stop])
        self.wfile.flush()
        if stop != end:
            # Close with the rest of the announced length unsent.
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        state.record(self.path, range_header, status, stop - start)


def main():
    args = parse_args()
    if args.free_port:
        print(free_port())
        return
    Handler.state = State(args)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    temporary = args.port_file + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(f"{server.server_address[1]}\n")
    os.rename(temporary, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
