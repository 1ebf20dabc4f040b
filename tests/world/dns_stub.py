#!/usr/bin/env python3
"""A DNS server that misbehaves on purpose, for the test world.

    dns_stub.py ADDRESS silent     takes queries on ADDRESS:53 and never answers
    dns_stub.py ADDRESS servfail   answers every query with SERVFAIL
    dns_stub.py ADDRESS cnameloop  answers every query with a CNAME loop:
                                   NAME is loop.NAME, loop.NAME is NAME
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


def question_end(query):
    end = 12
    while end < len(query) and query[end] != 0:
        end += query[end] + 1
    return end + 5  # zero label, type, class


def cname_loop_reply(query):
    if len(query) < 12:
        return None
    flags = 0x8000 | (query[2] & 0x01) << 8 | 0x0080  # QR, RD copied, RA, NOERROR
    end = question_end(query)
    cname = b"\x00\x05\x00\x01" + (60).to_bytes(4, "big")  # CNAME, IN, TTL 60
    # NAME (at offset 12) -> loop.NAME; loop.NAME (the first record's data) -> NAME
    first = b"\xc0\x0c" + cname + b"\x00\x07" + b"\x04loop\xc0\x0c"
    loop_name = end + 12
    second = (0xC000 | loop_name).to_bytes(2, "big") + cname + b"\x00\x02\xc0\x0c"
    return (query[0:2] + flags.to_bytes(2, "big") + b"\x00\x01\x00\x02" + b"\x00\x00" * 2
            + query[12:end] + first + second)


def main():
    address, mode = sys.argv[1], sys.argv[2]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((address, 53))
    print("ready", flush=True)
    while True:
        query, peer = sock.recvfrom(4096)
        reply = None
        if mode == "servfail":
            reply = servfail_reply(query)
        elif mode == "cnameloop":
            reply = cname_loop_reply(query)
        if reply:
            sock.sendto(reply, peer)


if __name__ == "__main__":
    main()
