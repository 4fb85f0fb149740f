#!/usr/bin/env python3
"""Writes the five section templates of the DXF drawings into resources/embedded/dxf/.

The drawing writer copies them unchanged around the entities it writes: HEADER.dxf starts the
file, CLASSES.dxf, TABLES.dxf and BLOCKS.dxf follow, and OBJECTS.dxf opens the objects section
without closing it, so that the image definitions can follow it. Lines are separated by single
line feeds; every template but the header starts with a line feed and none ends with one.

The frame is the least AutoCAD 2004 drawing that CAD programs take: the standard tables, the
three block records with their layouts and the standard objects, with fixed handles (the
entities of a drawing refer to none of them; their own handles count from 1000 in decimal).

    python3 tools/dxf_templates.py            rewrites the templates
    python3 tools/dxf_templates.py --check    exits 1 when a template differs
"""

import argparse
import os
import sys

OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                      "resources", "embedded", "dxf")

# Handles fixed by the tables and blocks; the objects take theirs below the highest, 224.
VPORT_TABLE, ACTIVE_VPORT = "8", "22A"
LTYPE_TABLE, BYBLOCK, BYLAYER, CONTINUOUS = "5", "14", "15", "16"
LAYER_TABLE, LAYER_0, LAYER_0_XDICT = "2", "10", "1E8"
STYLE_TABLE, STANDARD_STYLE = "3", "11"
VIEW_TABLE, UCS_TABLE = "6", "7"
APPID_TABLE, APPID_ACAD, APPID_MLEADERVER = "9", "12", "225"
DIMSTYLE_TABLE, ISO25 = "A", "29"
BLOCK_RECORD_TABLE = "1"
MODEL_SPACE = {"record": "21", "layout": "24", "block": "22", "end": "23", "name": "*Model_Space"}
PAPER_SPACE = {"record": "1D", "layout": "20", "block": "1E", "end": "1F", "name": "*Paper_Space"}
PAPER_SPACE0 = {"record": "25", "layout": "28", "block": "26", "end": "27", "name": "*Paper_Space0"}
ROOT_DICTIONARY = "C"
HIGHEST_OBJECT = 0x224

RESERVED = {int(h, 16) for h in (
    VPORT_TABLE, ACTIVE_VPORT, LTYPE_TABLE, BYBLOCK, BYLAYER, CONTINUOUS, LAYER_TABLE, LAYER_0,
    LAYER_0_XDICT, STYLE_TABLE, STANDARD_STYLE, VIEW_TABLE, UCS_TABLE, APPID_TABLE, APPID_ACAD,
    APPID_MLEADERVER, DIMSTYLE_TABLE, ISO25, BLOCK_RECORD_TABLE, ROOT_DICTIONARY)}
for space in (MODEL_SPACE, PAPER_SPACE, PAPER_SPACE0):
    RESERVED |= {int(space[k], 16) for k in ("record", "layout", "block", "end")}


class Handles:
    """Hands out the object handles downwards from the highest, skipping the fixed ones."""

    def __init__(self):
        self.next = HIGHEST_OBJECT

    def take(self):
        while self.next in RESERVED:
            self.next -= 1
        value = self.next
        self.next -= 1
        return "%X" % value


def groups(*pairs):
    lines = []
    for code, value in pairs:
        lines += [str(code), str(value)]
    return lines


