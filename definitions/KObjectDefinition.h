#pragma once

#include <juce_core/juce_core.h>

/** The root of every definition record: what the system knows about one kind of thing it can
    place or address. The ID is the object ID of the model class the record describes, so a
    model object finds its record by its own ID.

    A record is made and filled by its kind library, which owns it for the whole run; every
    other holder keeps a plain pointer. Records stand alone (they are no model objects) and
    are changed only on the message thread; after loading they are read from any thread. */
class KObjectDefinition
{
public:
    /** Every field 0, empty or false. */
    KObjectDefinition();
    virtual ~KObjectDefinition();

    /** Reads the record from a DEFINITION element: ID (0 when absent), then, unless that gave
        0 for a record that needs an ID, HIDDEN, NAME, DESC, CAT1 and CAT2; absent texts
        replace the fields with empty texts. Returns the ID; 0 with a log line for a null
        element or a missing, zero or non-numeric ID (unless zero IDs are accepted, when the
        record is filled and 0 is returned). Subclasses call this first and stop on 0. */
    virtual int KloadXML (const juce::XmlElement* element);

    /** Writes ID, NAME, DESC, CAT1 and CAT2 as XML attribute text, one write each, stopping
        at the first failed write; true when all succeeded. Subclasses write theirs after. */
    virtual bool KsaveXMLAttribute (juce::OutputStream& stream) const;

    /** Copies ID, NAME, DESC, the zero-ID flag, HIDDEN, CAT1 and CAT2 into the target (not
        the withdrawn flag); nothing for null. */
    virtual void KcopyDefinition (KObjectDefinition* target) const;

    /** The defaults of a definition made by the user: CAT1 "Custom Defined", CAT2 "Others",
        not hidden; the other fields stay. */
    virtual void KresetDefinition();

    /** Recomputes fields derived from others; nothing to do at this level. */
    virtual void KupdateDerivedSettings();

    int KgetID() const noexcept { return id; }
    const juce::String& KgetName() const noexcept { return name; }
    const juce::String& KgetDescription() const noexcept { return description; }
    bool KisZeroIDAccepted() const noexcept { return zeroIDAccepted; }
    bool KisWithdrawn() const noexcept { return withdrawn; }
    bool KisHidden() const noexcept { return hidden; }
    const juce::String& KgetCategory1() const noexcept { return category1; }
    const juce::String& KgetCategory2() const noexcept { return category2; }

    void KsetID (int newID) noexcept { id = newID; }
    void KsetName (const juce::String& newName) { name = newName; }
    void KsetDescription (const juce::String& newDescription) { description = newDescription; }
    void KsetCategory1 (const juce::String& newCategory) { category1 = newCategory; }
    void KsetCategory2 (const juce::String& newCategory) { category2 = newCategory; }
    void KsetWithdrawn (bool shouldBeWithdrawn) noexcept { withdrawn = shouldBeWithdrawn; }

protected:
    /** Kinds whose records may carry ID 0 (parameter definitions) set this before loading. */
    void KsetZeroIDAccepted (bool shouldAccept) noexcept { zeroIDAccepted = shouldAccept; }

private:
    int id = 0;
    juce::String name;
    juce::String description;
    bool zeroIDAccepted = false;
    bool withdrawn = false;
    bool hidden = false;
    juce::String category1;
    juce::String category2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KObjectDefinition)
};
