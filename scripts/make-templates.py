#!/usr/bin/env python3
# Amplora - configuration program for Korva installed-sound amplifiers.
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the 112 embedded XML templates to resources/templates/ and their table order to
model/BinaryXmlWrapperTable.inc, from the data files in scripts/templates/:

    blocks.toml   the default parameter table of every kind of preset block
    presets.toml  the values of the preset templates (EQ, matrix, speaker presets...)
    devices.toml  the device types' default device elements and the factory applications

Run it from anywhere after editing the data; commit its output with the data.
With --check it writes nothing and fails when the committed output is not what the data
gives.
Python 3.11 or later (tomllib), standard library only.
"""

import math
import pathlib
import sys
import tomllib

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "scripts" / "templates"
OUTPUT = ROOT / "resources" / "templates"
TABLE = ROOT / "model" / "BinaryXmlWrapperTable.inc"

BLOCKS = tomllib.loads((DATA / "blocks.toml").read_text())
PRESETS = tomllib.loads((DATA / "presets.toml").read_text())
DEVICES = tomllib.loads((DATA / "devices.toml").read_text())

PRESET_PRODUCT = ("Korva 150/2M", 4)  # product of the stand-alone presets
SVN_REV = 764
TYPE_NAMES = ["ApplicationTemplates", "DeviceTemplates", "OutputEqPresets", "InputChannelPresets",
              "MatrixPresets", "GpiTargetPresets", "InputEqPresets", "Rs232Modifiers",
              "GpiSelectorPresets", "SpeakerPresets"]

# ---------------------------------------------------------------------------------------------
# Number formatting of the 4-band EQ parameters, as the parameter metadata library does it
# (TXT_FormatDouble and the domains of PeqMetaPreset), so that DisplayValue texts read the
# same as the texts the EQ dialog writes.

ISO_R80 = [100, 103, 106, 109, 112, 115, 118, 122, 125, 128, 132, 136, 140, 145, 150, 155,
           160, 165, 170, 175, 180, 185, 190, 195, 200, 206, 212, 218, 224, 230, 236, 243,
           250, 258, 265, 272, 280, 290, 300, 307, 315, 325, 335, 345, 355, 365, 375, 387,
           400, 412, 425, 437, 450, 462, 475, 487, 500, 515, 530, 545, 560, 580, 600, 615,
           630, 650, 670, 690, 710, 730, 750, 775, 800, 825, 850, 875, 900, 925, 950, 975]
assert len(ISO_R80) == 80

SI_SUFFIXES = ["a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T"]
SI_UNITY = 6
LN10 = 2.302585092994046
FLOAT_9_99999 = 9.999990463256836  # the single-precision constants of the library
FLOAT_0_1 = 0.10000000149011612

EQ_TYPES = ["LoCut12", "LoCut6", "LoShelve12", "LoShelve9", "LoShelve6", "LoShelve3", "Band",
            "HiShelve3", "HiShelve6", "HiShelve9", "HiShelve12", "HiCut6", "HiCut12"]
# Which values a band type uses: bit 0 gain, bit 1 frequency, bit 2 width. The EQ dialog
# writes "-" for the others.
EQ_ENABLE = [2, 2, 3, 3, 3, 3, 7, 3, 3, 3, 3, 2, 2]


def pow10(n):
    return math.exp(n * LN10)


def norm10(m):
    if m <= 0:
        return m, 0
    e = math.trunc(math.log(m) * 0.4342944819032518)
    if e <= 0:
        e -= 1
    m *= pow10(-e)
    if m >= FLOAT_9_99999:
        m *= FLOAT_0_1
        e += 1
    return m, e


def signed_nibble(n):
    return n - 16 if n >= 8 else n


def format_double(word, value):
    """The number part of a display text; bits 9 and 10 are not used by the EQ formats."""
    assert word & 0x600 == 0
    digits, width = word & 0xF, (word >> 4) & 0xF
    digits = 3 if digits == 15 else signed_nibble(digits)
    width = 0 if width == 15 else signed_nibble(width)
    m, e = norm10(abs(value))
    if word & 0x100:
        m, e = norm10(math.floor(pow10(digits - 1) * m + 0.5) * pow10(e - digits + 1))
    suffix = ""
    if word & 0x800:
        r = e % 3
        m *= pow10(r)
        exponent, before = e - r, 1 + r
        index = SI_UNITY + exponent // 3
        suffix = SI_SUFFIXES[index] if 0 <= index < len(SI_SUFFIXES) else "E%+d" % exponent
    else:
        before = 1 + e
        m *= pow10(e)
    decimals = max(digits - before if word & 0x900 else digits, 0)
    pattern = "%" + (str(width) if width else "") + "." + str(decimals) + "f "
    text = pattern % (-m if value < 0 else m) + suffix
    while len(text) > width and text.startswith(" "):
        text = text[1:]
    return text


def eq_gain_text(step):
    return format_double(0x11, -24.0 + 0.1 * step) + "dB"


def eq_freq_text(step):
    q, r = divmod(step * 4 + 104, 80)
    return format_double(0x913, ISO_R80[r] * pow10(q - 2)) + "Hz"


def eq_width_text(step):
    return format_double(0x11, 0.1 + 0.1 * step)


def enum_text(items, step):
    return items[step] if 0 <= step < len(items) else "%d" % step


# ---------------------------------------------------------------------------------------------
# Display kinds: the DisplayValue text of a parameter from its step (and, for a few kinds,
# from its block).

ROUTER_NAMES = [p[0] for p in BLOCKS["router"]["params"]]
MATRIX_NAMES = [p[0] for p in BLOCKS["matrix"]["params"]]
CONTROL_SOURCES = {-1: "(disabled.1)", 0: "Level L Pot", 1: "Level R Pot",
                   2: "GPI 1 Pot        ", 3: "GPI 2 Pot        ",
                   6: "RS232 Pot 1", 7: "RS232 Pot 2", 8: "RS232 Pot 3", 9: "RS232 Pot 4"}
TARGET_EFFECTS = {0: ("Router Preset", ROUTER_NAMES, "db10"),
                  20: ("Matrix4x4 Preset", MATRIX_NAMES, "matrix_db")}
GPI_MODES = {0: "ADC", 1: "Mute All", 2: "Wake Up", 3: "No Func", 4: "RS232"}


def trimmed(value):
    return ("%.1f" % value).rstrip("0").rstrip(".")


SIMPLE_KINDS = {
    "peq_type": lambda s: enum_text(EQ_TYPES, s),
    "peq_gain": eq_gain_text,
    "peq_freq": eq_freq_text,
    "peq_width": eq_width_text,
    "db10": lambda s: "%.1f dB" % (s / 10),
    "dbu10": lambda s: "%.1f dBu" % (s / 10),
    "matrix_db": lambda s: "%.1f dB" % (s * 0.5),
    "db": lambda s: "%d dB" % s,
    "db37": lambda s: "%d dB" % (s - 37),
    "db60": lambda s: "%d dB" % (s - 60),
    "dbu20": lambda s: "%d dBu" % (s - 20),
    "sb_gain": lambda s: trimmed((s - 240) / 10) + " dB",
    "ratio": lambda s: "%.1f:1" % (1 + s / 10),
    "ms": lambda s: "%d ms" % s,
    "percent": lambda s: "%d %%" % s,
    "bypass": lambda s: enum_text(["On", "Bypass"], s),
    "offon": lambda s: enum_text(["Off", "On"], s),
    "direction": lambda s: enum_text(["Down", "Up"], s),
    "vpk": lambda s: "%.1f Vpk" % (s / 10),
    "rout": lambda s: trimmed(s / 10) + " R",
    "samples": lambda s: "%d Smpl" % s,
    "reading_volts": lambda s: "%.1fV" % (s * 3.3 / 1024),
    "ctrl_source": lambda s: CONTROL_SOURCES[s],
    "fx_target": lambda s: TARGET_EFFECTS[s][0],
    "gpi_mode": lambda s: GPI_MODES[s],
    "gpo_mode": lambda s: {0: "Mute Status"}[s],
}


def display_text(param, block):
    kind, step = param.kind, param.step
    if kind in ("param_target", "target_value"):
        _, names, value_kind = TARGET_EFFECTS[block.param("FxId    ").step]
        return names[step] if kind == "param_target" else SIMPLE_KINDS[value_kind](step)
    if block.kind == "peq" and kind in ("peq_gain", "peq_freq", "peq_width"):
        band = param.id // 4
        uses = EQ_ENABLE[block.params()[band * 4].step]
        if not uses & {"peq_gain": 1, "peq_freq": 2, "peq_width": 4}[kind]:
            return "-"
    return SIMPLE_KINDS[kind](step)


# ---------------------------------------------------------------------------------------------
# A small XML element model, written the way juce::XmlElement writes documents.

class Element:
    def __init__(self, tag, attributes=(), text=None):
        self.tag = tag
        self.attributes = dict(attributes)  # keeps the order they were given in
        self.children = []
        self.text = text
        self.kind = None  # block kind or parameter display kind; not written

    def add(self, child):
        self.children.append(child)
        return child

    def params(self):
        return [c for c in self.children if c.tag == "PARAMETER"]

    def param(self, name):
        for p in self.params():
            if p.attributes["Name"] == name:
                return p
        raise KeyError(f'{self.attributes.get("Name")} has no parameter "{name}"')

    def find(self, tag, name, id_):
        for c in self.children:
            if c.tag == tag and c.attributes.get("Name") == name and c.attributes.get("Id") == id_:
                return c
        return None

    def find_id(self, tag, id_):
        return next((c for c in self.children if c.tag == tag and c.attributes.get("Id") == id_), None)

    @property
    def id(self):
        return self.attributes["Id"]

    @property
    def step(self):
        return self.attributes["StepValue"]

    def set_step(self, step):
        self.attributes["StepValue"] = int(step)

    def copy(self):
        clone = Element(self.tag, self.attributes, self.text)
        clone.kind = self.kind
        clone.children = [c.copy() for c in self.children]
        return clone


def escape(text, attribute):
    text = str(text).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    if attribute:
        text = text.replace('"', "&quot;")
        text = "".join(c if ord(c) >= 32 else "&#%d;" % ord(c) for c in text)
    return text


def write_element(element, indent, lines):
    attributes = "".join(' %s="%s"' % (k, escape(v, True)) for k, v in element.attributes.items())
    head = " " * indent + "<" + element.tag + attributes
    if element.text is not None:
        lines.append(head + ">" + escape(element.text, False) + "</" + element.tag + ">")
    elif not element.children:
        lines.append(head + "/>")
    else:
        lines.append(head + ">")
        for child in element.children:
            write_element(child, indent + 2, lines)
        lines.append(" " * indent + "</" + element.tag + ">")


def document_text(root):
    refresh_display_values(root, None)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', ""]
    write_element(root, 0, lines)
    return "\n".join(lines) + "\n"


def refresh_display_values(element, block):
    """Writes every parameter's DisplayValue from its step; called once the values are final."""
    if element.tag == "PARAMETER" and element.kind is not None:
        text = display_text(element, block)
        step = element.attributes.pop("StepValue")
        element.attributes["DisplayValue"] = text
        element.attributes["StepValue"] = step
    for child in element.children:
        refresh_display_values(child, element)


