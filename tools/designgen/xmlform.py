"""The text form of the documents the generator writes, as the console itself writes them.

A document is the file envelope (declaration, KELVAN, KELVAN_HEADER with its XML type), a
comment that says what the document holds, one element and the end of the root, with LF line
ends. Elements follow the console's writers: a line feed and "<" before each element, the
attributes in the writer's order, ">" and the children, then a line feed and the end tag (a
point and a link end their start tag and close at once on the same line).
"""

_ESCAPES = (("&", "&amp;"), ("<", "&lt;"), (">", "&gt;"), ('"', "&quot;"))

HEADER = ('<?xml version="1.0" encoding="utf-8" ?>\n<KELVAN>\n'
          '  <KELVAN_HEADER XML_TYPE="%d" XML_CONSOLE_APP="PembraConsole" XML_APP_VERSION="4.6.6"'
          ' XML_OEM_ID="0"></KELVAN_HEADER>')
FOOTER = "\n</KELVAN>\n"

# Colours every component and container of the console starts with.
COLOURS = (("COMP_COLOR", "black"), ("BORDER_COLOR", "darkslategrey"), ("TEXT_COLOR", "white"))


class GenerationError(Exception):
    """A table breaks a rule of the documents; the generator stops and names it."""


def escape(text):
    for raw, entity in _ESCAPES:
        text = text.replace(raw, entity)
    return text


def attributes(pairs):
    """The attributes in the given order; a None value is left out."""
    return "".join(' %s="%s"' % (name, escape(str(value))) for name, value in pairs if value is not None)


def document(xml_type, comment, body):
    if "--" in comment:
        raise GenerationError("a comment may not hold two hyphens: " + comment)
    return HEADER % xml_type + "\n<!-- " + comment + " -->" + body + FOOTER
