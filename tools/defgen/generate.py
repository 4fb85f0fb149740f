#!/usr/bin/env python3
"""Writes the compiled-in definition documents from the data tables under families/.

usage: python3 tools/defgen/generate.py [--check]

Writes resources/embedded/definitions/<document> for every family, the device model table
that the tests and device simulators include (tests/support/KDeviceModelTable.h), and a
small neutral picture for every image a definition names that has none yet. With --check
nothing is written; the exit code is 1 when a written file would change.

Before writing, the references between the documents are resolved: every boot ID has a
model, every card name a board, every processor name a processor, every model type name a
device, every image a picture, every protocol a generic protocol, every CHILD or panel name a document of the resource
catalogue, every system and card module a DSP module, and every DEFINED_PARAM module its
default-value document. A broken reference stops the run with a message, so no half-consistent set of
documents is ever written.
"""

import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalog  # noqa: E402
from defxml import GenerationError, render  # noqa: E402
from families import FAMILIES, device_models, io_boards, processors  # noqa: E402
from families import calvoria_devices, pembra_devices, third_party_devices  # noqa: E402
from families import ctl_blocks, dsp_modules, generic_protocols, third_party_pages  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DOCUMENT_FOLDER = os.path.join(ROOT, "resources", "embedded", "definitions")
IMAGE_FOLDER = os.path.join(ROOT, "resources", "embedded", "images", "definitions")
PAGE_FOLDER = os.path.join(ROOT, "resources", "embedded", *third_party_pages.FOLDER)
PAGE_HEADER = ('<?xml version="1.0" encoding="utf-8" ?>\n<KELVAN>\n'
               '  <KELVAN_HEADER XML_TYPE="%d" XML_CONSOLE_APP="PembraConsole" XML_APP_VERSION="4.6.6"'
               ' XML_OEM_ID="0"></KELVAN_HEADER>')
MODEL_TABLE = os.path.join(ROOT, "tests", "support", "KDeviceModelTable.h")
PARAMETER_FOLDER = os.path.join(ROOT, "resources", "embedded", "parameters")

# Lua driver IDs of the maker's official drivers; custom drivers take 4500000 and up.
OFFICIAL_LUA_DRIVER_IDS = (4000000, 4499999)

BOARD_LIST_ATTRIBUTES = ("SLOT_TYPE", "DANTE_TYPE", "DANTE_DEFAULT_TYPE")
BOARD_ATTRIBUTES = ("MASTER_IO_CARD", "NETWORK_LOGIC_TYPE", "NETWORK_VOLTAGE_TYPE")