# ---------------------------------------------------------------------------------------------
# Preset blocks

def make_parameter(name, id_, kind, step):
    param = Element("PARAMETER", [("Name", name), ("Id", id_), ("StepValue", int(step))])
    param.kind = kind
    return param


def make_block(kind, name, id_, tag="EFFECT", only=None):
    table = BLOCKS[kind]
    block = Element(tag, [("Name", name), ("Id", id_)])
    block.kind = kind
    for index, entry in enumerate(table["params"]):
        param_name, param_kind, step = entry[:3]
        param_id = entry[3] if len(entry) > 3 else table.get("first_id", 0) + index
        if only is None or param_name in only:
            block.add(make_parameter(param_name, param_id, param_kind, step))
    return block


def set_steps(block, values):
    for name, step in values.items():
        block.param(name).set_step(step)


def set_bands(block, bands):
    for band, (band_type, gain_db, freq, width) in (bands or {}).items():
        steps = [band_type, 240 + round(gain_db * 10), freq, width]
        for offset, step in enumerate(steps):
            block.params()[(int(band) - 1) * 4 + offset].set_step(step)


def make_eq(name, id_, bands):
    block = make_block("peq", name, id_)
    set_bands(block, bands)
    return block


def matrix_steps(preset):
    """The 16 gains of a matrix preset as steps, in parameter order."""
    on = {name: preset.get("all", None) for name in MATRIX_NAMES}
    on.update(preset.get("on", {}))
    return [-61 if on[name] is None else round(on[name] * 2) for name in MATRIX_NAMES]


