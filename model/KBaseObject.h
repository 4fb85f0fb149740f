#pragma once

#include "model/KObjectIDTable.h"

#include <juce_graphics/juce_graphics.h>

class KObjectPropertyList;
class KGUIComponent;

/** The root of every object the factory builds: model components, containers, IO points and
    links, presets, views, editors, proxies and devices. It carries the object ID, the parent,
    the 16-bit component ID, the display order, the object ID of its view and the keep flag,
    and the virtual operations every subclass extends: initialisation, cloning, XML, the
    property inspector exchange and the DXF drawing.

    XML convention: a class owning an element writes "\n<TAG", then KsaveXML of its base chain
    (attributes through KsaveXMLAttribute, base first, DEF_ID first of all, then ">"), its child
    elements and "\n</TAG>". Each override calls its base first and stops at the first failed
    write. Message thread, except where the factory is called by proxy managers. */
class KBaseObject
{
public:
    KBaseObject();
    virtual ~KBaseObject();

    // --- virtual operations, in their fixed order ---

    /** Display order -1, no view, keep flag off; object ID, parent and component ID stay. */
    virtual void KobjectInitialize();

    /** Copies the view object ID, component ID and display order into the clone. The flag is
        handed on by overrides. */
    virtual void KobjectClone (KBaseObject* clone, bool flag);

    /** Reads the object from its element; here the attributes only. */
    virtual bool KloadXML (const juce::XmlElement& element);
    virtual bool KloadXMLAttribute (const juce::XmlElement& element);

    /** Writes the attributes and the closing ">" of the start tag. The three numbers are
        passed through to the writers of children; the project writer starts with 1, 0, 0. */
    virtual bool KsaveXML (juce::OutputStream& stream, int a, int b, int c);

    /** Writes DEF_ID; overrides append their own attributes after the base's. */
    virtual bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c);

    /** Offers the object's properties to the inspector's list; the root offers its component
        ID as property 0, read-only. */
    virtual bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag);

    /** Applies an edited property; false when this class does not know the number (so the
        call passes down the class chain) or nothing changed. */
    virtual bool KsetPropertyData (int propertyNumber, const juce::var& value);

    /** Draws the object into a DXF drawing in opaque black (no colour of its own). */
    virtual bool KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size, int& handleCounter);
    virtual bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                                     int& handleCounter, juce::uint32 colour);

    virtual void KsetObjectID (int objectID);

    /** This object as a view, or null; only the view classes answer. */
    virtual KGUIComponent* KasGUIComponent() { return nullptr; }

    // --- factory ---

    /** Builds the object of an object ID (see KObjectFactory for the registered classes).
        The caller owns the result; null, with a log line, when nothing was built. Any thread. */
    static KBaseObject* KcreateObject (int objectID, KBaseObject* parent, void* extra);

    /** Builds this object's view through the factory with this object as its model; null when
        the object has no view. The caller owns the view. */
    KGUIComponent* KcreateGUIComponent (KBaseObject* viewParent);

    // --- fields ---

    int KgetObjectID() const noexcept { return objectID; }
    KBaseObject* KgetParent() const noexcept { return parent; }
    void KsetParent (KBaseObject* newParent) noexcept { parent = newParent; }
    juce::uint16 KgetComponentID() const noexcept { return componentID; }
    void KsetComponentID (juce::uint16 id) noexcept { componentID = id; }
    int KgetDisplayOrder() const noexcept { return displayOrder; }
    void KsetDisplayOrder (int order) noexcept { displayOrder = order; }
    int KgetGUIObjectID() const noexcept { return guiObjectID; }
    void KsetGUIObjectID (int id) noexcept { guiObjectID = id; }
    /** Set while an owner outside the object's container or point holds it (an undo entry
        sets it when it takes the object and clears it when it hands the object back), so
        that a removal there does not delete it. */
    bool KgetKeepFlag() const noexcept { return keepFlag; }
    void KsetKeepFlag (bool keep) noexcept { keepFlag = keep; }

protected:
    /** Writes one attribute " NAME=\"value\"" (the value as given: callers escape free texts). */
    static bool kwriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value);

    /** Reads a boolean attribute: true only for the exact text "TRUE". */
    static bool kreadBoolAttribute (const juce::XmlElement& element, const char* name);

private:
    int objectID = kNoObjectID;
    KBaseObject* parent = nullptr;
    juce::uint16 componentID = 0;
    int displayOrder = -1;
    int guiObjectID = kNoObjectID;
    bool keepFlag = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseObject)
};
