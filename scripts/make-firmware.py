#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the nine stand-in firmware images under resources/firmware/.

Each image has the stored form the amplifier's boot loader takes: one 9-byte ImageStart
message (command 81), then 599-byte ImageData messages (command 82), then a closing 9-byte
ImageData message, each a complete device SysEx message with the model's id in byte 5.
The content is deterministic: every data message carries its own number (two 7-bit bytes),
pseudo-random 7-bit filler seeded by model and number, and a 7-bit sum of its data bytes,
so a receiver can check order and integrity. A real image dropped in place of a file is
used unchanged.

Usage: scripts/make-firmware.py [output folder]   (default: resources/firmware)
"""
import pathlib
import sys

HEADER = bytes([0xF0, 0x00, 0x6B, 0x2D, 0x00])
END = 0xF7
IMAGE_START = 81
IMAGE_DATA = 82
DATA_MESSAGE_SIZE = 599

# name, model id, number of blocks (all messages, opening and closing included)
MODELS = [
    ("Korva75_1", 30, 486),
    ("Korva75_2", 31, 482),
    ("Korva75_2M", 32, 482),
    ("Korva150_1", 19, 486),
    ("Korva300_1", 18, 486),
    ("Korva150_2", 6, 481),
    ("Korva150_2M", 4, 481),
    ("Korva300_2", 5, 481),
    ("Korva300_2M", 119, 481),
]


def message(model_id, command, data):
    assert all(b < 0x80 for b in data)
    return HEADER + bytes([model_id, command]) + bytes(data) + bytes([END])


def filler(seed, count):
    # xorshift32: the same bytes on every machine and Python version
    state = (seed * 2654435761) & 0xFFFFFFFF or 1
    out = []
    for _ in range(count):
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        out.append(state & 0x7F)
    return out


def data_message(model_id, number):
    body = [(number >> 7) & 0x7F, number & 0x7F]
    body += filler(model_id * 65536 + number, DATA_MESSAGE_SIZE - 8 - len(body) - 1)
    body.append(sum(body) & 0x7F)
    return message(model_id, IMAGE_DATA, body)


def image(model_id, blocks):
    parts = [message(model_id, IMAGE_START, [0x01])]
    parts += [data_message(model_id, n) for n in range(1, blocks - 1)]
    parts.append(message(model_id, IMAGE_DATA, [0x7F]))
    return b"".join(parts)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "resources" / "firmware"
    folder.mkdir(parents=True, exist_ok=True)

    for name, model_id, blocks in MODELS:
        data = image(model_id, blocks)
        assert len(data) == 18 + (blocks - 2) * DATA_MESSAGE_SIZE
        (folder / f"{name}.syx").write_bytes(data)
        print(f"{name}.syx: {len(data)} bytes, {blocks} blocks, model {model_id}")


if __name__ == "__main__":
    main()
