#!/usr/bin/env python3
"""The test-name check, run by CTest with the other tests (test "test-names.check").

The sanitizer build compiles the test files of a folder as one unit, so the helpers that two
files keep in their anonymous namespaces meet there: a second definition of a name fails that
build, and worse, a helper of one file can silently overload another's and change what a test
does. This check finds them in every build: it fails, naming both files, when two test files of
one folder declare the same name at the top of their anonymous namespaces. An alias declared
by the same line in both files is allowed (it names one thing), and so is GoogleTest's
printer hook PrintTo, which files overload by the type they print.

    usage: check-test-names.py <source folder>
"""
import os
import re
import sys

DECLARATION = re.compile(
    r"^    (?=\S)(?:template\s*<.*>\s*)?"
    r"(?:(?:struct|class|enum class|enum|union)\s+(?P<type>\w+)"
    r"|using\s+(?P<alias>\w+)\s*="
    r"|(?!using\b|return\b|namespace\b|template\b|typedef\b|friend\b|public\b|private\b|protected\b)"
    r"[\w:<>,\s\*&]*?[\w>\*&]\s+[\*&]*(?P<name>\w+)\s*(?:\(|=|\[|\{|;))")


def top_level_names(path):
    """(name, line text) of every declaration at the top of the file's anonymous namespaces."""
    names = []
    inside = False
    opened = False
    with open(path, encoding="utf-8", errors="replace") as source:
        for line in source:
            text = line.rstrip("\n")
            if not inside:
                if re.match(r"^namespace\s*(\{\s*)?$", text):
                    inside = True
                    opened = text.rstrip().endswith("{")
                continue
            if not opened:
                opened = text.strip() == "{"
                continue
            if text.startswith("}"):
                inside = False
                continue
            match = DECLARATION.match(text)
            if match:
                name = match.group("type") or match.group("alias") or match.group("name")
                if name not in ("operator",):
                    names.append((name, text.strip()))
    return names


def main():
    root = sys.argv[1]
    clashes = 0
    for folder, dirs, files in sorted(os.walk(root)):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build")))
        if os.path.basename(folder) != "tests":
            continue
        seen = {}
        for name in sorted(f for f in files if f.endswith(".cpp")):
            path = os.path.join(folder, name)
            for declared, text in set(top_level_names(path)):
                seen.setdefault(declared, []).append((os.path.relpath(path, root), text))
        for declared, places in sorted(seen.items()):
            files_of = sorted({p for p, _ in places})
            if len(files_of) < 2:
                continue
            if declared == "PrintTo":
                continue
            texts = {t for _, t in places}
            if len(texts) == 1 and texts.pop().startswith("using "):
                continue
            clashes += 1
            print(f"test-name check: '{declared}' is declared in the anonymous namespaces of "
                  f"{', '.join(files_of)}: rename it in one, or share it through a header")
    if clashes:
        print(f"test-name check: {clashes} name(s) declared by more than one test file of a folder")
        return 1
    print("test-name check: the test files of each folder keep their helpers' names apart")
    return 0


if __name__ == "__main__":
    sys.exit(main())