def check_references(documents, pages):
    """Raises GenerationError for the first reference that does not resolve; pages are the
    control page documents this run writes."""
    by_family = {family: defs for family, defs in documents}
    models = by_family[device_models]
    boot_ids = {int(d.get("BOOT_ID"), 16) for d in models}
    board_names = {d.name for d in by_family[io_boards]}
    board_ids = {d.id for d in by_family[io_boards]}
    processor_names = processors.names()
    devices = by_family[calvoria_devices] + by_family[pembra_devices] + by_family[third_party_devices]
    device_names = {d.name for d in devices}
    protocol_ids = {d.id for d in by_family[generic_protocols]}

    def fail(definition, text):
        raise GenerationError("definition %d (%s): %s" % (definition.id, definition.name, text))

    for d in devices:
        boot = d.get("BOOT_ID")
        if boot and int(boot, 16) not in boot_ids:
            fail(d, "no device model has the boot ID " + boot)
        if d.get("PROCESSOR", "NO_PROCESSOR") not in processor_names:
            fail(d, "no processor is named " + d.get("PROCESSOR"))
        for key, value in d.attrs:
            tokens = []
            if key in BOARD_ATTRIBUTES or key.startswith("IOCARD_") and key[7:].isdigit():
                tokens = [value]
            elif key in BOARD_LIST_ATTRIBUTES or key.startswith("SLOT_TYPE_"):
                tokens = value.split(" ")
            for token in tokens:
                if token not in board_names:
                    fail(d, "%s names no board: %r" % (key, token))
        for board_id in (d.get("IOCARD_HARDCODE") or "").split():
            if int(board_id) not in board_ids:
                fail(d, "IOCARD_HARDCODE names no board: " + board_id)
        child = d.get("CHILD")
        if child and child not in catalog.SCHEMATIC_TEMPLATES | catalog.PANEL_DESIGNS | set(pages):
            fail(d, "CHILD names no document of the resource catalogue: " + child)
        for key in ("HW_PANEL_NAME", "SYS_PANEL_NAME", "CPU_PANEL_NAME"):
            if d.get(key) and d.get(key) not in catalog.PROPERTY_PANELS:
                fail(d, "%s names no property panel: %s" % (key, d.get(key)))
        pcol = int(d.get("CTL_PCOL", catalog.NO_OBJECT))
        if d.get("CTL_DRIVER_TYPE", "0") == "0" and pcol != catalog.NO_OBJECT and pcol not in protocol_ids:
            fail(d, "CTL_PCOL names no protocol of the generic protocol document: %d" % pcol)
        if d.get("CTL_DRIVER_TYPE") == "1" and not OFFICIAL_LUA_DRIVER_IDS[0] <= pcol <= OFFICIAL_LUA_DRIVER_IDS[1]:
            fail(d, "CTL_PCOL names no official Lua driver ID: %d" % pcol)

    # A unit that reports a model of the maker's own families is mapped to the project device
    # that stands for it, so every definition of such a model carries CONF_MAP, Dante or not;
    # generic Dante devices are found through the Dante network instead.
    proxy_boot_ids = {int(m.get("BOOT_ID"), 16) for m in models if int(m.get("PROXY_ID", "0")) != 0}
    for d in by_family[calvoria_devices] + by_family[pembra_devices]:
        boot = int(d.get("BOOT_ID", "0"), 16)
        if boot in proxy_boot_ids and boot != catalog.GENERIC_DANTE_BOOT_ID and d.get("CONF_MAP") != "TRUE":
            fail(d, "a unit reports its model, and it has no CONF_MAP")

    for m in models:
        for key, value in m.attrs:
            if key.startswith("T_") and not any(n in device_names for n in (value, value + "-N", value + "-ND")):
                fail(m, "type name %s finds no device" % value)
            if key.startswith("IO_BOARD_T_") and value != "0" and int(value) not in board_ids:
                fail(m, "%s names no board" % key)

    for d in by_family[io_boards]:
        for board_id in (d.get("AFFELIATES") or "").split():
            if int(board_id) not in board_ids:
                fail(d, "AFFELIATES names no board: " + board_id)

    # Processors and devices name the schematic's system modules by ID, boards their card
    # module; the DSP module document must hold them, the system modules under their names.
    modules = {d.id: d for d in by_family[dsp_modules]}
    for key, module_id in catalog.SYSTEM_MODULE_DEFINITIONS.items():
        if module_id not in modules or modules[module_id].name != catalog.SYSTEM_MODULE_NAMES[key]:
            raise GenerationError("no DSP module %d named %s" % (module_id, catalog.SYSTEM_MODULE_NAMES[key]))
    for module_id in catalog.CARD_MODULE.values():
        if module_id not in modules:
            raise GenerationError("no DSP module for the card module %d" % module_id)
    # A module flagged DEFINED_PARAM takes its defaults from its own document, "<NAME>_Param.xml".
    for d in by_family[dsp_modules]:
        if d.get("DEFINED_PARAM") == "TRUE" and not os.path.isfile(os.path.join(PARAMETER_FOLDER, d.name + "_Param.xml")):
            fail(d, "DEFINED_PARAM names no default-value document")
    # One name is held by both module documents; name lookups find the DSP module.
    shared = {d.name for d in by_family[ctl_blocks]} & {d.name for d in by_family[dsp_modules]}
    if shared != {catalog.PEMBRA_HARDWARE_NAME}:
        raise GenerationError("the DSP and control-logic documents share the names %s" % sorted(shared))


def image_names(documents):
    names = set()
    for _, defs in documents:
        for d in defs:
            for key in ("IMAGE", "DRAG_CUR"):
                if d.get(key):
                    names.add(d.get(key))
    for name in names:
        if not name.endswith("_png"):
            raise GenerationError("image %s is not the resource name of a PNG file" % name)
    return sorted(names)


