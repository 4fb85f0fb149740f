"""How wide a generated option box or button must be for its texts to be read whole.

An option box of a 20-pixel row draws its text about 15 pixels to the em and leaves it the
box's width less its arrow, its label's margins and the control's border: 37 pixels in all.
The estimate below takes the advances of a common sans-serif face by kind of character at a
16-pixel em, so that a somewhat wider face still fits; the page tests measure the face the
console really draws with.
"""

EM = 16.0
# The arrow, the label's margins and the border of the control around the box, and a little
# room so that the text does not touch the arrow.
OPTION_BOX_EXTRA = 40
# A button draws its text centred inside its border; a little room on either side.
BUTTON_EXTRA = 12
GRID = 10

# Advances in ems, by kind of character.
_NARROW, _NARROW_EM = " .,:;'!|()[]{}/\\-ijlftrI", 0.28
_WIDE, _WIDE_EM = "mwMW%@", 0.95
_UPPER_EM, _OTHER_EM = 0.73, 0.57


def _advance(character):
    if character in _NARROW:
        return _NARROW_EM
    if character in _WIDE:
        return _WIDE_EM
    return _UPPER_EM if character.isupper() else _OTHER_EM


def text_width(text):
    """The estimated width in pixels of the text in an option box."""
    return sum(_advance(c) for c in text) * EM


def option_box_width(choices, minimum, maximum):
    """The width of an option box in which the longest choice reads whole: at least minimum,
    at most maximum (the room the page has), on the 10-pixel grid."""
    return _fitting_width(choices, OPTION_BOX_EXTRA, minimum, maximum)


def _fitting_width(texts, extra, minimum, maximum):
    widest = max((text_width(t) for t in texts), default=0.0)
    needed = int(widest + extra + GRID - 1) // GRID * GRID
    return max(minimum, min(maximum, needed))


def button_width(labels, minimum, maximum):
    """The width of a button whose labels (off and on) read whole, as option_box_width."""
    return _fitting_width(labels, BUTTON_EXTRA, minimum, maximum)
