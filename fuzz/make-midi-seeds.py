#!/usr/bin/env python3
"""Writes the seed corpus of the MidiFile fuzz target (fuzz/corpus/MidiFile/): a handful of
small Standard MIDI Files that reach the reader's paths, and one cut off in mid-track."""
import os
import struct


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)


def chunk(cid, body):
    return cid + struct.pack(">I", len(body)) + body


def header(fmt, tracks, division):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division))


def track(*events):
    return chunk(b"MTrk", b"".join(events) + b"\x00\xff\x2f\x00")


def ev(delta, *data):
    return vlq(delta) + bytes(data)


def tempo(delta, us):
    return ev(delta, 0xFF, 0x51, 3, us >> 16, (us >> 8) & 0xFF, us & 0xFF)


seeds = {
    # One track: tempo, a note.
    "format0.mid": header(0, 1, 480)
    + track(tempo(0, 500000), ev(0, 0x90, 57, 100), ev(960, 0x80, 57, 64)),
    # A conductor track with a meter and a tempo change, a note track after it.
    "format1-tempo-change.mid": header(1, 2, 96)
    + track(ev(0, 0xFF, 0x58, 4, 3, 2, 24, 8), tempo(0, 500000), tempo(192, 750000))
    + track(ev(0, 0x90, 45, 90), ev(96, 0x80, 45, 0), ev(96, 0x90, 48, 90), ev(288, 0x80, 48, 0)),
    # Running status, and note-ons of velocity 0 as note-offs.
    "running-status.mid": header(0, 1, 480)
    + track(ev(0, 0x90, 60, 100), ev(240, 60, 0), ev(0, 62, 100), ev(240, 62, 0),
            ev(0, 64, 100), ev(240, 64, 0)),
    # Pitch bend, controllers, pressure and a program change around a note, on channel 2.
    "bend-controller.mid": header(0, 1, 480)
    + track(ev(0, 0xC1, 5), ev(0, 0xB1, 1, 64), ev(0, 0xB1, 74, 100), ev(0, 0xE1, 0x00, 0x40),
            ev(0, 0x91, 57, 100), ev(120, 0xE1, 0x7F, 0x7F), ev(0, 0xD1, 80),
            ev(120, 0xA1, 57, 30), ev(120, 0xB1, 74, 10), ev(120, 0x81, 57, 64)),
    # SMPTE time (25 frames of 40 ticks), a text event, a sysex, a chunk of an unknown type.
    "smpte-meta-sysex.mid": header(0, 1, 0xE728)
    + chunk(b"XFIH", b"\x01\x02\x03")
    + track(ev(0, 0xFF, 0x03, 4, *b"bass"), ev(0, 0xF0, 3, 0x7E, 0x09, 0xF7),
            ev(0, 0x90, 50, 80), ev(1000, 0x80, 50, 0)),
}
# A format 1 file cut off in the middle of its second track.
whole = header(1, 2, 480) + track(tempo(0, 400000)) + track(
    ev(0, 0x90, 57, 100), ev(480, 0x80, 57, 64), ev(0, 0x90, 59, 100), ev(480, 0x80, 59, 64))
seeds["truncated.mid"] = whole[:-9]

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "MidiFile")
os.makedirs(folder, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