def neutral_png(name, size=32):
    """A small flat picture with a darker frame, coloured after the name: neutral art that
    stands for a device until its own picture replaces the file."""
    hue = zlib.crc32(name.encode()) & 0xFFFFFF
    fill = bytes((((hue >> 16) & 0x7F) + 96, ((hue >> 8) & 0x7F) + 96, (hue & 0x7F) + 96))
    frame = bytes(c // 2 for c in fill)
    rows = b""
    for y in range(size):
        row = b"".join(frame if x < 2 or y < 2 or x >= size - 2 or y >= size - 2 else fill for x in range(size))
        rows += b"\x00" + row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def existing_images():
    found = set()
    for folder, _, files in os.walk(os.path.join(ROOT, "resources", "embedded")):
        found |= {f.replace(".", "_").replace("-", "_") for f in files if f.endswith(".png")}
    return found


def model_table(documents):
    """The header listing the model NAME and boot ID of every device that reports itself on
    the network, for the tests and the device simulators."""
    by_family = {family: defs for family, defs in documents}
    models = {int(d.get("BOOT_ID"), 16): d for d in by_family[device_models]}
    rows, seen = [], set()
    # The first family's document first: a name that both device documents hold is found there.
    for d in by_family[pembra_devices] + by_family[calvoria_devices]:
        boot = int(d.get("BOOT_ID", "0"), 16)
        model = models.get(boot)
        proxy = int(model.get("PROXY_ID", "0")) if model else 0
        # Generic Dante devices are found by the Dante network, not by the name they report;
        # the first family's proxy manager takes only definitions of the first family's document.
        if (proxy == 0 or boot == catalog.GENERIC_DANTE_BOOT_ID or d.name in seen
                or (d in by_family[calvoria_devices] and catalog.PROXY_FAMILY[proxy] != "Calvoria")):
            continue
        seen.add(d.name)
        rows.append('        { "%s", 0x%04x, %d, "%s" },' % (d.name, int(d.get("BOOT_ID"), 16), d.id,
                                                             catalog.PROXY_FAMILY[proxy]))
    return "\n".join([
        "// Generated by tools/defgen/generate.py from its data tables. Do not edit.",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace KTest",
        "{",
        "    /** A device model as a device reports it: the model NAME that finds its definition, the",
        "        boot ID that finds its device model, the definition's ID and the wire family it speaks",
        "        (\"Pembra\" or \"Calvoria\"). */",
        "    struct KDeviceModelEntry",
        "    {",
        "        const char* name;",
        "        std::uint16_t bootID;",
        "        int definitionID;",
        "        const char* family;",
        "    };",
        "",
        "    inline constexpr KDeviceModelEntry kDeviceModels[] = {",
    ] + rows + ["    };", "}", ""])


def outputs():
    documents = [(family, family.definitions()) for family in FAMILIES]
    pages = third_party_pages.documents(third_party_devices.page_devices())
    check_references(documents, pages)
    files = {os.path.join(DOCUMENT_FOLDER, family.DOCUMENT): render(defs, family.COMMENT).encode("ascii")
             for family, defs in documents}
    files[MODEL_TABLE] = model_table(documents).encode("ascii")
    for file_name, (comment, body) in pages.items():
        if "--" in comment:
            raise GenerationError("a comment may not hold two hyphens: " + comment)
        text = PAGE_HEADER % third_party_pages.PAGE_XML_TYPE + "\n<!-- " + comment + " -->" + body + "\n</KELVAN>\n"
        files[os.path.join(PAGE_FOLDER, file_name)] = text.encode("ascii")
    # A picture that some file already provides, here or elsewhere, is kept as it is.
    have = existing_images()
    for name in image_names(documents):
        if name not in have:
            files[os.path.join(IMAGE_FOLDER, name[:-4] + ".png")] = neutral_png(name)
    return files


def main(argv):
    check = "--check" in argv[1:]
    try:
        files = outputs()
    except (GenerationError, KeyError) as error:
        print("generate.py: error: %s" % error, file=sys.stderr)
        return 2
    changed = []
    for path, data in sorted(files.items()):
        current = open(path, "rb").read() if os.path.exists(path) else None
        if current == data:
            continue
        changed.append(os.path.relpath(path, ROOT))
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(data)
    for path in changed:
        print(("would change: " if check else "wrote: ") + path)
    return 1 if check and changed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
