#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class KBaseObject;

namespace KObjectXml
{
    /** The name of the element that the object writes itself as, learnt from the start of its
        own save (as a project file is saved): the save is stopped at the first byte after the
        name, so nothing is written anywhere. A reader that makes an object by the DEF_ID of an
        element uses it to refuse an object that the next save would write under a name the
        reader does not read back. No value when the save writes nothing; an empty name when
        it writes something that does not begin with an element. Message thread. */
    std::optional<juce::String> KgetSavedElementName (KBaseObject& object);
}