def header():
    variables = [
        ("$ACADVER", [(1, "AC1018")]),
        ("$ACADMAINTVER", [(70, 0)]),
        ("$DWGCODEPAGE", [(3, "ANSI_936")]),
        ("$INSBASE", [(10, "0.0"), (20, "0.0"), (30, "0.0")]),
        ("$EXTMIN", [(10, "0.0"), (20, "0.0"), (30, "0.0")]),
        ("$EXTMAX", [(10, "4000.0"), (20, "3000.0"), (30, "0.0")]),
        ("$LIMMIN", [(10, "0.0"), (20, "0.0")]),
        ("$LIMMAX", [(10, "420.0"), (20, "297.0")]),
        ("$ORTHOMODE", [(70, 0)]),
        ("$LTSCALE", [(40, "1.0")]),
        ("$TEXTSIZE", [(40, "2.5")]),
        ("$TEXTSTYLE", [(7, "Standard")]),
        ("$CLAYER", [(8, "0")]),
        ("$CELTYPE", [(6, "ByLayer")]),
        ("$CECOLOR", [(62, 256)]),
        ("$CELTSCALE", [(40, "1.0")]),
        ("$DIMSTYLE", [(2, "ISO-25")]),
        ("$LUNITS", [(70, 2)]),
        ("$LUPREC", [(70, 4)]),
        ("$AUNITS", [(70, 0)]),
        ("$AUPREC", [(70, 0)]),
        ("$TDCREATE", [(40, "2460000.5")]),
        ("$TDUPDATE", [(40, "2460000.5")]),
        ("$HANDSEED", [(5, "22B")]),
        ("$PEXTMIN", [(10, "0.0"), (20, "0.0"), (30, "0.0")]),
        ("$PEXTMAX", [(10, "0.0"), (20, "0.0"), (30, "0.0")]),
        ("$PLIMMIN", [(10, "0.0"), (20, "0.0")]),
        ("$PLIMMAX", [(10, "420.0"), (20, "297.0")]),
        ("$MEASUREMENT", [(70, 1)]),
        ("$CELWEIGHT", [(370, -1)]),
        ("$ENDCAPS", [(280, 0)]),
        ("$JOINSTYLE", [(280, 0)]),
        ("$LWDISPLAY", [(290, 0)]),
        ("$INSUNITS", [(70, 4)]),
        ("$HYPERLINKBASE", [(1, "")]),
        ("$STYLESHEET", [(1, "")]),
        ("$XEDIT", [(290, 1)]),
        ("$CEPSNTYPE", [(380, 0)]),
        ("$PSTYLEMODE", [(290, 1)]),
        ("$FINGERPRINTGUID", [(2, "{6F9E2A7C-3B1D-4E58-9A0C-5D2B7E41C813}")]),
        ("$VERSIONGUID", [(2, "{FAEB1C32-E019-11D5-929B-00C0DF256EC4}")]),
        ("$EXTNAMES", [(290, 1)]),
        ("$PSVPSCALE", [(40, "0.0")]),
        ("$OLESTARTUP", [(290, 0)]),
    ]
    lines = groups((0, "SECTION"), (2, "HEADER"))
    for name, values in variables:
        lines += groups((9, name), *values)
    return lines + groups((0, "ENDSEC"))


CLASSES = [
    ("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault", "ObjectDBX Classes"),
    ("MATERIAL", "AcDbMaterial", "ObjectDBX Classes"),
    ("VISUALSTYLE", "AcDbVisualStyle", "ObjectDBX Classes"),
    ("TABLESTYLE", "AcDbTableStyle", "ObjectDBX Classes"),
    ("SCALE", "AcDbScale", "ObjectDBX Classes"),
    ("MLEADERSTYLE", "AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS"),
    ("SOLID_BACKGROUND", "AcDbSolidBackground", "SCENEOE"),
    ("NPOCOLLECTION", "AcDbImpNonPersistentObjectsCollection", "ObjectDBX Classes"),
    ("DICTIONARYVAR", "AcDbDictionaryVar", "ObjectDBX Classes"),
    ("CELLSTYLEMAP", "AcDbCellStyleMap", "ObjectDBX Classes"),
]


def classes():
    lines = groups((0, "SECTION"), (2, "CLASSES"))
    for dxf_name, cpp_name, application in CLASSES:
        lines += groups((0, "CLASS"), (1, dxf_name), (2, cpp_name), (3, application),
                        (90, 1153 if dxf_name == "SOLID_BACKGROUND" else 0), (91, 0), (280, 0), (281, 0))
    return lines + groups((0, "ENDSEC"))


def table(name, handle, entries):
    lines = groups((0, "TABLE"), (2, name), (5, handle), (330, 0), (100, "AcDbSymbolTable"),
                   (70, len(entries)))
    if name == "DIMSTYLE":
        lines += groups((100, "AcDbDimStyleTable"), (71, 1), (340, ISO25))
    for entry in entries:
        lines += entry
    return lines + groups((0, "ENDTAB"))


