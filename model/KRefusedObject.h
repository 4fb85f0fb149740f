#pragma once

#include <juce_core/juce_core.h>

/** The innermost object element that a load could not make or read, so that the message of a
    refused project names that object and not only the container around it.

    A container opens a scope around the load of each child; an object that reads objects of
    its own (a component its points, a point its links) notes the element of the one it could
    not make or read. Loads fail from the inside out, so the first note of a scope is the
    innermost. Outside every scope a note goes nowhere: nothing is kept between loads. Each
    thread has its own scopes. */
class KRefusedObjectScope
{
public:
    /** Becomes the current scope of this thread. */
    KRefusedObjectScope() noexcept;

    /** The scope that was current before is current again. */
    ~KRefusedObjectScope();

    /** The first element noted while this scope was current, as KdescribeElement gives it;
        empty when none was. */
    const juce::String& KgetRefusedObject() const noexcept { return refused; }

    /** Notes an element whose object could not be made or read, in the current scope of this
        thread unless one was noted there already. */
    static void Knote (const juce::XmlElement& element);

    /** An element as the user and the log know it: its element name and, when it has one, its
        NAME (at most 64 characters) in double quotes. */
    static juce::String KdescribeElement (const juce::XmlElement& element);

private:
    KRefusedObjectScope* previous = nullptr;
    juce::String refused;

    JUCE_DECLARE_NON_COPYABLE (KRefusedObjectScope)
};
