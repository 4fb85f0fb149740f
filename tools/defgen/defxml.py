"""The form every compiled-in definition document shares, and the one place that writes it.

A document is ASCII text with CR LF line ends: the XML declaration, the root KELVAN, its
KELVAN_HEADER (XML type 4), one LIBRARY and the DEFINITION elements in load order. Each
definition is one line; a definition with children (IO points) closes on its own line.
Attributes are written in a fixed order: the common record attributes first, then the
manufacturer and palette attributes, then the kind's own attributes in the order the family
gives them, so that the output only changes where the data changed.
"""

# Attributes of the record, manufacturer and palette layers, in the order they are written.
# Any attribute a family passes that is not listed here follows them, in the family's order.
COMMON_ORDER = (
    "ID", "NAME", "DESC", "CAT1", "CAT2", "HIDDEN",
    "MANUFACTURER", "OEM", "REGION",
    "DISPLAY_ORDER", "IMAGE", "DRAG_CUR", "DRAG_TYPE", "LIMITED_OBJ", "TOTAL_LIMIT",
)

# A fixed date keeps the output identical from run to run; it is not read by any loader.
MODIFICATION_TIME = "2023-06-30 12:00:00"

_ESCAPES = (("&", "&amp;"), ("<", "&lt;"), (">", "&gt;"), ('"', "&quot;"), ("'", "&apos;"))


class GenerationError(Exception):
    """A data table breaks a rule of the documents; the generator stops and names it."""


def escape(text):
    for raw, entity in _ESCAPES:
        text = text.replace(raw, entity)
    return text


def flag(value):
    """A flag attribute: "TRUE" when set; None (not written) when not."""
    return "TRUE" if value else None


def boot_text(boot_id):
    return "0x%04x" % boot_id


def number_list(values):
    return " ".join(str(v) for v in values)


class Element:
    """A child element of a definition: a tag and its attributes, written on one line, or,
    when it has children of its own, as a start tag, its children and an end tag."""

    def __init__(self, tag, attrs=(), children=()):
        self.tag = tag
        self.attrs = [(k, v) for k, v in attrs if v is not None]
        self.children = list(children)

    def attributes(self):
        return self.attrs


class IO(Element):
    """The IO child of a connectivity definition: point counts and labels by class.

    points: (group, type, direction, count, labels) with direction "IN", "OUT" or "INOUT" and
    labels a list of at most count texts (may be shorter or empty).
    """

    def __init__(self, points=(), in_counts=None, out_counts=None, propagate=True):
        super().__init__("IO")
        self.points = list(points)
        self.in_counts = in_counts      # "1_TO_64", "2_TO_64" or a list of counts
        self.out_counts = out_counts    # "1_TO_64" or a list of counts
        self.propagate = propagate

    def attributes(self):
        attrs = []
        if not self.propagate:
            attrs.append(("SUPPORT_PROPAGATE", "FALSE"))
        seen = set()
        for group, point_type, direction, count, labels in self.points:
            name = "G_%d_T_%d_%s" % (group, point_type, direction)
            if name in seen:
                raise GenerationError("point class %s given twice" % name)
            if count <= 0 or len(labels) > count:
                raise GenerationError("%s: count %d with %d labels" % (name, count, len(labels)))
            seen.add(name)
            attrs.append((name, str(count)))
            for index, label in enumerate(labels):
                if label:
                    attrs.append(("%s_%d" % (name, index), label))
        attrs += _count_choices("IN", self.in_counts)
        attrs += _count_choices("OUT", self.out_counts)
        return attrs


def _count_choices(side, counts):
    if counts is None:
        return []
    if isinstance(counts, str):
        return [("%s_%s" % (side, counts), "TRUE")]
    return [("%s_%d" % (side, n), "TRUE") for n in counts]


