#pragma once

#include <juce_core/juce_core.h>

/** The documents, images, templates and web files compiled into the program, found by name.
    The table is fixed at build time (resources/embedded, turned into a source file by
    console_resgen), so every function here is re-entrant, keeps no state and may be called on
    any thread, also before main. */
namespace KUtility
{
    /** Looks a resource up by its name (zero-terminated UTF-8, may be null).

        Only the name hash is compared, never the name itself, so any text with a resource's
        hash finds that resource. Writes the resource's size to size and returns a pointer to
        its first byte: read-only, 8-byte aligned, valid and unmoved for the whole run, and
        followed by one zero byte not counted in size, so text resources are also
        zero-terminated strings. A null or empty name, or a name no resource has, gives null
        with size 0. Allocates and copies nothing. */
    const char* KgetNamedResource (const char* name, int& size);

    /** True when KgetNamedResource finds a resource for the name. */
    bool KhasNamedResource (const juce::String& name);

    /** The resource name of a file name: every hyphen and every full stop becomes an
        underscore, nothing else changes ("YAMAHA_MTX3.xml" gives "YAMAHA_MTX3_xml"). */
    juce::String KgetResourceNameFromFileName (const juce::String& fileName);
}
