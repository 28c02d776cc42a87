#!/usr/bin/env python3
"""One request to the address server; prints the reply without its marker.

Usage: svc_request.py SOURCE PORT TEXT
SOURCE is the client's own address (127.0.0.1, or a second address of the
host, which then is also the one connected to).
"""
import socket
import sys

source, port, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
s = socket.socket()
s.bind((source, 0))
s.settimeout(5)
s.connect(("127.0.0.1" if source.startswith("127.") else source, port))
s.sendall(text.encode())
data = b""
while not data.endswith(b"<<FIN>>"):
    piece = s.recv(65536)
    if not piece:
        break
    data += piece
sys.stdout.write(data.decode("latin-1").removesuffix("<<FIN>>"))
