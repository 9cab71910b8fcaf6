#!/usr/bin/env python3
"""A small web server on 127.0.0.1 for the online tests: one plain HTTP and one HTTPS listener
(the latter with a self-signed certificate made here, which no client may trust), both on free
ports. It prints "READY <http port> <https port>" once both listen, logs every request and ends
itself after --lifetime seconds, whatever its starter does. With --ready-file it writes that line
to the file instead and outlives its starter (a CTest fixture for the tests under Wine, which
cannot start it themselves; the fixture's clean-up ends it).

Routes (both listeners):
  /status/<code>            that status with a short body (400 carries an "error" message)
  /redirect/<code>?to=<url> that redirect status to the (percent-encoded) address
  /silent                   accepts and never answers
  /trickle                  status 200 announcing 1 MB, then one byte every 200 ms
  /endless                  status 200 without a length, then data without end
  /nested/<n>               status 200, a body of n "[" characters
  anything else             the file of that path under --root, or 404
"""
import argparse
import http.server
import os
import socketserver
import ssl
import subprocess
import threading
import time
import urllib.parse

stop = threading.Event()
log_lock = threading.Lock()


def make_handler(scheme, root, log_path):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def log_request_line(self):
            with log_lock, open(log_path, "a") as log:
                log.write("%s %s %s\n" % (scheme, self.command, self.path))

        def send_body(self, status, body, content_type="application/octet-stream", headers=()):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            self.log_request_line()
            url = urllib.parse.urlsplit(self.path)
            parts = url.path.strip("/").split("/")
            try:
                if parts[0] == "status" and len(parts) == 2:
                    code = int(parts[1])
                    body = b'{"error": {"message": "bad request"}}' if code == 400 else b"status %d" % code
                    self.send_body(code, body, "application/json")
                elif parts[0] == "redirect" and len(parts) == 2:
                    target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
                    self.send_body(int(parts[1]), b"", headers=[("Location", target)])
                elif url.path == "/silent":
                    stop.wait()
                elif url.path == "/trickle":
                    self.send_response(200)
                    self.send_header("Content-Length", "1000000")
                    self.end_headers()
                    while not stop.is_set():
                        self.wfile.write(b"x")
                        self.wfile.flush()
                        time.sleep(0.2)
                elif url.path == "/endless":
                    self.send_response(200)
                    self.send_header("Connection", "close")
                    self.end_headers()
                    chunk = b"z" * 65536
                    while not stop.is_set():
                        self.wfile.write(chunk)
                elif parts[0] == "nested" and len(parts) == 2:
                    self.send_body(200, b"[" * int(parts[1]), "application/json")
                else:
                    path = os.path.realpath(os.path.join(root, urllib.parse.unquote(url.path).lstrip("/")))
                    if path.startswith(os.path.realpath(root) + os.sep) and os.path.isfile(path):
                        with open(path, "rb") as f:
                            self.send_body(200, f.read())
                    else:
                        self.send_body(404, b"not found")
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--ready-file")
    args = parser.parse_args()

    # Ends the process even when nobody stops it (a crashed test).
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()

    cert_dir = os.path.join(args.root, ".tls")
    os.makedirs(cert_dir, exist_ok=True)
    key, cert = os.path.join(cert_dir, "key.pem"), os.path.join(cert_dir, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                    "-keyout", key, "-out", cert], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    open(args.log, "a").close()
    plain = Server(("127.0.0.1", 0), make_handler("http", args.root, args.log))
    secure = Server(("127.0.0.1", 0), make_handler("https", args.root, args.log))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)

    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    ready = "READY %d %d" % (plain.server_address[1], secure.server_address[1])
    if args.ready_file:
        # Written aside, then moved, so that a reader never sees half of it.
        with open(args.ready_file + ".part", "w") as f:
            f.write(ready + "\n")
        os.replace(args.ready_file + ".part", args.ready_file)
        stop.wait()
        return
    print(ready, flush=True)
    # Ends with its starter, should that die without stopping it.
    starter = os.getppid()
    while os.getppid() == starter:
        time.sleep(0.5)
    stop.set()
    os._exit(0)


if __name__ == "__main__":
    main()
