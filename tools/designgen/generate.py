#!/usr/bin/env python3
"""Writes the compiled-in default designs of the processors and the page templates of the
panels from the committed definition documents and the tables under families/.

usage: python3 tools/designgen/generate.py [--check]

Writes resources/embedded/<folder>/<file> for every document a family makes. With --check
nothing is written; the exit code is 1 when a written file would change, or when a CHILD of a
device definition names a document (or a module definition its page, or a
panel-name field of a device definition its panel) that neither this generator nor a
hand-written file provides. A family of further models adds its module to families/ and its tables there.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from families import FAMILIES, device_panels, module_pages  # noqa: E402
from library import Library  # noqa: E402
from xmlform import GenerationError  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RESOURCE_FOLDER = os.path.join(ROOT, "resources", "embedded")


def _present(file_name):
    for _, _, files in os.walk(RESOURCE_FOLDER):
        if file_name in files:
            return True
    return False


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] not in ([], ["--check"]):
        print(__doc__)
        return 2

    try:
        library = Library(ROOT)
        made = [doc for family in FAMILIES for doc in family.documents(library)]
    except GenerationError as error:
        print("designgen: " + str(error), file=sys.stderr)
        return 1

    names = [file_name for _, file_name, _ in made]
    duplicates = sorted({n for n in names if names.count(n) > 1})
    if duplicates:
        print("designgen: written twice: " + ", ".join(duplicates), file=sys.stderr)
        return 1

    changed = []
    for folder, file_name, text in made:
        path = os.path.join(RESOURCE_FOLDER, folder, file_name)
        data = text.encode("utf-8")
        try:
            with open(path, "rb") as existing:
                same = existing.read() == data
        except OSError:
            same = False
        if same:
            continue
        changed.append(os.path.relpath(path, ROOT))
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(data)

    named = library.child_names() + module_pages.named_pages(library) + device_panels.panel_names(library)
    missing = [n for n in named if n not in names and not _present(n)]
    for name in missing:
        print("designgen: a definition names %s, which no document provides" % name, file=sys.stderr)

    if check and changed:
        for path in changed:
            print("designgen: %s is not the generator's output" % path, file=sys.stderr)
    if not check:
        for path in changed:
            print("wrote " + path)
    return 1 if missing or (check and changed) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
