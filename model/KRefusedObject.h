#pragma once

#include <juce_core/juce_core.h>

/** The innermost object element that a load could not make or read, so that the message of a
    refused project names that object and not only the container around it; and the elements a
    load left out because they name no class, so that the user hears of them before a save
    drops them.

    A container opens a scope around the load of each child; an object that reads objects of
    its own (a component its points, a point its links) notes the element of the one it could
    not make or read, or left out. Loads fail from the inside out, so the first refused note of
    a scope is the innermost. Outside every scope a note goes nowhere: nothing is kept between
    loads. Each thread has its own scopes. */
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

    /** The elements left out while this scope was current (KnoteLeftOut). */
    int KgetLeftOutCount() const noexcept { return leftOut; }

    /** Counts an element whose object the load leaves out, in the current scope of this
        thread, and logs it at level WARNING under owner (a log prefix, "KClass::Kmethod")
        with why it is left out. */
    static void KnoteLeftOut (const juce::XmlElement& element, const juce::String& owner, const juce::String& why = "names no class");

    /** An element as the user and the log know it: its element name and, when it has one, its
        NAME (at most 64 characters) in double quotes. */
    static juce::String KdescribeElement (const juce::XmlElement& element);

private:
    KRefusedObjectScope* previous = nullptr;
    juce::String refused;
    int leftOut = 0;

    JUCE_DECLARE_NON_COPYABLE (KRefusedObjectScope)
};
