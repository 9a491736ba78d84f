#!/usr/bin/env python3
# Writes the seed corpora of the fuzz targets that need made-up bytes, from the program's own
# templates and known-good messages: device messages, packed payloads, old and scrambled EQ
# presets, settings blobs and scripted readbacks. Run from anywhere; it rewrites only these
# files. Python 3.11, standard library.
import re
import zlib
from pathlib import Path

here = Path(__file__).resolve().parent
corpus = here / "corpus"
templates = here.parent.parent / "resources" / "templates"
MODEL = 4  # Korva 150/2M, the catalogue's model of the templates


def pack(data):
    out = bytearray()
    for g in range(0, len(data), 7):
        group = data[g:g + 7]
        header = 0
        for k, b in enumerate(group):
            if b & 0x80:
                header |= 0x40 >> k
        out.append(header)
        out += bytes(b & 0x7F for b in group)
    return bytes(out)


def message(cmd, data=b""):
    return bytes([0xF0, 0x00, 0x6B, 0x2D, 0x00, MODEL, cmd]) + pack(data) + bytes([0xF7])


def scramble(text):
    return b"KORVA\0" + bytes((((b + (i % 256)) % 256) ^ 0x6D) for i, b in enumerate(text))


def write(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def one_line(xml):
    """The element of a template as one line of text, without declaration."""
    body = re.sub(r"<\?xml[^>]*\?>", "", xml)
    return re.sub(r">\s+<", "><", body).strip()


def without_tessora(xml):
    return re.sub(r"<TESSORA.*</TESSORA>", "", xml, flags=re.S)


def settings_blob(element_text):
    return zlib.compress(b"\x9f\x03\x00\x00" + element_text.encode() + b"\0")


def preset_words(xml):
    """The word stream of the TESSORA element of a template, as the program writes it."""
    tessora = re.search(r"<TESSORA[^>]*>(.*)</TESSORA>", xml, re.S).group(1)
    types = {"EFFECT": 1, "MODIFIER": 2, "MATRIXMOD": 2, "CONTROLS": 3}
    words = []
    for match in re.finditer(r"<(EFFECT|MODIFIER|MATRIXMOD|CONTROLS)\b([^>]*)>(.*?)</\1>", tessora, re.S):
        tag, attributes, body = match.groups()
        element_id = int(re.search(r'\bId="(-?\d+)"', attributes).group(1))
        parameters = [(int(i), int(s)) for i, s in
                      re.findall(r'<PARAMETER[^>]*\bId="(\d+)"[^>]*StepValue="(-?\d+)"', body)]
        run = []
        for index, (pid, step) in enumerate(parameters):
            run.append((pid, step))
            last = index + 1 == len(parameters) or parameters[index + 1][0] != pid + 1
            if last:
                words.append((len(run) + 1) << 24 | types[tag] << 16 | element_id << 8 | run[0][0])
                words += [s & 0xFFFFFFFF for _, s in run]
                run = []
    words.append(0x01000000)
    return b"".join(w.to_bytes(4, "big") for w in words)


def scripted_frames(stream):
    """Echo-frame answers (kind 0) carrying the stream in frames of 64 bytes."""
    frames = [stream[i:i + 64] for i in range(0, len(stream), 64)] or [b""]
    script = bytearray()
    for frame in frames:
        script += bytes([0, len(frames), len(frame)]) + frame
    return bytes(script)


# Device messages as they arrive on the input, and packed payloads.
seeds = {
    "FuzzSysexMessage": {
        "revision-answer": message(4, (927).to_bytes(4, "little")),
        "serial-answer": message(6, bytes([1, 2, 3, 4])),
        "read-aux-request": message(36, bytes([1])),
        "aux-frame": message(37, bytes([1, 2]) + bytes(range(0x70, 0xB0))),
        "tessora-last-frame": message(40, bytes([2, 2, 0x11, 1, 0x16, 0, 0xFF, 0xFF, 0xFF, 0xC3, 1, 0, 0, 0])),
        "test-command": message(21, b"erasenboot"),
    },
    "FuzzDrv8x7": {
        "packed-frame": pack(bytes([1, 3]) + bytes(range(0x80, 0xC0))),
        "packed-short": pack(bytes([0x81, 0x02])),
        "packed-eight": pack(bytes([0x80, 0, 0, 0, 0, 0, 1, 0xFF])),
    },
}
for target, files in seeds.items():
    for name, data in files.items():
        write(target, name, data)

# EQ presets: an old KORVA_EQPRESET file, plain and scrambled, and current ones.
old_preset = """<?xml version="1.0" encoding="UTF-8"?>

<KORVA_EQPRESET Rev="1" Name="Old">
  <Param Id="0" Value="Low Shelve 12 dB/Oct"/>
  <Param Id="1" Value="-3.0 dB"/>
  <Param Id="2" Value="180 Hz"/>
  <Param Id="3" Value="2.3"/>
  <Param Id="4" Value="Band"/>
  <Param Id="5" Value="4.5 dB"/>
  <Param Id="6" Value="1.60 kHz"/>
  <Param Id="7" Value="0.7"/>
  <Param Id="8" Value="High Cut 12"/>
  <Param Id="9" Value="0.0 dB"/>
  <Param Id="10" Value="12.0 kHz"/>
  <Param Id="11" Value="2.0"/>
  <Param Id="15" Value="2.3 "/>
</KORVA_EQPRESET>
""".encode()
write("FuzzEQPresetParser", "old-preset.spre", old_preset)
write("FuzzEQPresetParser", "old-preset-scrambled.spre", scramble(old_preset))
write("FuzzEQPresetParser", "output-eq.xml", (templates / "output_eq_low_cut.xml").read_bytes())
write("FuzzEQPresetParser", "input-eq-scrambled.spre", scramble((templates / "input_eq_high_cut.xml").read_bytes()))

# Settings documents and whole readbacks of the device templates.
for name in ("device_korva", "device_korva_m"):
    xml = (templates / (name + ".xml")).read_text()
    blob = settings_blob(one_line(without_tessora(xml)))
    words = preset_words(xml)
    write("FuzzSettingsBlob", name + ".blob", blob)
    # Operation 0 reads device and preset, 2 the settings document only.
    write("FuzzReadDevice", name + "-readback", bytes([0]) + scripted_frames(blob) + scripted_frames(words))
    write("FuzzReadDevice", name + "-settings", bytes([2]) + scripted_frames(blob))
write("FuzzSettingsBlob", "minimal.blob", settings_blob('<Device name="A"/>'))
write("FuzzReadDevice", "revision", bytes([3, 0, 4, 4, 0x9F, 0x03, 0, 0]))
write("FuzzReadDevice", "silent", bytes([0]))
