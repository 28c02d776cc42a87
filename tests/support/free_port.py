#!/usr/bin/env python3
"""Prints a free TCP port on 127.0.0.1 for a server to listen on.

The port is taken below the kernel's ephemeral range (32768 and up), so that
no client connection of this or a parallel test takes it as its local port
between this pick and the server's bind.
"""
import random
import socket
import sys

LOW, HIGH = 20000, 32767

for _ in range(1000):
    port = random.randint(LOW, HIGH)
    with socket.socket() as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
    print(port)
    sys.exit(0)
sys.exit("no free port between %d and %d" % (LOW, HIGH))
