#!/usr/bin/env python3
"""Provider account-service simulator: the HTTP service on port 5353 of the
provider's DDNS servers, with an account table, and failure modes for tests.

It recomputes the MD5 signature of every rank query from the user name and
the two salts and refuses a wrong one, as the real service does. Python 3
standard library only. Stop it with SIGTERM or Ctrl-C.
"""
import argparse
import hashlib
import os
import http.server
import select
import signal
import socketserver
import sys
import threading
import time
import urllib.parse

SALT1 = "QAVPTRHW"
SALT2 = "PLOXUmessengerSHIFTEDonHARBOR"

# user name -> (kind, rank code, service start, service end, NAT domains)
ACCOUNTS = {
    "free.kvdns.net":      ("free", 0, "", "", []),
    "vip.kvdns.net":       ("VIP", 1, "2024-01-01", "2025-12-31", []),
    "corp.kvdns.com":      ("enterprise", 2, "2023-06-15", "2026-06-14", []),
    "home.kvdns.org":      ("personal", 3, "2024-09-01", "2025-08-31", []),
    "nat.kvdns.net":       ("NAT", 5, "2024-02-01", "2025-01-31", ["nat.kvdns.org", "shared.kvdns.cc"]),
    "natmobile.kvdns.net": ("NAT mobile", 6, "2024-03-01", "2025-02-28", ["natmobile.kvdns.org"]),
    "natyun.kvdns.net":    ("NAT cloud", 7, "2024-04-01", "2025-03-31", ["natyun.kvdns.org"]),
    # A paid account whose name is one of another account's NAT domains.
    "shared.kvdns.cc":     ("VIP", 1, "2024-05-01", "2025-04-30", []),
    # The customer domains of the network test world (provider_records.txt).
    "healthy.kvdns.net":   ("VIP", 1, "2024-07-01", "2026-06-30", []),
    "stale.kvdns.net":     ("free", 0, "", "", []),
    "pinned.kvdns.net":    ("personal", 3, "2024-10-01", "2025-09-30", []),
    "dead.kvdns.net":      ("enterprise", 2, "2024-01-15", "2026-01-14", []),
}

REPLY_SIGNATURE_REFUSED = "Result:03;0;;"   # with status 403
REPLY_UNKNOWN_USER = "Result:02;0;;"

# Bodies of the failure modes.
BIG_BODY = ("Result:01;3;" + "0123456789" * 500)[:5000]
NUL_BODY = "Result:01;1;before\0after;end"
ERROR_BODY = "<html><body>500 Internal Server Error</body></html>"
# stall and endless send this much of BIG_BODY at once (more than one read of
# a client), then hold; endless adds DRIP_BYTES every 0.2 s while it holds.
CUT_BYTES = 1500
DRIP_BYTES = 1100

# cut sends this many bytes less of the account service's body than it promised.
CUT_SHORT_BY = 5

MODES = ("account", "empty", "error500", "big", "nul", "hold", "stall", "endless", "close",
         "redirect", "cut", "fixed:TEXT")


def md5_hex(text):
    return hashlib.md5(text.encode("latin-1")).hexdigest()


def signature(user):
    pass_phrase = md5_hex(user + SALT1)
    return pass_phrase, md5_hex(user + pass_phrase + SALT2)


def rank_reply(query):
    """(status, body) of ddnsAssistant.php."""
    user = query.get("userName", "")
    if (query.get("PassPhrase"), query.get("MD5STR")) != signature(user) or not user:
        return 403, REPLY_SIGNATURE_REFUSED
    account = ACCOUNTS.get(user)
    if account is None:
        return 200, REPLY_UNKNOWN_USER
    _, rank, start, end, _ = account
    code = "01" if rank == 0 else "00"
    return 200, f"Result:{code};{rank};{start};{end}"


