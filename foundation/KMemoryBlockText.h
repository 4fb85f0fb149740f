#pragma once

#include <juce_core/juce_core.h>

/** The framework's memory-block text form, "<byte count>.<6-bit characters>" as
    MemoryBlock::toBase64Encoding writes it, read from outside text (pictures and logos in
    project, page and preset files). The framework's reader sizes the block by whatever count
    the text states before it looks at the characters, so "-1.AB" or "4294967295.AB" aborts the
    process and "2000000000.AB" takes 2 GB of zeros; every such text is read through here, which
    checks the count first. No state; any thread. */
namespace KUtility
{
    /** The largest block read from that form: far above any picture the console shows (the
        picture reader takes at most 64 MiB). */
    inline constexpr juce::int64 kMaxMemoryBlockTextBytes = (juce::int64) 64 * 1024 * 1024;

    /** Decodes text into block when its count is a whole decimal number (digits only) of at
        most maxBytes that the characters after the full stop carry (six bits each). True with
        the bytes in block; false with block unchanged for an empty text (quietly) and for any
        other text that fails, which writes refusalLogLine once at level ERROR. */
    bool KdecodeMemoryBlockText (const juce::String& text, juce::MemoryBlock& block, const juce::String& refusalLogLine,
                                 juce::int64 maxBytes = kMaxMemoryBlockTextBytes);

    /** The attribute in that form, as KdecodeMemoryBlockText reads it: a missing or empty
        attribute is false quietly and a bad one false with a log line naming the element and
        the attribute; block is unchanged in both cases, so callers treat a bad value as an
        absent attribute. */
    bool KreadMemoryBlockAttribute (const juce::XmlElement& element, const juce::Identifier& name, juce::MemoryBlock& block);
}
