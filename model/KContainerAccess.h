#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

class KBaseObject;
class KComponent;
class KIOPointAccess;

/** What model objects use of the containers that hold them. The container classes of the
    project document implement these; model objects reach them by dynamic_cast from their
    parent or owner (or from themselves, for a component that is also a container), so that
    nothing in the model depends on the container classes. Message thread. */

/** The undo stack of an undoable container, as the objects inside it record their edits. */
class KUndoRecorder
{
public:
    /** The actions of an undo entry. */
    enum KUndoAction : int
    {
        kChildAdded = 1,
        kObjectModified = 2,
        kChildRemoved = 3,
        kGroupStart = 4
    };

    virtual ~KUndoRecorder() = default;

    /** Opens a new group unless recording is off, a group is held open or the top entry
        already opens one. */
    virtual void KpushUndoStart() = 0;

    /** Records one entry (a KUndoAction); nothing while recording is off. For kChildRemoved
        the stack takes the object. */
    virtual void KpushUndoBuffer (int action, KComponent* object) = 0;

    /** Recording switched off while the container reads itself. */
    virtual void KsuspendUndoRecording() noexcept = 0;
    virtual void KresumeUndoRecording() noexcept = 0;
    virtual bool KisUndoRecordingSuspended() const noexcept = 0;
};

/** The children of a container, by component ID, and the page they lie on. */
class KChildLookup
{
public:
    virtual ~KChildLookup() = default;

    /** The child registered under the component ID, or null. */
    virtual KBaseObject* KgetChildByID (juce::uint16 id) = 0;

    /** The page size of the container. */
    virtual int KgetContainerWidth() const noexcept = 0;
    virtual int KgetContainerHeight() const noexcept = 0;

    /** True when no link of an output point of a child carries the tag name (the excluded
        point left aside). */
    virtual bool KcheckLinkTagName (const juce::String& tagName, const KIOPointAccess* excludedPoint) = 0;
};

/** The container part of a component that is also a container: its children and page size
    as part of the component's own XML element. */
class KContainerContent
{
public:
    virtual ~KContainerContent() = default;

    /** Reads / writes the children inside the component's element. */
    virtual bool KloadContainerXML (const juce::XmlElement& element) = 0;
    virtual bool KsaveContainerXML (juce::OutputStream& stream, int a, int b, int c) = 0;

    /** Reads / writes the page size attributes among the component's attributes. */
    virtual bool KloadContainerSizeAttributes (const juce::XmlElement& element) = 0;
    virtual bool KsaveContainerSizeAttributes (juce::OutputStream& stream) = 0;

    /** A page of its own in drawings: drawn as its children, never as a box, and skipped by
        the drawing of the page that holds it. */
    virtual bool KisDrawingPage() const noexcept = 0;

    /** Draws the children into a drawing with the offset as the page origin; false when a
        child's drawing failed. */
    virtual bool KexportChildrenDXF (juce::OutputStream& stream, juce::Point<int>& offset, const juce::Point<int>& size,
                                     int& handleCounter) = 0;
};

/** The names of the children of a container, unique within it. */
class KNameRegistry
{
public:
    virtual ~KNameRegistry() = default;

    /** True when the name was free and is now held (always true without a registry). */
    virtual bool KreserveChildName (const juce::String& name) = 0;

    /** True when the name was held and is now free (always true without a registry). */
    virtual bool KreleaseChildName (const juce::String& name) = 0;
};

/** Marks the root container of a project, where walks up the parents end. */
class KProjectRoot
{
public:
    virtual ~KProjectRoot() = default;
};
