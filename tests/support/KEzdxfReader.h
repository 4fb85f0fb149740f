#pragma once

#include <juce_core/juce_core.h>

namespace KTest
{
    enum class KEzdxfResult
    {
        read,
        unreadable,
        unavailable ///< no system Python with ezdxf; the caller skips the check
    };

    /** Reads written DXF entities with a second DXF reader besides our own: wraps them in the
        least drawing file (a header naming AutoCAD 2000 and the entities section), has ezdxf
        (the system's python3-ezdxf) load and audit it and describes each entity of the model
        space in one line, in file order:
        - "HATCH <colour> <left>,<bottom> <right>,<top>" with the extents of its boundary;
        - "MTEXT <colour> <x>,<y> <text>" with its insertion point and its text, "\\U+" escapes
          decoded;
        - "<type> <colour>" for any other entity.
        The colour is the true colour in decimal, "-" without one; coordinates are rounded to
        whole units. A file that ezdxf cannot load, or whose audit finds errors, is unreadable,
        with ezdxf's words in the diagnostics. */
    KEzdxfResult KreadWithEzdxf (const juce::String& entities, juce::StringArray& description, juce::String& diagnostics);

    /** The same for a whole drawing file. */
    KEzdxfResult KreadDrawingWithEzdxf (const juce::File& drawing, juce::StringArray& description, juce::String& diagnostics);
}