def entry(kind, handle, owner, subclass, *pairs, handle_code=5):
    return groups((0, kind), (handle_code, handle), (330, owner), (100, "AcDbSymbolTableRecord"),
                  (100, subclass), *pairs)


def tables():
    vport = entry("VPORT", ACTIVE_VPORT, VPORT_TABLE, "AcDbViewportTableRecord",
                  (2, "*Active"), (70, 0), (10, "0.0"), (20, "0.0"), (11, "1.0"), (21, "1.0"),
                  (12, "210.0"), (22, "148.5"), (13, "0.0"), (23, "0.0"), (14, "10.0"), (24, "10.0"),
                  (15, "10.0"), (25, "10.0"), (16, "0.0"), (26, "0.0"), (36, "1.0"), (17, "0.0"),
                  (27, "0.0"), (37, "0.0"), (40, "297.0"), (41, "1.92798353909465"), (42, "50.0"),
                  (43, "0.0"), (44, "0.0"), (50, "0.0"), (51, "0.0"), (71, 0), (72, 100), (73, 1),
                  (74, 3), (75, 0), (76, 0), (77, 0), (78, 0), (281, 0), (65, 1), (110, "0.0"),
                  (120, "0.0"), (130, "0.0"), (111, "1.0"), (121, "0.0"), (131, "0.0"),
                  (112, "0.0"), (122, "1.0"), (132, "0.0"), (79, 0), (146, "0.0"))
    ltypes = [entry("LTYPE", BYBLOCK, LTYPE_TABLE, "AcDbLinetypeTableRecord",
                    (2, "ByBlock"), (70, 0), (3, ""), (72, 65), (73, 0), (40, "0.0")),
              entry("LTYPE", BYLAYER, LTYPE_TABLE, "AcDbLinetypeTableRecord",
                    (2, "ByLayer"), (70, 0), (3, ""), (72, 65), (73, 0), (40, "0.0")),
              entry("LTYPE", CONTINUOUS, LTYPE_TABLE, "AcDbLinetypeTableRecord",
                    (2, "Continuous"), (70, 0), (3, "Solid line"), (72, 65), (73, 0), (40, "0.0"))]
    layer = groups((0, "LAYER"), (5, LAYER_0), (102, "{ACAD_XDICTIONARY"), (360, LAYER_0_XDICT),
                   (102, "}"), (330, LAYER_TABLE), (100, "AcDbSymbolTableRecord"),
                   (100, "AcDbLayerTableRecord"), (2, "0"), (70, 0), (62, 7), (6, "Continuous"),
                   (370, -3), (390, PLACEHOLDER_NORMAL))
    style = entry("STYLE", STANDARD_STYLE, STYLE_TABLE, "AcDbTextStyleTableRecord",
                  (2, "Standard"), (70, 0), (40, "0.0"), (41, "1.0"), (50, "0.0"), (71, 0),
                  (42, "2.5"), (3, "txt"), (4, ""))
    appids = [entry("APPID", APPID_ACAD, APPID_TABLE, "AcDbRegAppTableRecord", (2, "ACAD"), (70, 0)),
              entry("APPID", APPID_MLEADERVER, APPID_TABLE, "AcDbRegAppTableRecord",
                    (2, "ACAD_MLEADERVER"), (70, 0))]
    dimstyle = entry("DIMSTYLE", ISO25, DIMSTYLE_TABLE, "AcDbDimStyleTableRecord",
                     (2, "ISO-25"), (70, 0), (41, "2.5"), (42, "0.625"), (43, "3.75"), (44, "1.25"),
                     (73, 0), (74, 0), (77, 1), (78, 8), (140, "2.5"), (141, "2.5"), (143, "0.03937007874016"),
                     (147, "0.625"), (171, 3), (172, 1), (271, 2), (272, 2), (274, 3), (278, 44),
                     (283, 0), (284, 8), (340, STANDARD_STYLE), handle_code=105)
    records = []
    for space in (MODEL_SPACE, PAPER_SPACE, PAPER_SPACE0):
        records.append(entry("BLOCK_RECORD", space["record"], BLOCK_RECORD_TABLE,
                             "AcDbBlockTableRecord", (2, space["name"]), (340, space["layout"]),
                             (70, 0), (280, 1), (281, 0)))
    lines = groups((0, "SECTION"), (2, "TABLES"))
    lines += table("VPORT", VPORT_TABLE, [vport])
    lines += table("LTYPE", LTYPE_TABLE, ltypes)
    lines += table("LAYER", LAYER_TABLE, [layer])
    lines += table("STYLE", STYLE_TABLE, [style])
    lines += table("VIEW", VIEW_TABLE, [])
    lines += table("UCS", UCS_TABLE, [])
    lines += table("APPID", APPID_TABLE, appids)
    lines += table("DIMSTYLE", DIMSTYLE_TABLE, [dimstyle])
    lines += table("BLOCK_RECORD", BLOCK_RECORD_TABLE, records)
    return lines + groups((0, "ENDSEC"))