def modifier_name(modifier_id):
    return "Mod %-2d Preset" % (modifier_id // 2 + 1)


def make_modifier(modifier_id, source, effect_id, target, curve_y=None):
    block = make_block("modifier", modifier_name(modifier_id), modifier_id, tag="MODIFIER")
    set_steps(block, {"CtrlId  ": source, "FxId    ": effect_id, "ParamId ": target})
    for name, step in zip(["MinVal y", "01Val  y", "MidVal y", "03Val  y", "MaxVal y"], curve_y or []):
        block.param(name).set_step(step)
    return block


def preset_root(name, id_=None, product=PRESET_PRODUCT, extra=()):
    attributes = [("Name", name), ("ProductName", product[0]), ("ProductModelId", product[1]),
                  ("SVNRev", SVN_REV), ("TessoraRev", 2)]
    if id_ is not None:
        attributes.append(("Id", id_))
    return Element("TESSORA", attributes + list(extra))


# ---------------------------------------------------------------------------------------------
# Preset templates

FOUR_OUTPUT_MASKS = [1, 2, 4, 8, 3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15]
OUTPUT_NAMES = ["SPK1", "SPK2", "OUT3", "OUT4"]


def outputs_of(mask):
    return [k for k in range(4) if mask & (1 << k)]


def mask_name(mask):
    return " and ".join(OUTPUT_NAMES[k] for k in outputs_of(mask))


def output_eq_presets():
    for index, entry in enumerate(PRESETS["output_eq"], 1):
        root = preset_root(entry["name"], index)
        root.add(make_eq("EQ1 Preset", 22, entry.get("bands")))
        root.add(make_block("apm_preset", "Apm1 Preset", 34))
        yield root


def input_eq_presets():
    for index, entry in enumerate(PRESETS["input_eq"], 1):
        root = preset_root(entry["name"], index)
        root.add(make_eq("PEQ1 Preset", 12, entry.get("bands")))
        yield root


def input_channel_presets():
    for index, entry in enumerate(PRESETS["input_channel"], 1):
        root = preset_root(entry["name"], index)
        router = root.add(make_block("router", "Router Preset", 0, only=["Input Gain 1"]))
        set_steps(router, {"Input Gain 1": entry["input_gain"]})
        root.add(make_eq("PEQ1 Preset", 12, entry.get("bands")))
        yield root


INPUT_CHANNELS = list(input_channel_presets())
MATRIX_BY_NAME = {entry["name"]: (index, entry) for index, entry in enumerate(PRESETS["matrix"], 1)}
MATRIX_BY_ID = {index: entry for index, entry in enumerate(PRESETS["matrix"], 1)}


def matrix_presets():
    for index, entry in enumerate(PRESETS["matrix"], 1):
        root = preset_root(entry["name"], index, extra=[("MinInChs", entry["min_in"]),
                                                       ("MinOutChs", entry["min_out"])])
        block = root.add(make_block("matrix", "Matrix4x4 Preset", 20))
        for param, step in zip(block.params(), matrix_steps(entry)):
            param.set_step(step)
        yield root


def gpi_target_presets():
    for index, mask in enumerate(FOUR_OUTPUT_MASKS, 1):
        root = preset_root(mask_name(mask), index)
        for slot, output in enumerate(outputs_of(mask)):
            root.add(make_modifier(4 + 2 * slot, 2, 0, 13 + output))
        yield root


def rs232_modifiers():
    root = preset_root("RS232_MODIFIERS")
    for output in range(4):
        root.add(make_modifier(4 + 2 * output, 6 + output, 0, 13 + output))
    yield root


def gpi_selector_presets():
    readings = [0, 256, 512, 768, 1023]
    for index, entry in enumerate(PRESETS["gpi_selector"], 1):
        root = preset_root(entry["name"], index)
        positions = [matrix_steps(MATRIX_BY_NAME[name][1]) for name in entry["positions"]]
        # Position 1 covers the top of the GPI's range, the last position its bottom.
        at = [positions[min(len(positions) - 1, (1023 - x) * len(positions) // 1024)] for x in readings]
        for point in range(16):
            root.add(make_modifier(16 + 2 * point, 2, 20, point, [steps[point] for steps in at]))
        yield root


def peak_volts_tenths(watts, ohms):
    return min(500, round(math.sqrt(2 * watts * ohms) * 10))


def speaker_preset(name, id_, voicing, watts=None, ohms=None, highpass=None, full=False):
    """A speaker preset: its EQ, and for a speaker of known power (or when full) the limiter,
    the dynamics and the extra band too."""
    entry = PRESETS["voicing"][voicing]
    root = preset_root(name, id_)
    eq = root.add(make_eq("EQ1 Preset", 22, entry.get("bands")))
    if highpass:
        set_bands(eq, {"1": [0, 0.0, highpass, 22]})
    if watts is not None or full:
        apm = root.add(make_block("apm_preset", "Apm1 Preset", 34))
        if watts is not None:
            set_steps(apm, {"V Lim": peak_volts_tenths(watts, ohms), "R Out": ohms * 10})
        set_steps(root.add(make_block("vd3", "VD31 Preset", 26)), entry.get("vd3", {}))
        set_steps(root.add(make_block("singleband", "SingleBand1 Preset", 78)), entry.get("singleband", {}))
    return root


def speaker_presets():
    yield speaker_preset("Flat", 1, "flat", full=True)
    for entry in PRESETS["speakers"]["presets"]:
        yield speaker_preset(entry["name"], entry["id"], entry["voicing"], entry.get("watts"), entry.get("ohms"),
                             entry.get("highpass"))


SPEAKERS = {preset.attributes["Name"]: preset for preset in speaker_presets()}


# ---------------------------------------------------------------------------------------------
# Devices and applications

DEVICE_PORTS = {"KORVA": (2, 2), "KORVA M": (4, 4), "KORVA 70": (2, 1)}
OUTPUT_CHOICES = {1: [1], 2: [1, 2, 3], 4: FOUR_OUTPUT_MASKS}
GPI_FUNCTIONS = ["No Function", "Output Level", "Source Selector", "Mute All", "Wake", "RS232"]
GPI_CONTROL_MODES = {1: 3, 2: 0, 3: 0, 4: 1, 5: 2, 6: 4}  # function item id -> CONTROLS step
GPI_SELECTORS = ["Closing Contact", "2 Position Resistor Ladder", "3 Position Resistor Ladder",
                 "4 Position Resistor Ladder"]
EQ_IDS, VD3_IDS = [22, 24, 64, 66], [26, 28, 68, 70]
APM_IDS, SINGLE_BAND_IDS = [34, 36, 72, 74], [78, 80, 82, 84]
PEQ_IDS, DELAY_IDS = [12, 14, 16, 18], [88, 90, 92, 94]
FACTORY_DEFAULTS = {"input": "Line", "output": "Flat", "dynamics": "Off", "matrix": "Default"}


def retarget(block, channel):
    """A channel-1 block turned into the block of channel index `channel`."""
    name = block.attributes["Name"]
    n = str(channel + 1)
    if name == "Router Preset":
        for param in block.params():
            param_name = param.attributes["Name"]
            if param_name == "Input Gain 1":
                param.attributes.update(Name="Input Gain " + n, Id=channel)
            for letter, base in zip("ABCD", [4, 9, 13, 17]):
                if param_name == "Output Gain 1" + letter:
                    param.attributes.update(Name="Output Gain " + n + letter, Id=channel + base)
    for prefix, ids in [("PEQ", PEQ_IDS), ("EQ", EQ_IDS), ("VD3", VD3_IDS), ("Apm", APM_IDS),
                        ("SingleBand", SINGLE_BAND_IDS)]:
        if name == prefix + "1 Preset":
            block.attributes.update(Name=prefix + n + " Preset", Id=ids[channel])
    return block


def merge_preset(tessora, preset, channel):
    """Merges every EFFECT of a preset into the device's preset, parameter by parameter, as
    the program does when the user picks that preset for a channel."""
    for source in preset.children:
        if source.tag != "EFFECT":
            continue
        source = retarget(source.copy(), channel)
        name, id_ = source.attributes["Name"], source.id
        target = tessora.find("EFFECT", name, id_)
        if target is None:
            target = tessora.add(Element("EFFECT", [("Name", name), ("Id", id_)]))
            target.kind = source.kind
        for param in source.params():
            existing = target.find("PARAMETER", param.attributes["Name"], param.id)
            if existing is None:
                target.add(param)
            else:
                target.children[target.children.index(existing)] = param


def positions_in_use(selector):
    return [True, True, selector >= 3, selector >= 4]


def gpi_intervals(voltages, selector):
    """Position -> (min, max) GPI reading of a source selector's positions, as the GPI page
    computes them from its knobs."""
    in_use = positions_in_use(selector)
    order = []
    for position in range(4):
        if in_use[position]:
            at = next((i for i, p in enumerate(order) if voltages[p] > voltages[position]), len(order))
            order.insert(at, position)
    intervals = {p: (2048, 2048) for p in range(4)}
    low = 0
    for i, position in enumerate(order):
        high = 1023 if i == len(order) - 1 else math.trunc((voltages[position] + voltages[order[i + 1]]) * 0.5 - 1)
        intervals[position] = (low, high)
        low = high + 1
    return intervals


def make_matrix_mod(index, gpi):
    n = str(index + 1)
    matrix_mod = Element("MATRIXMOD", [("Name", "MatrixMod" + n), ("Id", 20 + 2 * index)])
    matrix_mod.add(Element("EFFECT")).add(Element("PARAMETER", [("Name", "GPI" + n), ("Id", 0),
                                                                ("StepValue", index + 2)]))
    intervals = gpi_intervals(gpi["voltages"], gpi["selector"])
    default_matrix = make_block("matrix", "Matrix Step", 0)
    for k in range(1, 5):
        base = 18 * (k - 1)
        interval = matrix_mod.add(Element("EFFECT", [("Name", "Interval Values %d" % k), ("Id", 2 * k - 1)]))
        for name, offset, reading in zip(["XMIN", "XMAX"], [1, 2], intervals[k - 1]):
            interval.add(make_parameter(name, base + offset, "reading_volts", reading))
        step = matrix_mod.add(default_matrix.copy())
        step.attributes.update(Name="Matrix Step %d" % k, Id=2 * k)
        position_steps = matrix_steps(MATRIX_BY_ID[gpi["presets"][k - 1]])
        for point, param in enumerate(step.params()):
            param.attributes["Id"] = base + 3 + point
            param.set_step(position_steps[point])
    return matrix_mod


def gpi_element(index, gpi, outputs, inputs):
    element = Element("GPI%d" % (index + 1))
    choices = OUTPUT_CHOICES[outputs]
    combo = lambda id_, value, sel_id: element.add(Element("ComboBox", [("id", id_), ("Value", value), ("SelId", sel_id)]))
    combo(0, GPI_FUNCTIONS[gpi["function"] - 1], gpi["function"])
    combo(1, mask_name(choices[gpi["outputs"] - 1]), gpi["outputs"])
    combo(2, GPI_SELECTORS[gpi["selector"] - 1], gpi["selector"])
    in_use = positions_in_use(gpi["selector"])
    for position in range(4):
        value = gpi["voltages"][position] if in_use[position] else 1025
        element.add(Element("Voltage", [("id", 3 + position), ("Value", value)]))
    for position in range(4):
        preset = MATRIX_BY_ID[gpi["presets"][position]]
        assert preset["min_in"] <= inputs and preset["min_out"] <= outputs, preset["name"]
        combo(7 + position, preset["name"], gpi["presets"][position])
    return element


def place_gpi_blocks(tessora, gpis, outputs):
    """The level-control modifiers, then each GPI's modifiers in the lowest free slots (as the
    GPI pages place them), the CONTROLS block and the source selectors' matrix modulations."""
    next_id = 4
    tessora.add(make_modifier(0, 0, 0, 4))
    tessora.add(make_modifier(2, 1, 0, 5))
    for index, gpi in enumerate(gpis):
        assert gpi["function"] != 6, "RS232 is not used by the factory templates"
        if gpi["function"] == 2:
            for output in outputs_of(OUTPUT_CHOICES[outputs][gpi["outputs"] - 1]):
                tessora.add(make_modifier(next_id, index + 2, 0, (13 if index == 0 else 17) + output))
                next_id += 2
    controls = tessora.add(make_block("controls", "Controls", 0, tag="CONTROLS"))
    for index, gpi in enumerate(gpis):
        controls.params()[index].set_step(GPI_CONTROL_MODES[gpi["function"]])
    for index, gpi in enumerate(gpis):
        if gpi["function"] == 3:
            tessora.add(make_matrix_mod(index, gpi))


def build_device(device_type, settings):
    inputs, outputs = DEVICE_PORTS[device_type["name"]]
    name = settings.get("name", device_type["name"])
    attributes = [("name", name)]
    if settings.get("model", True):
        attributes.append(("model", device_type["name"]))
    device = Element("Device", attributes)

    default_labels = {"Input": ["IN%d" % (i + 1) for i in range(inputs)],
                      "Output": OUTPUT_NAMES[:outputs],
                      "GPI": device_type["gpi_labels"], "GPO": ["Normally Closed"]}
    labels = settings.get("labels", default_labels)
    for tag in ["Input", "Output", "GPI", "GPO"]:
        for port, label in enumerate(labels.get(tag, [])):
            device.add(Element(tag, [("id", port), ("label", label)]))

    input_presets = settings.get("inputs", [FACTORY_DEFAULTS["input"]] * inputs)
    speakers = settings.get("outputs", [FACTORY_DEFAULTS["output"]] * outputs)
    dynamics = settings.get("dynamics", [FACTORY_DEFAULTS["dynamics"]] * outputs)
    delays = settings.get("delays", [0.0] * outputs)
    matrix = settings.get("matrix", FACTORY_DEFAULTS["matrix"])
    gpis = settings.get("gpi", device_type["gpi"])
    channel_presets = {p.attributes["Name"]: p for p in INPUT_CHANNELS}

    selection = device.add(Element("InputSelection"))
    for i, preset in enumerate(input_presets):
        selection.add(Element("ComboBox", [("id", i), ("Value", preset), ("SelId", channel_presets[preset].id)]))
    selection = device.add(Element("OutputSelection"))
    for o, speaker in enumerate(speakers):
        selection.add(Element("ComboBox", [("id", o), ("Value", speaker), ("SelId", SPEAKERS[speaker].id)]))
    for o, state in enumerate(dynamics):
        selection.add(Element("CheckBox", [("id", 4 + o), ("Value", state)]))
    for o, delay in enumerate(delays):
        selection.add(Element("Delay", [("id", 8 + o), ("Value", repr(float(delay)))]))
    control = device.add(Element("ControlSelection"))
    for index, gpi in enumerate(gpis):
        control.add(gpi_element(index, gpi, outputs, inputs))
    control.add(Element("GPO"))
    device.add(Element("MatrixSelection")).add(
        Element("ComboBox", [("id", 0), ("Value", matrix), ("SelId", MATRIX_BY_NAME[matrix][0])]))

    tessora = device.add(preset_root(device_type["preset"], device_type["type_id"] + 1,
                                     (device_type["product"], device_type["product_model_id"])))
    for kind, block_name, block_id in device_type["blocks"]:
        tessora.add(make_block(kind, block_name, block_id))
    for i, preset in enumerate(input_presets):
        merge_preset(tessora, channel_presets[preset], i)
    for param, step in zip(tessora.find_id("EFFECT", 20).params(), matrix_steps(MATRIX_BY_NAME[matrix][1])):
        param.set_step(step)
    for o, speaker in enumerate(speakers):
        # The blocks' defaults are the "Flat" preset already; merging it would only add its
        # rated load to the limiter block.
        if speaker != FACTORY_DEFAULTS["output"]:
            merge_preset(tessora, SPEAKERS[speaker], o)
        vd3 = tessora.find_id("EFFECT", VD3_IDS[o])
        vd3.param("VD3c Bypass").set_step(0 if dynamics[o] == "On" else 1)
        if dynamics[o] != "On":
            set_steps(vd3, {"VD3 GainL": 37, "VD3 GainM": 37, "VD3 GainH": 37})
            set_steps(tessora.find_id("EFFECT", SINGLE_BAND_IDS[o]), {"Gain": 240})
        set_steps(tessora.find_id("EFFECT", DELAY_IDS[o]), {"Time": min(6143, math.trunc(delays[o] * 48))})
    place_gpi_blocks(tessora, gpis, outputs)
    return device


DEVICE_TYPES = {entry["name"]: entry for entry in DEVICES["device"]}


def device_templates():
    for entry in DEVICES["device"]:
        yield build_device(entry, {})


def applications():
    for entry in DEVICES["application"]:
        root = Element("Application")
        for tag, key in [("Title", "title"), ("Author", "author"), ("Description", "description"),
                         ("SvnRevision", "svn")]:
            root.add(Element(tag, text=str(entry[key])))
        for settings in entry["devices"]:
            root.add(build_device(DEVICE_TYPES[settings["base"]], settings))
        yield root


# ---------------------------------------------------------------------------------------------
# Output

def slug(text):
    text = text.lower().replace("+", " plus ")
    return "_".join("".join(c if c.isalnum() else " " for c in text).split())


def main():
    check_only = "--check" in sys.argv[1:]
    app_specs = DEVICES["application"]
    table = [(app_specs[i]["file"], 0, root) for i, root in enumerate(applications())]
    table += [(entry["file"], 1, root) for entry, root in zip(DEVICES["device"], device_templates())]
    table += [("output_eq_" + slug(r.attributes["Name"]), 2, r) for r in output_eq_presets()]
    table += [("input_channel_" + slug(r.attributes["Name"]), 3, r) for r in INPUT_CHANNELS]
    table += [("matrix_" + slug(r.attributes["Name"]), 4, r) for r in matrix_presets()]
    table += [("gpi_target_" + slug(r.attributes["Name"]), 5, r) for r in gpi_target_presets()]
    table += [("input_eq_" + slug(r.attributes["Name"]), 6, r) for r in input_eq_presets()]
    table += [("rs232_modifiers", 7, r) for r in rs232_modifiers()]
    table += [("gpi_selector_%d" % r.id, 8, r) for r in gpi_selector_presets()]
    table += [("speaker_" + slug(name), 9, r) for name, r in SPEAKERS.items()]

    names = [name for name, _, _ in table]
    assert len(table) == 112 and len(set(names)) == len(names)

    lines = ["// Generated by scripts/make-templates.py from scripts/templates/: do not edit.",
             "// The embedded templates in table order: resource name and template type."]
    lines += ['{ "%s_xml", %s },' % (name, TYPE_NAMES[type_]) for name, type_, _ in table]
    files = {OUTPUT / (name + ".xml"): document_text(root) for name, _, root in table}
    files[TABLE] = "\n".join(lines) + "\n"
    stale = set(OUTPUT.glob("*.xml")) - set(files)

    if check_only:
        differing = sorted(str(path.relative_to(ROOT)) for path, text in files.items()
                           if not path.exists() or path.read_text(encoding="utf-8") != text)
        differing += sorted(str(path.relative_to(ROOT)) for path in stale)
        for path in differing:
            print("out of date: " + path)
        return 1 if differing else 0

    OUTPUT.mkdir(parents=True, exist_ok=True)
    for path in stale:
        path.unlink()
    for path, text in files.items():
        path.write_text(text, encoding="utf-8")
    print("Wrote %d templates to %s" % (len(table), OUTPUT.relative_to(ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
