#pragma once

#include "model/KObjectFactory.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The one road by which an element of a stored file becomes an object. Every loader that
    makes an object by the DEF_ID of an element (a container its children, a schematic its
    system modules, a component its points, a point its links, a module its editing
    attributes, a processor its embedded control device) goes through it, so that one rule
    holds for all of them: an object is kept only when it will be saved back as the element it
    was read from. A class that saves itself as another element (a DEF_ID of another class)
    would be written elsewhere or not at all by the next save, or would have read only part of
    what the element holds; such an element refuses the load, as other damage does. An element
    that names no class at all is left out by its loader, which says so. Message thread. */
namespace KObjectXml
{
    /** What an element's DEF_ID says of the class of its object. */
    enum class KElementClass
    {
        named,   ///< a whole decimal number other than 9999999: the object ID
        none,    ///< no DEF_ID, or 9999999 ("no object"), which the console never writes
        damaged  ///< a DEF_ID that is no whole decimal number (logged)
    };

    /** The class the element names by its DEF_ID; objectID gets it when named. */
    KElementClass KreadElementClass (const juce::XmlElement& element, int& objectID);

    /** Whether the object will be saved back as the element it was read from and as the class
        it was made as: its own save (as a project file saves it) begins with an element of that
        name, letter case aside, whose DEF_ID is objectID. Otherwise the loader named by owner
        (a log prefix, "KClass::Kmethod") logs that the element holds an object saved as
        another element or class, the element is noted as the refused one
        (KRefusedObjectScope), and the answer is false. */
    bool KsavesBackAs (KBaseObject& object, const juce::XmlElement& element, int objectID, const juce::String& owner);

    /** What a loader adds to the one road, each step optional. */
    struct KElementObjectSteps
    {
        std::function<bool (KBaseObject&)> belongs;  ///< the class may stand there (false refuses it)
        std::function<void (KBaseObject&)> prepare;  ///< sets the new object up before it reads
        std::function<void (KBaseObject&)> refused;  ///< sees the object that could not read, before it goes
    };

    /** The object an element names, made and read in one place: the factory builds objectID
        with parent; the steps' belongs must accept it; their prepare sets it up; it reads the
        element (KloadXML); and it is kept only when KsavesBackAs holds for objectID. Null at the first step
        that fails, with the element noted as the refused one (KRefusedObjectScope) after
        whatever the object noted inside itself; the steps with no log line of their own
        (nothing built, a class that does not belong) are logged under owner. */
    std::unique_ptr<KBaseObject> KmakeObjectFromElement (const juce::XmlElement& element, int objectID, KBaseObject* parent,
                                                         const juce::String& owner, const KElementObjectSteps& steps = {});

    /** As above, for a loader that takes only objects of class T: one of another class does
        not belong. */
    template <typename T>
    std::unique_ptr<T> KmakeObjectFromElementAs (const juce::XmlElement& element, int objectID, KBaseObject* parent,
                                                 const juce::String& owner, KElementObjectSteps steps = {})
    {
        auto belongs = std::move (steps.belongs);
        steps.belongs = [belongs] (KBaseObject& object) { return dynamic_cast<T*> (&object) != nullptr && (! belongs || belongs (object)); };
        auto made = KmakeObjectFromElement (element, objectID, parent, owner, steps);
        return std::unique_ptr<T> (dynamic_cast<T*> (made.release()));
    }
}
