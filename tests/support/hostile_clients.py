#!/usr/bin/env python3
"""Hostile clients against an address server on the loopback interface.

Usage: hostile_clients.py CHECK PORT SERVER_PID [ARGS]

Each check prints what it measured and "FAIL: ..." lines for what is
wrong; the exit status is 1 when anything failed. Every wait is bounded.

  markers       one burst message of about 260 KB of end markers; the
                server's CPU time for it must stay under ARGS[0] seconds
  silent        300 connections that never send, more opened between 50
                pings; the pings' 99th percentile must stay under ARGS[0] ms
  trickle       4 burst clients from 4 addresses that send a block one byte
                at a time hold every slot; ARGS[0] (the request deadline,
                seconds) later they have lost them and a new brst is granted;
                one address gets no more than its share of slots
  trickle-hold  one burst client that trickles a block until it is closed
                (runs until the server ends it, at most ARGS[0] seconds)
"""
import os
import socket
import sys
import time

FIN = b"<<FIN>>"
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def connect(port, source="127.0.0.1", timeout=10.0):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(timeout)
    s.connect(("127.0.0.1", port))
    return s


def read_reply(s):
    data = b""
    while not data.endswith(FIN):
        piece = s.recv(65536)
        if not piece:
            break
        data += piece
    return data.removesuffix(FIN)


def exchange(s, text):
    s.sendall(text)
    return read_reply(s)


def request(port, text, source="127.0.0.1"):
    with connect(port, source) as s:
        return exchange(s, text)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def open_burst(port, source="127.0.0.1"):
    """A burst connection ready for a block, or None when it was refused."""
    s = connect(port, source)
    if exchange(s, b"<cmd=brst 7>") != b"<burst>":
        s.close()
        return None
    if exchange(s, b"<cmd=brst 7>") != b"<burst>":
        s.close()
        return None
    return s


def closed_by_server(s, within):
    """True when the server closes s within `within` seconds."""
    end = time.monotonic() + within
    while time.monotonic() < end:
        s.settimeout(max(0.05, end - time.monotonic()))
        try:
            if s.recv(4096) == b"":
                return True
        except socket.timeout:
            return False
        except OSError:
            return True
    return False


def markers(port, pid, bound):
    message = b"<b=0 c=1 s=1 a=x>" + b"<\\b>" * 65000
    s = open_burst(port)
    if s is None:
        fail("markers: no burst connection")
        return
    before = cpu_seconds(pid)
    s.sendall(message)
    answer = read_reply(s)
    used = cpu_seconds(pid) - before
    s.close()
    print(f"markers: {len(message)} bytes of end markers cost {used:.3f} s of server CPU; answer {answer[:40]!r}")
    if not answer.startswith(b"ERROR: "):
        fail(f"markers: answer {answer[:60]!r}")
    if used >= bound:
        fail(f"markers: {used:.3f} s of server CPU, bound {bound} s")


def silent(port, pid, bound_ms):
    held = []
    for _ in range(300):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        held.append(s)
    times = []
    for i in range(50):
        for _ in range(5):  # more silent connections keep coming
            s = socket.socket()
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", port))
            held.append(s)
        start = time.monotonic()
        try:
            reply = request(port, b"<cmd=ping>")
        except OSError as e:
            reply = repr(e).encode()
        times.append((time.monotonic() - start) * 1000)
        if not reply.startswith(b"<SOCKET>"):
            fail(f"silent: ping {i} answered {reply[:60]!r}")
    for s in held:
        s.close()
    times.sort()
    p99 = times[int(len(times) * 0.99) - 1]
    print(f"silent: {len(held)} silent connections; ping median {times[len(times) // 2]:.1f} ms, "
          f"p99 {p99:.1f} ms, longest {times[-1]:.1f} ms")
    if p99 >= bound_ms:
        fail(f"silent: p99 {p99:.1f} ms, bound {bound_ms} ms")


def trickle(port, pid, deadline):
    sources = ["127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"]
    clients = []
    for source in sources:
        s = open_burst(port, source)
        if s is None:
            fail(f"trickle: {source} got no slot")
            continue
        s.sendall(b"<")
        clients.append(s)
    refused = request(port, b"<cmd=brst 8>")
    if refused != b"<denied>":
        fail(f"trickle: brst with every slot held answered {refused!r}")
    start = time.monotonic()
    lost = 0
    header = b"b=0 c=1 s=1 a=trickle>" + b"x" * 200
    for i in range(int(deadline * 4) + 40):  # a byte every 250 ms until past the deadline
        for s in list(clients):
            try:
                s.sendall(header[i % len(header):i % len(header) + 1])
            except OSError:
                clients.remove(s)
                s.close()
                lost += 1
        for s in list(clients):
            if closed_by_server(s, 0.0):
                clients.remove(s)
                s.close()
                lost += 1
        if not clients:
            break
        time.sleep(0.25)
    took = time.monotonic() - start
    print(f"trickle: {lost} trickling clients lost their slots after {took:.1f} s (deadline {deadline} s)")
    if lost != len(sources) or took < deadline - 1:
        fail(f"trickle: {lost} of {len(sources)} slots taken back after {took:.1f} s")
    for s in clients:
        s.close()
    granted = open_burst(port)
    if granted is None:
        fail("trickle: no brst granted after the deadline")
    else:
        granted.sendall(b"<cmd=done>")
        granted.close()
    # One address holds at most its share (PEER_SLOTS: half of 4).
    mine = [open_burst(port, "127.0.0.6") for _ in range(2)]
    third = request(port, b"<cmd=brst 9>", "127.0.0.6")
    if None in mine or third != b"<denied>":
        fail(f"trickle: one address got {sum(s is not None for s in mine)} slots, the third brst {third!r}")
    for s in mine:
        if s is not None:
            s.close()


def trickle_hold(port, pid, limit):
    s = open_burst(port)
    if s is None:
        fail("trickle-hold: no burst connection")
        return
    block = b"<b=0 c=1 s=1 a=hold>" + b"x" * 1000
    end = time.monotonic() + limit
    for i in range(len(block)):
        if time.monotonic() >= end:
            break
        try:
            s.sendall(block[i:i + 1])
        except OSError:
            break
        if i == 0:
            print("trickling", flush=True)
        if closed_by_server(s, 0.5):
            break


def main():
    check, port, pid = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    arg = float(sys.argv[4]) if len(sys.argv) > 4 else 0
    {"markers": markers, "silent": silent, "trickle": trickle, "trickle-hold": trickle_hold}[check](port, pid, arg)
    sys.exit(1 if failures else 0)


main()
