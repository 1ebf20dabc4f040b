#!/usr/bin/env python3
"""A DNS server that misbehaves on purpose, for the test world.

    dns_stub.py ADDRESS silent     takes queries on ADDRESS:53 and never answers
    dns_stub.py ADDRESS servfail   answers every query with SERVFAIL
"""
import socket
import sys


def servfail_reply(query):
    if len(query) < 12:
        return None
    flags = 0x8000 | (query[2] & 0x01) << 8 | 0x0080 | 2  # QR, RD copied, RA, SERVFAIL
    question_end = 12
    while question_end < len(query) and query[question_end] != 0:
        question_end += query[question_end] + 1
    question_end += 5  # zero label, type, class
    return (query[0:2] + flags.to_bytes(2, "big") + b"\x00\x01" + b"\x00\x00" * 3
            + query[12:question_end])


def main():
    address, mode = sys.argv[1], sys.argv[2]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, 53))
    print("ready", flush=True)
    while True:
        query, peer = sock.recvfrom(4096)
        if mode == "servfail":
            reply = servfail_reply(query)
            if reply:
                sock.sendto(reply, peer)


if __name__ == "__main__":
    main()
