#pragma once

#include "model/KSizableComponent.h"

/** A sizable component with a name that is unique among the children of its container, as
    the container's name table decides (names compared without regard to letter case; a
    container without a table accepts every name). Renaming goes through the container so that
    the table and the name stay in step. Message thread. */
class KNamedComponent : public KSizableComponent
{
public:
    KNamedComponent();
    ~KNamedComponent() override;

    /** Name "Name", then the sizable initialisation. */
    void KobjectInitialize() override;

    /** The sizable clone, then the name (a clone that is no KNamedComponent: a log line). */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The sizable attributes, then NAME as read (no uniqueness check). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The sizable attributes, then NAME escaped when the name is not empty. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The sizable properties, then 1 (the name). */
    bool KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2) override;

    /** Property 1 renames through KreplaceName; an empty name or one already used is refused
        with a warning box and the old name stays. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** As the component's, and the record's name refers to this component's name. */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool mainItem, int& firstCounter, int& secondCounter) override;

    /** The sizable lines, then the label line with the name as a JavaScript string. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** The sizable drawing, then, unless the component is a drawing page, the name strip
        along the top of the box: a bar in the component colour with the name in the text
        colour, half the font size high. True when every entity was written. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Renames through the parent container: reserves the new name, then releases the present
        one. True when the component carries the new name afterwards. Neither notifies nor
        marks modified (callers do). */
    bool KreplaceName (const juce::String& newName);

    /** Stores the name unchanged, without any check or notification. */
    void KsetName (const juce::String& newName) { name = newName; }
    const juce::String& KgetName() const noexcept { return name; }

private:
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KNamedComponent)
};
