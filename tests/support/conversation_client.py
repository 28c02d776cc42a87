#!/usr/bin/env python3
"""A client that holds one persistent or burst conversation with the address
server until it is killed (the survival tests kill it at random points),
or sends one block that asks for a dump file and prints the answer to it.

Usage: conversation_client.py persistent|burst|dump PORT [SOURCE]
SOURCE is the client's own address (default 127.0.0.1); an address other
than a loopback one is also the one connected to.
"""
import hashlib
import socket
import sys
import zlib

FIN = b"<<FIN>>"
RECORD = b"JOHN DOE\n50 W 34TH ST\nNEW YORK NY 10001\xff"


def reply(sock, pending):
    while FIN not in pending:
        piece = sock.recv(65536)
        if not piece:
            sys.exit(0)
        pending += piece
    at = pending.index(FIN)
    return pending[:at], pending[at + len(FIN):]


def block(count, start=b"<b=0"):
    body = zlib.compress(RECORD * count)
    return start + (b" c=%d s=1 a=x>" % count) + body + hashlib.sha256(body).digest()[:20] + b"<\\b>"


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    source = sys.argv[3] if len(sys.argv) > 3 else "127.0.0.1"
    target = "127.0.0.1" if source.startswith("127.") else source
    sock = socket.create_connection((target, port), source_address=(source, 0))
    pending = b""
    if mode == "persistent":
        sock.sendall(b"<cmd=pers>")
        _, pending = reply(sock, pending)
        while True:
            sock.sendall(b"<<1>>JOHN DOE\n50 W 34TH ST::NEW YORK NY 10001")
            _, pending = reply(sock, pending)
    command = b"<cmd=brst 7-127.0.0.1>"
    sock.sendall(command)
    _, pending = reply(sock, pending)
    if mode == "dump":
        sock.sendall(command)
        _, pending = reply(sock, pending)
        data = block(1, b"<B=3")
        sock.sendall(data)
        ack, pending = reply(sock, pending)
        sock.sendall(b"<cmd=good>")
        result, pending = reply(sock, pending)
        sock.sendall(b"%d" % len(result))
        decision, pending = reply(sock, pending)
        print(decision.decode("latin-1"))
        return
    data = block(4)
    while True:
        sock.sendall(command)
        _, pending = reply(sock, pending)
        sock.sendall(data)
        _, pending = reply(sock, pending)
        sock.sendall(b"<cmd=good>")
        result, pending = reply(sock, pending)
        sock.sendall(b"%d" % len(result))
        _, pending = reply(sock, pending)


main()
