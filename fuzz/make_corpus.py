#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus under corpus/<target>/ from a few real frames (run by hand)."""
import os

def crc(body):
    c = 0xFFFF
    for b in body:
        c ^= b
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    return bytes(body) + bytes([c & 0xFF, c >> 8])

def asc(body):
    lrc = (-sum(body)) & 0xFF
    return b":" + (bytes(body) + bytes([lrc])).hex().upper().encode() + b"\r\n"

# Requests and replies as they pass on the line.
HANDSHAKE = bytes.fromhex("012000")
SET_SPEED = bytes.fromhex("01250400000064")
POSITION_REPLY = bytes.fromhex("01370400003001")
MOTION_REPLY = bytes.fromhex("013B0400010101")
INPUTS_REPLY = bytes.fromhex("01420500010101 01".replace(" ", ""))
PLC_READ = bytes.fromhex("010301F40002")
PLC_READ_REPLY = bytes.fromhex("01030400003001")
PLC_WRITE_REPLY = bytes.fromhex("011001F40002")
PLC_EXCEPTION = bytes.fromhex("018302")

def provided(front, consumed):
    """FuzzedDataProvider input: bytes read from the front, then integers taken from the end."""
    return bytes(front) + bytes(reversed(consumed))

def gatherer_stream(plc, frames, cuts):
    # Any stream: plc, any-stream mode, then per piece its length, its bytes, no silence.
    consumed = [int(plc), 0]
    stream = b"".join(frames)
    at = 0
    for cut in cuts:
        piece = stream[at:at + cut]
        consumed += [len(piece)] + list(piece) + [0]
        at += cut
    return provided(b"", consumed)

def gatherer_replies(plc, replies, cuts):
    # Well-formed mode: plc, mode, reply count, each reply's fields, then the cut points.
    consumed = [int(plc), 1, len(replies) - 1]
    for kind, address, code, data, as_asc in replies:
        consumed.append(address)
        if plc:
            consumed.append(kind)
            if kind == 0:
                consumed += [len(data)] + list(data)
            elif kind == 1:
                consumed += list(data)
            else:
                consumed += [code] + list(data)
        else:
            consumed += [code, len(data)] + list(data) + [int(as_asc)]
    return provided(b"", consumed + [c - 1 for c in cuts])

def bus(requests):
    consumed, front = [], b""
    for kind, body in requests:
        consumed += [0, 100, 2, kind, len(body)]  # clock step, request
        front += body
    return provided(front, consumed)

corpus = {
    "fuzz_reply_gatherer": {
        "rtu_in_pieces": gatherer_stream(False, [crc(POSITION_REPLY)], [7, 2]),
        "two_replies_in_one": gatherer_stream(False, [crc(POSITION_REPLY), crc(MOTION_REPLY)], [18]),
        "asc_reply": gatherer_stream(False, [asc(POSITION_REPLY)], [5, 14]),
        "plc_replies": gatherer_stream(True, [crc(PLC_READ_REPLY), crc(PLC_EXCEPTION)], [4, 10]),
        "well_formed_rtu": gatherer_replies(False, [(0, 1, 0x37, bytes.fromhex("00003001"), False),
                                                    (0, 1, 0x3B, bytes.fromhex("00010101"), True)],
                                            [3, 9, 11]),
        "well_formed_plc": gatherer_replies(True, [(0, 1, 3, bytes.fromhex("00003001"), False),
                                                   (2, 1, 0x03, bytes.fromhex("02"), False)],
                                            [4, 10]),
    },
    "fuzz_reply_decoder": {
        "position": crc(POSITION_REPLY),
        "motion": crc(MOTION_REPLY),
        "inputs": crc(INPUTS_REPLY),
        "position_asc": asc(POSITION_REPLY),
        "bad_crc": crc(POSITION_REPLY)[:-1] + b"\x00",
        "bad_lrc": b":012000FF\r\n",
    },
    "fuzz_asc_frame": {
        "handshake": asc(HANDSHAKE),
        "set_speed": asc(SET_SPEED),
        "lower_case": asc(MOTION_REPLY).lower(),
        "bad_lrc": b":012000FF\r\n",
    },
    "fuzz_text_parsing": {
        "integer": b"1000",
        "signed_exponent": b"-1.5E+3",
        "basic_hex": b"&H1F4",
        "hex_pairs": b"01 37 04 00 00 30 01",
        "odd_digits": b"1 2 3",
    },
    "fuzz_command_file": {
        "crlf": b"01 20 00\r\n01 37 00\r\n",
        "mixed_ends": b"01 20 00\n\r01 3B 00\r\r\n",
        "gbk": "急停 01 3C 00\r\n".encode("gbk"),
        "no_last_end": b"01 20 00",
    },
    "fuzz_plc_mapping": {
        "read_rtu": provided(b"500\\;" + crc(bytes.fromhex("013700")), [1]),
        "write_rtu": provided(b"500\\;" + crc(SET_SPEED), [0]),
        "write_asc": provided(b"&H100\\;" + asc(SET_SPEED), [0]),
        "bad_asc": provided(b"0\\;" + b":012000FF\r\n", [1]),
    },
    "fuzz_request_gatherer": {
        "rtu_in_pieces": bytes([3, 4]) + b"\\;" + crc(SET_SPEED) + crc(HANDSHAKE),
        "asc": bytes([7]) + b"\\;" + asc(SET_SPEED),
        "plc": bytes([8]) + b"\\;" + crc(PLC_READ) + crc(bytes.fromhex("011001F4000204000000")),
    },
    "fuzz_drive_bus": {
        "rtu": bus([(0, SET_SPEED), (0, bytes.fromhex("012500")), (0, bytes.fromhex("013700"))]),
        "asc": bus([(1, HANDSHAKE), (1, bytes.fromhex("013B00"))]),
        "plc": bus([(0, PLC_READ), (0, bytes.fromhex("011001F4000204000000"))]),
        "bad_checksum": bus([(2, crc(HANDSHAKE)[:-1] + b"\x00")]),
    },
}

here = os.path.dirname(os.path.abspath(__file__))
for target, seeds in corpus.items():
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