def blocks():
    lines = groups((0, "SECTION"), (2, "BLOCKS"))
    for space in (MODEL_SPACE, PAPER_SPACE, PAPER_SPACE0):
        paper = [(67, 1)] if space is not MODEL_SPACE else []
        lines += groups((0, "BLOCK"), (5, space["block"]), (330, space["record"]), (100, "AcDbEntity"),
                        *paper, (8, "0"), (100, "AcDbBlockBegin"), (2, space["name"]), (70, 0),
                        (10, "0.0"), (20, "0.0"), (30, "0.0"), (3, space["name"]), (1, ""))
        lines += groups((0, "ENDBLK"), (5, space["end"]), (330, space["record"]), (100, "AcDbEntity"),
                        *paper, (8, "0"), (100, "AcDbBlockEnd"))
    return lines + groups((0, "ENDSEC"))


HANDLES = Handles()
PLACEHOLDER_NORMAL = HANDLES.take()

SCALES = ["1:1", "1:2", "1:4", "1:5", "1:8", "1:10", "1:16", "1:20", "1:30", "1:40", "1:50",
          "1:100", "2:1", "4:1", "8:1", "10:1", "100:1"]
SCALE_KEYS = ["A%d" % i for i in range(10)] + ["B%d" % i for i in range(7)]
VISUAL_STYLES = ["2dWireframe", "3D Hidden", "3dWireframe", "Basic", "Brighten", "ColorChange",
                 "Conceptual", "Dim", "Facepattern", "Flat", "FlatWithEdges", "Gouraud",
                 "GouraudWithEdges", "Linepattern", "Realistic", "Thicken"]
MATERIALS = ["ByBlock", "ByLayer", "Global"]
VARIABLES = [("CANNOSCALE", "1:1"), ("CMLEADERSTYLE", "Standard"), ("CTABLESTYLE", "Standard")]


def dictionary(handle, owner, entries, kind="DICTIONARY", default=None):
    lines = groups((0, kind), (5, handle), (330, owner), (100, "AcDbDictionary"), (281, 1))
    for key, value in entries:
        lines += groups((3, key), (350, value))
    if default is not None:
        lines += groups((100, "AcDbDictionaryWithDefault"), (340, default))
    return lines


def layout(space, name, tab_order):
    return groups((0, "LAYOUT"), (5, space["layout"]), (330, LAYOUT_DICTIONARY),
                  (100, "AcDbPlotSettings"), (1, ""), (2, "none_device"), (4, ""), (6, ""),
                  (40, "0.0"), (41, "0.0"), (42, "0.0"), (43, "0.0"), (44, "0.0"), (45, "0.0"),
                  (46, "0.0"), (47, "0.0"), (48, "0.0"), (49, "0.0"), (140, "0.0"), (141, "0.0"),
                  (142, "1.0"), (143, "1.0"), (70, 1712 if tab_order == 0 else 688), (72, 1), (73, 0),
                  (74, 5), (7, ""), (75, 16), (76, 0), (77, 2), (78, 300), (147, "1.0"),
                  (148, "0.0"), (149, "0.0"),
                  (100, "AcDbLayout"), (1, name), (70, 1), (71, tab_order), (10, "0.0"), (20, "0.0"),
                  (11, "420.0"), (21, "297.0"), (12, "0.0"), (22, "0.0"), (32, "0.0"),
                  (14, "0.0"), (24, "0.0"), (34, "0.0"), (15, "0.0"), (25, "0.0"), (35, "0.0"),
                  (146, "0.0"), (13, "0.0"), (23, "0.0"), (33, "0.0"), (16, "1.0"), (26, "0.0"),
                  (36, "0.0"), (17, "0.0"), (27, "1.0"), (37, "0.0"), (76, 0), (330, space["record"]))


