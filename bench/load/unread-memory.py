#!/usr/bin/env python3
"""Memory benchmark (not a test): k3drawd's resident memory per connection that pipelines
calls and never reads the answers.  Starts the service, opens N such connections from
127.0.0.2, keeps sending until the server stops taking bytes, and prints the growth of the
service's resident set per connection.  Run it in its own network namespace:
  unshare -n bash -c 'ip link set lo up; bench/load/unread-memory.py [K3DRAWD] [CONNECTIONS]'
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

k3drawd = sys.argv[1] if len(sys.argv) > 1 else "build/native/service/k3drawd"
connections = int(sys.argv[2]) if len(sys.argv) > 2 else 200
port = 19284


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


with tempfile.TemporaryDirectory() as work:
    service = subprocess.Popen([k3drawd, "serve", "--db", f"{work}/draws.db", "--seed", "7", "--threads", "2",
                                "--listen", f"127.0.0.1:{port}"], stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port)).close()
                break
            except OSError:
                time.sleep(0.1)
        time.sleep(0.5)
        before = rss_kb(service.pid)
        # A junk call whose answer is an error reply: the server must parse, try the keys and answer it.
        body = b"DATA=" + b"AB" * 64
        request = (b"POST / HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                   b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
        burst = request * 512
        sockets = []
        for _ in range(connections):
            s = socket.socket()
            s.bind(("127.0.0.2", 0))
            s.connect(("127.0.0.1", port))
            s.setblocking(False)
            sockets.append(s)
        sent = 0
        deadline = time.time() + 20
        active = list(sockets)
        while active and time.time() < deadline:
            still = []
            for s in active:
                try:
                    sent += s.send(burst)
                    still.append(s)
                except BlockingIOError:
                    pass  # the server stopped reading this one
                except OSError:
                    pass
            active = still
        time.sleep(2)
        after = rss_kb(service.pid)
        print(f"{k3drawd}: {connections} connections that never read, {sent / 1e6:.0f} MB sent in all: "
              f"resident {before} kB -> {after} kB, {(after - before) / connections:.0f} kB per connection")
        for s in sockets:
            s.close()
    finally:
        service.terminate()
        service.wait()
