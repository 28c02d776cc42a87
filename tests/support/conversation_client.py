#!/usr/bin/env python3
"""A client that holds one persistent or burst conversation with the address
server until it is killed (the survival tests kill it at random points).

Usage: conversation_client.py persistent|burst PORT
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


def block(count):
    body = zlib.compress(RECORD * count)
    return (b"<b=0 c=%d s=1 a=x>" % count) + body + hashlib.sha256(body).digest()[:20] + b"<\\b>"


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    sock = socket.create_connection(("127.0.0.1", port))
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
