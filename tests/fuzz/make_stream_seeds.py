#!/usr/bin/env python3
"""Writes the long seeds of the stream fuzzer into tests/fuzz/stream_corpus.

Each seed is about 4 KB of input, so that the fuzzer starts from long streams rather
than growing its inputs a few bytes at a time. The input format is the one
stream_fuzzer.cpp reads: two state bytes, then operations:
  0x00-0x3F  a read of op+1 bytes as they stand
  0x40-0x7F  a run of one byte value, ((op & 0x3F) + 1) * 64 bytes long
  0x80-0xBF  a whole frame of 3 + (op & 0x3F) bytes: code and parameters follow
  0xC0-0xDF  a short idle gap (noise goes out, an unfinished frame waits)
  0xE0-0xEF  a long idle gap (everything goes out)
  0xF0-0xFF  a modal alert opens or closes
The seeds are fixed (a seeded generator): run this again only to change them.
Usage: tests/fuzz/make_stream_seeds.py
"""

import os
import random

SIZE = 4096
START, END = 0xFF, 0xFE
STATE = bytes([0x00, 0x00])  # connected, every view present, no marker

SHORT_IDLE, LONG_IDLE, ALERT = 0xC0, 0xE0, 0xF0


def read(data):
    """One read of up to 64 bytes as they stand."""
    assert 1 <= len(data) <= 64
    return bytes([len(data) - 1]) + bytes(data)


def run(value, blocks_of_64):
    """A run of one byte value in one read, 64 to 4096 bytes long."""
    assert 1 <= blocks_of_64 <= 64
    return bytes([0x40 + blocks_of_64 - 1, value])


def frame(code, params):
    """A whole frame FF L code params FE."""
    length = 3 + 1 + len(params)
    assert length <= 3 + 0x3F
    return bytes([0x80 + length - 3, code]) + bytes(params)


def read_reply(rnd):
    item = rnd.randint(1, 20)
    return [START, 0x07, 0x91, item, rnd.randint(0, 3), rnd.randint(0, 255), END]


def fill(parts, rnd):
    """Joins generated parts until the seed is about SIZE bytes."""
    out = bytearray(STATE)
    while True:
        part = parts(rnd)
        if len(out) + len(part) > SIZE:
            return bytes(out)
        out += part


def noise_runs(rnd):
    """Random reads, runs of one value, now and then noise longer than the noise block
    size without a gap, frames and gaps."""
    pick = rnd.random()
    if pick < 0.006:
        return b"".join(run(rnd.choice([0x00, 0x55, rnd.randint(0, 255)]), 64) for _ in range(5))
    if pick < 0.45:
        return read([rnd.randint(0, 255) for _ in range(64)])
    if pick < 0.65:
        return run(rnd.choice([START, END, 0x00, 0x55, rnd.randint(0, 255)]), rnd.randint(1, 16))
    if pick < 0.80:
        return frame(0x91, read_reply(rnd)[3:6])
    if pick < 0.93:
        return bytes([SHORT_IDLE])
    if pick < 0.98:
        return bytes([LONG_IDLE])
    return bytes([ALERT])


def split_frames(rnd):
    """Replies fed one byte per read, some with gaps between their bytes; now and then
    two joined, or one cut short by a long gap."""
    reply = read_reply(rnd)
    if rnd.random() < 0.2:
        reply += read_reply(rnd)
    out = bytearray()
    for i, byte in enumerate(reply):
        out += read([byte])
        if rnd.random() < 0.15:
            out.append(SHORT_IDLE)
        if i == 3 and rnd.random() < 0.1:
            out.append(LONG_IDLE)  # the rest comes too late: a broken frame, then noise
    return bytes(out)


def ff_runs(rnd):
    """Start bytes in runs of every length, with frames right behind them and alerts
    that hold the deliveries back."""
    pick = rnd.random()
    if pick < 0.3:
        return read([START] * rnd.randint(1, 64))
    if pick < 0.5:
        return run(START, rnd.randint(1, 8))
    if pick < 0.7:
        return read([START] * rnd.randint(0, 8) + read_reply(rnd))
    if pick < 0.8:
        return read([START, rnd.randint(0, 255), END])
    if pick < 0.9:
        return bytes([rnd.choice([SHORT_IDLE, LONG_IDLE])])
    return bytes([ALERT])


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stream_corpus")
    for name, parts in [("long_noise_runs", noise_runs), ("long_split_frames", split_frames),
                        ("long_ff_runs", ff_runs)]:
        seed = fill(parts, random.Random(name))
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed)
        print(f"{name}: {len(seed)} bytes")


if __name__ == "__main__":
    main()
