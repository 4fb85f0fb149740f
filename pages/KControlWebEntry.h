#pragma once

#include <juce_core/juce_core.h>

/** The pieces that the display-only controls' web entries share: the opening of an entry in
    the page's object list and the element lines of their HTML blocks. */
namespace KControlWebEntry
{
    /** "G_objectList[index] =\n{\n" and the identity line of the object type and name. */
    inline juce::String KopeningText (int index, const juce::String& objectType, const juce::String& objectName)
    {
        return "G_objectList[" + juce::String (index) + "] =\n{\n"
             + "objType:\"" + objectType + "\", objName:\"" + objectName + "\", \n";
    }

    /** The part of a class name that names the element: the object element's id ends in
        "Obj", its class in "Object". */
    inline juce::String KclassPart (const char* partName)
    {
        return juce::String (partName) == "Obj" ? juce::String ("Object") : juce::String (partName);
    }

    /** One element line of an HTML block: three blanks, the element, its class, its id
        (the object name, an underscore and the part name) and the row's ending. */
    inline juce::String KelementLine (const char* tag, const juce::String& className, const juce::String& objectName,
                                      const char* partName, const juce::String& ending)
    {
        return juce::String ("   <") + tag + " class=\"" + className + "\" id=\"" + objectName + "_" + partName + "\"" + ending + "\n";
    }
}
