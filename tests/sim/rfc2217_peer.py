#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An independent RFC 2217 client: pySerial's serial.rfc2217 opens URL at a line speed
(negotiating the COM-PORT-OPTION and the line settings, or failing), sends one request and
prints the reply's bytes in hex on standard output.

usage: rfc2217_peer.py URL BAUD REQUEST_HEX REPLY_SIZE
"""
import sys

import serial
import serial.rfc2217


def main():
    url, baud, request, size = sys.argv[1], int(sys.argv[2]), bytes.fromhex(sys.argv[3]), int(sys.argv[4])
    port = serial.rfc2217.Serial(url, baudrate=baud, timeout=1)
    try:
        port.write(request)
        reply = port.read(size)
    finally:
        port.close()
    print(reply.hex())
    return 0


if __name__ == "__main__":
    sys.exit(main())