LAYOUT_DICTIONARY = HANDLES.take()


def objects():
    group_dictionary = HANDLES.take()
    background = HANDLES.take()
    colour = HANDLES.take()
    material_dictionary = HANDLES.take()
    materials = [(name, HANDLES.take()) for name in MATERIALS]
    mleader_dictionary = HANDLES.take()
    mleader_standard = HANDLES.take()
    mline_dictionary = HANDLES.take()
    mline_standard = HANDLES.take()
    plot_settings = HANDLES.take()
    plot_style_names = HANDLES.take()
    scale_dictionary = HANDLES.take()
    scales = [(key, name, HANDLES.take()) for key, name in zip(SCALE_KEYS, SCALES)]
    table_dictionary = HANDLES.take()
    table_standard = HANDLES.take()
    visual_dictionary = HANDLES.take()
    visual_styles = [(name, HANDLES.take()) for name in VISUAL_STYLES]
    recompose = HANDLES.take()
    variable_dictionary = HANDLES.take()
    variables = [(name, value, HANDLES.take()) for name, value in VARIABLES]

    root_entries = [
        ("ACAD_BACKGROUND", background), ("ACAD_COLOR", colour), ("ACAD_GROUP", group_dictionary),
        ("ACAD_LAYOUT", LAYOUT_DICTIONARY), ("ACAD_MATERIAL", material_dictionary),
        ("ACAD_MLEADERSTYLE", mleader_dictionary), ("ACAD_MLINESTYLE", mline_dictionary),
        ("ACAD_PLOTSETTINGS", plot_settings), ("ACAD_PLOTSTYLENAME", plot_style_names),
        ("ACAD_SCALELIST", scale_dictionary), ("ACAD_TABLESTYLE", table_dictionary),
        ("ACAD_VISUALSTYLE", visual_dictionary), ("ACDB_RECOMPOSE_DATA", recompose),
        ("AcDbVariableDictionary", variable_dictionary)]

    lines = groups((0, "SECTION"), (2, "OBJECTS"))
    lines += dictionary(ROOT_DICTIONARY, 0, root_entries)
    lines += dictionary(LAYER_0_XDICT, LAYER_0, [])
    for handle in (background, colour, group_dictionary, plot_settings):
        lines += dictionary(handle, ROOT_DICTIONARY, [])
    lines += dictionary(LAYOUT_DICTIONARY, ROOT_DICTIONARY,
                        [("Layout1", PAPER_SPACE["layout"]), ("Layout2", PAPER_SPACE0["layout"]),
                         ("Model", MODEL_SPACE["layout"])])
    lines += layout(PAPER_SPACE, "Layout1", 1)
    lines += layout(PAPER_SPACE0, "Layout2", 2)
    lines += layout(MODEL_SPACE, "Model", 0)

    lines += dictionary(material_dictionary, ROOT_DICTIONARY, materials)
    for name, handle in materials:
        lines += groups((0, "MATERIAL"), (5, handle), (330, material_dictionary), (100, "AcDbMaterial"),
                        (1, name), (94, 63))

    lines += dictionary(mleader_dictionary, ROOT_DICTIONARY, [("Standard", mleader_standard)])
    lines += groups((0, "MLEADERSTYLE"), (5, mleader_standard), (330, mleader_dictionary),
                    (100, "AcDbMLeaderStyle"), (179, 2), (170, 2), (171, 1), (172, 0), (90, 2),
                    (40, "0.0"), (41, "0.0"), (173, 1), (91, -1056964608), (92, -2), (290, 1),
                    (42, "2.0"), (291, 1), (43, "8.0"), (3, "Standard"), (44, "4.0"), (300, ""),
                    (342, STANDARD_STYLE), (174, 1), (178, 1), (175, 1), (176, 0), (93, -1056964608),
                    (45, "4.0"), (292, 0), (297, 0), (46, "4.0"), (94, -1056964608), (47, "1.0"),
                    (49, "1.0"), (140, "1.0"), (294, 1), (141, "0.0"), (177, 0), (142, "1.0"),
                    (295, 0), (296, 0), (143, "3.75"), (271, 0), (272, 9), (273, 9))

    lines += dictionary(mline_dictionary, ROOT_DICTIONARY, [("Standard", mline_standard)])
    lines += groups((0, "MLINESTYLE"), (5, mline_standard), (330, mline_dictionary),
                    (100, "AcDbMlineStyle"), (2, "Standard"), (70, 0), (3, ""), (62, 256),
                    (51, "90.0"), (52, "90.0"), (71, 2), (49, "0.5"), (62, 256), (6, "BYLAYER"),
                    (49, "-0.5"), (62, 256), (6, "BYLAYER"))

    lines += dictionary(plot_style_names, ROOT_DICTIONARY, [("Normal", PLACEHOLDER_NORMAL)],
                        kind="ACDBDICTIONARYWDFLT", default=PLACEHOLDER_NORMAL)
    lines += groups((0, "ACDBPLACEHOLDER"), (5, PLACEHOLDER_NORMAL), (330, plot_style_names))

    lines += dictionary(scale_dictionary, ROOT_DICTIONARY, [(key, handle) for key, _, handle in scales])
    for _, name, handle in scales:
        paper, drawing = name.split(":")
        lines += groups((0, "SCALE"), (5, handle), (330, scale_dictionary), (100, "AcDbScale"),
                        (70, 0), (300, name), (140, paper + ".0"), (141, drawing + ".0"),
                        (290, 1 if name == "1:1" else 0))

    lines += dictionary(table_dictionary, ROOT_DICTIONARY, [("Standard", table_standard)])
    lines += groups((0, "TABLESTYLE"), (5, table_standard), (330, table_dictionary),
                    (100, "AcDbTableStyle"), (280, 0), (3, "Standard"), (70, 0), (71, 0),
                    (40, "1.5"), (41, "1.5"), (280, 0), (281, 0))

    lines += dictionary(visual_dictionary, ROOT_DICTIONARY, visual_styles)
    for index, (name, handle) in enumerate(visual_styles):
        lines += groups((0, "VISUALSTYLE"), (5, handle), (330, visual_dictionary),
                        (100, "AcDbVisualStyle"), (2, name), (70, index), (177, 3), (291, 1))

    lines += groups((0, "XRECORD"), (5, recompose), (330, ROOT_DICTIONARY), (100, "AcDbXrecord"),
                    (280, 1), (90, 1))

    lines += dictionary(variable_dictionary, ROOT_DICTIONARY,
                        [(name, handle) for name, _, handle in variables])
    for _, value, handle in variables:
        lines += groups((0, "DICTIONARYVAR"), (5, handle), (330, variable_dictionary),
                        (100, "DictionaryVariables"), (280, 0), (1, value))

    assert HANDLES.next > 0x100, "object handles ran into the tables"
    return lines


def templates():
    return {
        "HEADER.dxf": "\n".join(header()),
        "CLASSES.dxf": "\n" + "\n".join(classes()),
        "TABLES.dxf": "\n" + "\n".join(tables()),
        "BLOCKS.dxf": "\n" + "\n".join(blocks()),
        "OBJECTS.dxf": "\n" + "\n".join(objects()),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    differs = False
    os.makedirs(OUTPUT, exist_ok=True)
    for name, text in templates().items():
        path = os.path.join(OUTPUT, name)
        data = text.encode("ascii")
        if args.check:
            with open(path, "rb") as existing:
                if existing.read() != data:
                    print("differs:", path)
                    differs = True
        else:
            with open(path, "wb") as out:
                out.write(data)
    return 1 if differs else 0


if __name__ == "__main__":
    sys.exit(main())
