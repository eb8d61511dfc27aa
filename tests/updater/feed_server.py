#!/usr/bin/env python3
"""A loopback HTTP server for update-feed tests.

    feed_server.py FEED_FILE LOG_FILE

Listens on 127.0.0.1 on a free port and prints the port on standard output
once it accepts connections. Every request's path is appended to LOG_FILE
(one line each, flushed at once), and a line "connection" to
LOG_FILE.connections for every connection accepted, whether a request
follows or not. Routes:

    .../versions.xml        the contents of FEED_FILE, read afresh each time
    /silent/...             accepts and never answers
    /huge/...               2 MiB with a Content-Length
    /chunked/...            2 MiB in chunks, no length given in advance
    /loop/...               a redirect to itself, for ever
    /slow/...               one byte a second
    anything else           404
"""
import http.server
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(self.server.log_file, "a") as log:
            log.write(self.path + "\n")
        path = self.path
        if path.startswith("/silent"):
            while True:
                time.sleep(60)
        if path.startswith("/huge"):
            body = b"x" * (2 * 1024 * 1024)
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path.startswith("/chunked"):
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = b"<" * 65536
            for _ in range(32):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")
            return
        if path.startswith("/loop"):
            self.send_response(302)
            self.send_header("Location", path)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.startswith("/slow"):
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            for _ in range(100):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(1)
            return
        if path.endswith("/versions.xml"):
            try:
                with open(self.server.feed_file, "rb") as f:
                    body = f.read()
            except OSError:
                body = None
            if body is not None:
                self.send_response(200)
                self.send_header("Content-Type", "text/xml")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
        self.send_response(404)
        self.send_header("Content-Length", "0")
        self.end_headers()


class Server(http.server.ThreadingHTTPServer):
    def get_request(self):
        accepted = super().get_request()
        with open(self.log_file + ".connections", "a") as log:
            log.write("connection\n")
        return accepted


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.feed_file, server.log_file = sys.argv[1], sys.argv[2]
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
