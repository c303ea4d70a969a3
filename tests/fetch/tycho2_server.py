#!/usr/bin/python3
"""Loopback HTTP server for the fetch tests: serves a folder of public-format Tycho-2 files,
with byte ranges, and can misbehave on purpose.

The first part of a request path picks how the files under it are served:
  /ok/NAME        the file, whole or from a byte range (Range: bytes=START- or START-END)
  /faulty/NAME    the same, with the faults the options name
  /missing/NAME   404 for every file, as a mirror without the catalogue
  /redirect/NAME  302 to --redirect-to's URL followed by /NAME
Faults on single files under /faulty/ (options, each NAME a file of the folder):
  --drop NAME           the first request for NAME ends after half of its bytes, the
                        connection closed with the rest still announced
  --bad-crc NAME        NAME with its gzip CRC-32 inverted: the data inflates, the check fails
  --bad-line NAME:LINE  NAME with the BTmag field of line LINE made unreadable
  --endless NAME        a body without end, no length announced (chunked): NAME's bytes, then
                        zeros, until the client goes (or 2 GiB, so the server stops by itself)
  --oversize NAME       a body announced as 8 GiB, zeros until the client goes (or 2 GiB)
  --bomb NAME           a gzip of about 1 MB that inflates to 1 GiB of zeros
  --repeat-line NAME:N  a gzip of NAME's first line N times
  --lf NAME             NAME with LF line ends instead of CR LF ("all" for every file)
  --extra-line NAME     NAME with the first line of the file before it appended
  --borrowed-line NAME  NAME with its last line replaced by the first line of the file before it
  --delay NAME:SECONDS  NAME answered after a pause
--redirect-to URL: where /redirect/ points ("{port}" becomes this server's port).
--host ADDRESS: the loopback address to listen on (127.0.0.1).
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
import time

BODY_BOUND = 2 << 30  # the most an endless body sends, whatever the client does


def parse_args():
    p = argparse.ArgumentParser()
    p.add_argument("--root")
    p.add_argument("--port-file")
    p.add_argument("--log")
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--redirect-to")
    for option in ("--drop", "--bad-crc", "--bad-line", "--endless", "--oversize", "--bomb",
                   "--repeat-line", "--lf", "--extra-line", "--borrowed-line", "--delay"):
        p.add_argument(option, action="append", default=[])
    p.add_argument("--free-port", action="store_true")
    return p.parse_args()


def free_port():
    # Bound but never listened on, then closed: a connection to it is refused.
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def gzipped(text, level=1):
    return gzip.compress(text, compresslevel=level, mtime=0)


# The date every served file carries, as an archive gives its files' dates.
LAST_MODIFIED = "Fri, 24 Mar 2000 12:00:00 GMT"


def with_bad_line(data, line_number):
    lines = gzip.decompress(data).split(b"\n")
    line = bytearray(lines[line_number - 1])
    line[110:116] = b" 1.2e1"  # BTmag, columns 111-116
    lines[line_number - 1] = bytes(line)
    return gzipped(b"\n".join(lines))


def with_bad_crc(data):
    damaged = bytearray(data)
    for i in range(len(damaged) - 8, len(damaged) - 4):  # the trailer's CRC-32
        damaged[i] ^= 0xFF
    return bytes(damaged)


def repeated_members(text, count, per_member):
    """count copies of text as gzip members of per_member copies each: a small file."""
    member = gzipped(text * per_member, 9)
    data = member * (count // per_member)
    if count % per_member:
        data += gzipped(text * (count % per_member), 9)
    return data


def first_line(data):
    text = gzip.decompress(data)
    return text[: text.index(b"\n") + 1]


def split_values(entries):
    result = {}
    for entry in entries:
        name, value = entry.rsplit(":", 1)
        result[name] = value
    return result


class State:
    def __init__(self, args):
        self.root = args.root
        self.log = open(args.log, "a", encoding="utf-8")
        self.lock = threading.Lock()
        self.to_drop = set(args.drop)
        self.bad_crc = set(args.bad_crc)
        self.bad_line = {k: int(v) for k, v in split_values(args.bad_line).items()}
        self.endless = set(args.endless)
        self.oversize = set(args.oversize)
        self.bomb = set(args.bomb)
        self.repeat_line = {k: int(v) for k, v in split_values(args.repeat_line).items()}
        self.lf = set(args.lf)
        self.extra_line = set(args.extra_line)
        self.borrowed_line = set(args.borrowed_line)
        self.delay = {k: float(v) for k, v in split_values(args.delay).items()}
        self.redirect_to = args.redirect_to
        self.served = {}

    def read(self, name):
        path = os.path.join(self.root, name)
        if "/" in name or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def previous_file(self, name):
        """The catalogue file before NAME (tyc2.dat.04.gz -> tyc2.dat.03.gz)."""
        number = int(re.fullmatch(r"tyc2\.dat\.(\d\d)\.gz", name).group(1))
        return self.read(f"tyc2.dat.{number - 1:02d}.gz")

    def faulty(self, name, data):
        if name in self.lf or ("all" in self.lf and name.endswith(".gz")):
            data = gzipped(gzip.decompress(data).replace(b"\r\n", b"\n"))
        if name in self.bad_line:
            data = with_bad_line(data, self.bad_line[name])
        if name in self.extra_line:
            data = gzipped(gzip.decompress(data) + first_line(self.previous_file(name)))
        if name in self.borrowed_line:
            text = gzip.decompress(data)
            last = text.rindex(b"\n", 0, len(text) - 1) + 1
            data = gzipped(text[:last] + first_line(self.previous_file(name)))
        if name in self.repeat_line:
            data = repeated_members(first_line(data), self.repeat_line[name], 10_000)
        if name in self.bomb:
            data = repeated_members(bytes(1 << 20), 1024, 1)
        if name in self.bad_crc:
            data = with_bad_crc(data)
        return data

    def body(self, name, faulty):
        """The bytes served for NAME, or None when the folder has no such file."""
        key = (name, faulty)
        with self.lock:
            if key in self.served:
                return self.served[key]
        data = self.read(name)
        if data is not None and faulty:
            data = self.faulty(name, data)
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
    protocol_version = "HTTP/1.1"  # chunked bodies need it
    state = None

    def log_message(self, *args):
        pass

    def answer_empty(self, status, headers=()):
        self.send_response(status)
        for key, value in headers:
            self.send_header(key, value)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_without_end(self, data, chunked):
        """data, then zeros, until the client goes or BODY_BOUND bytes are sent."""
        sent = 0
        zeros = bytes(1 << 16)
        piece = data or zeros
        try:
            while sent < BODY_BOUND:
                if chunked:
                    self.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
                else:
                    self.wfile.write(piece)
                sent += len(piece)
                piece = zeros
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True
        return sent

    def do_GET(self):
        state = self.state
        range_header = self.headers.get("Range")
        match = re.fullmatch(r"/(ok|faulty|missing|redirect)/([^/]+)", self.path)
        kind, name = (match.group(1), match.group(2)) if match else (None, None)
        faulty = kind == "faulty"
        if faulty and name in state.delay:
            time.sleep(state.delay[name])
        if kind == "redirect" and state.redirect_to:
            target = state.redirect_to.replace("{port}", str(self.server.server_address[1]))
            self.answer_empty(302, [("Location", f"{target}/{name}")])
            state.record(self.path, range_header, 302, 0)
            return
        data = state.body(name, faulty) if kind in ("ok", "faulty") else None
        if data is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            state.record(self.path, range_header, 404, 0)
            return
        if faulty and (name in state.endless or name in state.oversize):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            if name in state.endless:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(8 << 30))
            self.end_headers()
            sent = self.send_without_end(data if name in state.endless else b"", name in state.endless)
            state.record(self.path, range_header, 200, sent)
            return
        start, end, status = 0, len(data), 200
        if range_header:
            r = re.fullmatch(r"bytes=(\d+)-(\d*)", range_header)
            if not r:
                self.answer_empty(400)
                state.record(self.path, range_header, 400, 0)
                return
            start = int(r.group(1))
            if r.group(2):
                end = min(end, int(r.group(2)) + 1)
            if start >= len(data):
                self.answer_empty(416, [("Content-Range", f"bytes */{len(data)}")])
                state.record(self.path, range_header, 416, 0)
                return
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Last-Modified", LAST_MODIFIED)
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start))
        if status == 206:
            self.send_header("Content-Range", f"bytes {start}-{end - 1}/{len(data)}")
        self.end_headers()
        stop = end
        if state.take_drop(name, faulty):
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
    server = http.server.ThreadingHTTPServer((args.host, 0), Handler)
    server.daemon_threads = True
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