class Definition:
    """One DEFINITION element: its attributes and its child elements (the IO child of the
    connectivity kinds first, then any others in the order given)."""

    def __init__(self, def_id, name, desc, attrs=(), io=None, children=(), comment=None):
        self.id = def_id
        self.name = name
        self.desc = desc
        self.attrs = [(k, v) for k, v in attrs if v is not None]
        self.children = ([io] if io is not None else []) + list(children)
        self.comment = comment

    def get(self, key, default=None):
        for k, v in self.attrs:
            if k == key:
                return v
        return default

    def ordered_attributes(self):
        given = [("ID", str(self.id)), ("NAME", self.name), ("DESC", self.desc)] + self.attrs
        names = [k for k, _ in given]
        duplicates = {k for k in names if names.count(k) > 1}
        if duplicates:
            raise GenerationError("definition %d gives %s twice" % (self.id, sorted(duplicates)))
        rank = {k: i for i, k in enumerate(COMMON_ORDER)}
        common = sorted((kv for kv in given if kv[0] in rank), key=lambda kv: rank[kv[0]])
        return common + [kv for kv in given if kv[0] not in rank]


def plain_definitions(rows, cat2):
    """Records that read only the common attributes (IO point kinds, link kinds, editors): kept
    off the palette, yet carrying the palette's order, image and cursor attributes (empty)."""
    return [Definition(i, name, desc, [("CAT1", "HIDDEN"), ("CAT2", cat2), ("HIDDEN", "TRUE"),
                                       ("DISPLAY_ORDER", str(order)), ("IMAGE", ""), ("DRAG_CUR", "")])
            for order, (i, name, desc) in enumerate(rows)]


def number_in_order(definitions):
    """Gives the definitions their palette order: the order of the table."""
    for order, d in enumerate(definitions):
        d.attrs.append(("DISPLAY_ORDER", str(order)))
    return definitions


def _attribute_text(attrs):
    parts = []
    for key, value in attrs:
        value = str(value)
        if not value.isascii():
            raise GenerationError("attribute %s holds non-ASCII text %r" % (key, value))
        parts.append(' %s="%s"' % (key, escape(value)))
    return "".join(parts)


def _element_lines(element, indent):
    head = "%s<%s%s" % (indent, element.tag, _attribute_text(element.attributes()))
    if not element.children:
        return [head + "/>"]
    lines = [head + ">"]
    for child in element.children:
        lines += _element_lines(child, indent + "  ")
    return lines + ["%s</%s>" % (indent, element.tag)]


def render(definitions, comment):
    """The text of one document, checked for the rules every loader relies on."""
    ids = [d.id for d in definitions]
    if len(set(ids)) != len(ids):
        raise GenerationError("an ID is given twice")
    names = [d.name for d in definitions]
    if len(set(names)) != len(names):
        raise GenerationError("a NAME is given twice: %s" % sorted({n for n in names if names.count(n) > 1}))
    if any(i <= 0 for i in ids):
        raise GenerationError("every definition needs an ID above 0")

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<KELVAN>",
             '  <KELVAN_HEADER XML_TYPE="4" XML_MOD_TIME="%s"></KELVAN_HEADER>' % MODIFICATION_TIME,
             "  <!-- %s -->" % comment,
             "  <LIBRARY>"]
    for d in definitions:
        if d.comment:
            if "--" in d.comment:
                raise GenerationError("definition %d: a comment may not hold '--'" % d.id)
            lines.append("    <!-- %s -->" % d.comment)
        head = "    <DEFINITION%s" % _attribute_text(d.ordered_attributes())
        if not d.children:
            lines.append(head + "></DEFINITION>")
        else:
            lines.append(head + ">")
            for child in d.children:
                lines += _element_lines(child, "      ")
            lines.append("    </DEFINITION>")
    lines += ["  </LIBRARY>", "</KELVAN>", ""]
    text = "\r\n".join(lines)
    if "--" in comment or not text.isascii():
        raise GenerationError("document text must be ASCII and its comment free of '--'")
    return text