def nat_reply(query):
    """(status, body) of client_getNatDomainList.php: the owner of the domain
    and the owner's NAT domains, each followed by ";"."""
    name = query.get("DomainNames", "")
    if not query.get("Rand", "").isdigit():
        return 400, ""
    for owner, (_, _, _, _, nat_domains) in ACCOUNTS.items():
        if nat_domains and (owner == name or name in nat_domains):
            return 200, "APIResult;" + owner + "," + "".join(d + ";" for d in nat_domains)
    return 200, "APIResult;"


def account_service(path):
    parsed = urllib.parse.urlsplit(path)
    query = dict(urllib.parse.parse_qsl(parsed.query, keep_blank_values=True))
    if parsed.path == "/ddnsAssistant.php":
        return rank_reply(query)
    if parsed.path == "/client_getNatDomainList.php":
        return nat_reply(query)
    return 404, ""


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "KorvelAccount/1.0"

    def do_GET(self):
        self.answer()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(length)
        self.answer()

    def answer(self):
        self.server.world.record(self)
        mode = self.server.mode
        if self.server.world.gate_closed():
            mode = "close"
        if mode == "close":
            return  # HTTP/1.0: returning without a reply closes the connection
        if mode == "hold":
            self.server.world.record_event(self, self.hold())
            return
        if mode in ("stall", "endless"):
            self.send_response(200)
            self.send_header("Content-Length", str(len(BIG_BODY) if mode == "stall" else 1000000))
            self.end_headers()
            self.wfile.write(BIG_BODY[:CUT_BYTES].encode("latin-1"))
            self.wfile.flush()
            self.server.world.record_event(self, self.hold(drip=mode == "endless"))
            return
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "http://%s:%d%s" % (*self.server.server_address[:2], self.path))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode == "cut":
            _, body = account_service(self.path)
            data = body.encode("latin-1")
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:max(len(data) - CUT_SHORT_BY, 0)])
            self.wfile.flush()
            self.close_connection = True
            return  # HTTP/1.0: the connection closes before the promised length
        if mode == "account":
            status, body = account_service(self.path)
        elif mode.startswith("fixed:"):
            status, body = 200, urllib.parse.unquote(mode[len("fixed:"):], encoding="latin-1")
        else:
            status, body = {"empty": (200, ""), "error500": (500, ERROR_BODY),
                            "big": (200, BIG_BODY), "nul": (200, NUL_BODY)}[mode]
        data = body.encode("latin-1")
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def hold(self, drip=False):
        """Answers nothing (with drip: DRIP_BYTES more body every 0.2 s) until
        the client closes the connection, the hold time passes or the
        simulator stops; says which came first."""
        deadline = time.monotonic() + self.server.world.hold_seconds
        next_drip = time.monotonic() + 0.2
        while not self.server.world.stopping.is_set():
            if drip and time.monotonic() >= next_drip:
                next_drip += 0.2
                try:
                    self.wfile.write(b"0" * DRIP_BYTES)
                    self.wfile.flush()
                except OSError:
                    return "client-closed"
            left = deadline - time.monotonic()
            if left <= 0:
                return "hold-expired"
            readable, _, _ = select.select([self.connection], [], [], min(left, 0.1))
            if readable:
                try:
                    if not self.connection.recv(4096):
                        return "client-closed"
                except OSError:
                    return "client-closed"
        return "stopped"

    def log_message(self, format, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class World:
    """The listeners and what they share: the request log and the stop signal."""

    def __init__(self, request_log, hold_seconds, closed_while=None):
        self.request_log = request_log
        self.hold_seconds = hold_seconds
        self.closed_while = closed_while
        self.stopping = threading.Event()
        self.lock = threading.Lock()
        self.servers = []

    def gate_closed(self):
        """True while the --closed-while file exists: the service is not up."""
        return bool(self.closed_while) and os.path.exists(self.closed_while)

    def record(self, handler):
        self.write_record([("event", "request"), ("addr", handler.server.server_address[0]),
                           ("method", handler.command), ("path", handler.path),
                           ("host", handler.headers.get("Host", "")),
                           ("agent", handler.headers.get("User-Agent", "")),
                           ("type", handler.headers.get("Content-Type", ""))])

    def record_event(self, handler, event):
        self.write_record([("event", event), ("addr", handler.server.server_address[0])])

    def write_record(self, fields):
        if not self.request_log:
            return
        line = "\t".join(f"{k}={v}" for k, v in fields) + "\n"
        with self.lock, open(self.request_log, "a", encoding="latin-1") as log:
            log.write(line)

    def listen(self, address, port, mode):
        server = Server((address, port), Handler)
        server.mode = mode
        server.world = self
        self.servers.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()

    def stop(self):
        self.stopping.set()
        for server in self.servers:
            server.shutdown()
            server.server_close()


def parse_listen(text):
    address, _, mode = text.partition("=")
    mode = mode or "account"
    if mode not in MODES[:-1] and not mode.startswith("fixed:"):
        raise argparse.ArgumentTypeError(f"unknown mode '{mode}'")
    return address, mode


def main():
    table = "\n".join(f"  {user:22} {kind:11} rank {rank}" + (f", NAT {';'.join(nat)}" if nat else "")
                      for user, (kind, rank, _, _, nat) in ACCOUNTS.items())
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="modes:\n"
               "  account     the account service (ddnsAssistant.php, client_getNatDomainList.php)\n"
               "  empty       200 with an empty body\n"
               "  error500    500 with a body\n"
               "  big         200 with a body of 5000 bytes (a rank reply with a long field)\n"
               "  nul         200 with a body holding a NUL byte\n"
               "  hold        reads the request and answers nothing until the client closes\n"
               "              or --hold-seconds pass (logged as client-closed or hold-expired)\n"
               "  stall       200 promising the big body, sends its first 1500 bytes, then holds\n"
               "  endless     as stall, promising more, and 1100 more bytes every 0.2 s while it holds\n"
               "  close       reads the request and closes the connection\n"
               "  redirect    302 to the same address and path, for ever\n"
               "  cut         the account service's answer, its last 5 bytes never sent\n"
               "              (the connection closes short of the promised length)\n"
               "  fixed:TEXT  200 with TEXT (percent-decoded: %3B for ;) as every body\n\n"
               "accounts (any other user: " + REPLY_UNKNOWN_USER + "; a wrong signature: 403 "
               + REPLY_SIGNATURE_REFUSED + "):\n" + table + "\n\n"
               "example: account_sim.py 127.0.0.31 127.0.0.32=hold --request-log /tmp/requests.log")
    parser.add_argument("listen", nargs="+", type=parse_listen, metavar="ADDRESS[=MODE]",
                        help="a loopback address to serve, with its mode (default account)")
    parser.add_argument("--port", type=int, default=5353, help="TCP port (default 5353)")
    parser.add_argument("--request-log", help="append one line per request (event=request, addr, "
                        "method, path, host, agent, type) and per end of a hold (event, addr), "
                        "tab-separated key=value")
    parser.add_argument("--hold-seconds", type=float, default=60,
                        help="how long hold mode keeps a connection (default 60)")
    parser.add_argument("--ready-file", help="written once every address listens")
    parser.add_argument("--closed-while", metavar="FILE",
                        help="while FILE exists every listener closes each connection unanswered "
                             "(close mode): a service that is not up yet")
    args = parser.parse_args()

    world = World(args.request_log, args.hold_seconds, args.closed_while)
    try:
        for address, mode in args.listen:
            world.listen(address, args.port, mode)
    except OSError as error:
        print(f"account_sim: {error}", file=sys.stderr)
        world.stop()
        return 1
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())
    if args.ready_file:
        with open(args.ready_file, "w") as ready:
            ready.write("ready\n")
    print("account_sim: serving " + ", ".join(f"{a}:{args.port} ({m})" for a, m in args.listen),
          file=sys.stderr, flush=True)
    done.wait()
    world.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
