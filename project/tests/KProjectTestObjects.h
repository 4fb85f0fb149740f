#pragma once

#include "foundation/KTextConversions.h"
#include "model/KNamedComponent.h"
#include "model/io/KConnectionAccess.h"
#include "pages/KControlBaseComponent.h"
#include "project/KDocumentContainer.h"
#include "tests/support/KModelTestSupport.h"

#include <functional>
#include <vector>

/** Small stand-ins for the classes that containers hold: plain items, pages, and modules with
    output points and links (the real IO points and links are built elsewhere). */
namespace KProjectTest
{
    /** Object IDs whose table classes the tests register their stand-ins under. */
    inline constexpr int kItemObjectID = 70000;        // KSystemComponent
    inline constexpr int kPageObjectID = 130003;       // KControlPanelPCContainer
    inline constexpr int kModuleObjectID = 1;          // KDSPCompilableComponent
    inline constexpr int kLinkObjectID = 90000;        // KLink
    inline constexpr int kControlObjectID = 112000;    // KControlDialComponent

    /** What happened, in order, across all stand-ins of a test. */
    using EventLog = std::vector<juce::String>;

    /** Counts destructions of every stand-in. */
    inline int& destroyedCount()
    {
        static int count = 0;
        return count;
    }

    /** Writes "\n<TAG", the attributes and children of the base, and "\n</TAG>". */
    template <typename Base>
    bool writeElement (Base& object, const char* tag, juce::OutputStream& stream, int a, int b, int c)
    {
        return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + tag)
            && object.Base::KsaveXML (stream, a, b, c)
            && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + tag + ">");
    }

    /** A named item of a page or schematic; an element with FAIL="1" cannot be read. */
    struct Item : KNamedComponent
    {
        ~Item() override { ++destroyedCount(); }

        bool KsaveXML (juce::OutputStream& s, int a, int b, int c) override { return writeElement<KNamedComponent> (*this, "COMPONENT", s, a, b, c); }

        bool KloadXMLAttribute (const juce::XmlElement& e) override
        {
            return ! e.getBoolAttribute ("FAIL") && KNamedComponent::KloadXMLAttribute (e);
        }
    };

    /** A page that takes COMPONENT and PAGE elements. */
    struct Page : KUndoableContainer
    {
        Page() { KsetAcceptedChildTags ({ "COMPONENT", "PAGE" }); }

        void makeDrawingPage() { KsetContainerFlags (false, true); }

        bool KsaveXML (juce::OutputStream& s, int a, int b, int c) override { return writeElement<KUndoableContainer> (*this, "PAGE", s, a, b, c); }
    };

    /** A document that takes COMPONENT elements. */
    struct Document : KDocumentContainer
    {
        Document() { KsetAcceptedChildTags ({ "COMPONENT" }); }

        /** As the project and the schematics are: drawn as its frame and children, no box. */
        void makeDrawingPage() { KsetContainerFlags (true, true); }

        bool KsaveXML (juce::OutputStream& s, int a, int b, int c) override { return writeElement<KDocumentContainer> (*this, "DOCUMENT", s, a, b, c); }
    };

    struct Module;
    struct OutputPoint;

    /** A link from output point sourceIndex of module sourceID to input destinationIndex of
        module destinationID; its gain is the property that edits change. */
    struct Link : KComponent, KLinkAccess
    {
        ~Link() override { ++destroyedCount(); }

        juce::uint16 KgetSourceComponentID() const override { return sourceID; }
        int KgetSourceIndex() const override { return sourceIndex; }
        juce::uint16 KgetDestinationComponentID() const override { return destinationID; }
        int KgetDestinationIndex() const override { return destinationIndex; }
        bool KhasTagName() const override { return tag.isNotEmpty(); }
        juce::String KgetTagName() const override { return tag; }
        KIOPointAccess* KreObtainSourceDestintaionIOObject() override;

        void KobjectClone (KBaseObject* clone, bool flag) override
        {
            KComponent::KobjectClone (clone, flag);
            if (auto* l = dynamic_cast<Link*> (clone))
            {
                l->container = container;
                l->sourceID = sourceID;
                l->sourceIndex = sourceIndex;
                l->destinationID = destinationID;
                l->destinationIndex = destinationIndex;
                l->tag = tag;
                l->gain = gain;
                l->sourceMissing = sourceMissing;
            }
        }

        KBaseContainer* container = nullptr;
        juce::uint16 sourceID = 0, destinationID = 0;
        int sourceIndex = 0, destinationIndex = 0;
        juce::String tag;
        int gain = 0;
        bool sourceMissing = false; // the source point cannot be found again
    };

    /** An output (or in-out) point that owns the links starting at it. */
    struct OutputPoint : KComponent, KIOPointAccess
    {
        explicit OutputPoint (EventLog& l, int b = 1) : log (l), behaviour (b) {}

        int KgetBehaviour() const override { return behaviour; }
        int KgetNumOutputLinks() const override { return behaviour == 1 ? links.size() : 0; }
        KLinkAccess* KgetOutputLink (int i) const override { return behaviour == 1 ? links[i] : nullptr; }
        int KgetNumInOutSourceLinks() const override { return behaviour == 2 ? links.size() : 0; }
        KLinkAccess* KgetInOutSourceLink (int i) const override { return behaviour == 2 ? links[i] : nullptr; }

        KComponent* KreConnectRemovedOutputLink (KComponent* link) override { return takeBack (link, "reconnect output"); }
        KComponent* KreConnectRemovedInputAndOutputLink (KComponent* link) override { return takeBack (link, "reconnect in-out"); }
        void KremoveLinkNotifyRemoved (KComponent* link) override { removeLink (dynamic_cast<Link*> (link), "removed"); }
        void KremoveLinkNotifyReplaced (KComponent* link) override { removeLink (dynamic_cast<Link*> (link), "replaced"); }

        KComponent* takeBack (KComponent* object, const char* what);

        /** Detaches the link, recording its removal on the container; deletes it unless the
            container keeps it for undo. */
        void removeLink (Link* link, const char* what);

        KUndoableContainer* container() const;

        EventLog& log;
        int behaviour;
        juce::OwnedArray<Link> links;
        bool refuseReconnect = false;
    };

    /** A module with output points; removing it breaks its links and those ending at it. */
    struct Module : Item, KConnectivityAccess
    {
        explicit Module (EventLog& l, int outputs = 2) : log (l)
        {
            for (int i = 0; i < outputs; ++i)
                points.add (std::make_unique<OutputPoint> (log))->KsetParent (this);
        }

        bool KreConnectComponentLinks() override
        {
            ++reconnectCalls;
            return reconnectAnswer;
        }

        int KgetNumInputPoints() const override { return inOutPoints.size(); }
        KIOPointAccess* KgetInputPoint (int i) const override { return inOutPoints[i]; }
        int KgetNumOutputPoints() const override { return points.size(); }
        KIOPointAccess* KgetOutputPoint (int i) const override { return points[i]; }

        void KdisconnectLinks() override;

        void KsetOwnerComponent (KComponent* owner) override
        {
            KComponent::KsetOwnerComponent (owner);
            ownerSet = owner;
        }

        /** A new link from output point index to (destination, destinationIndex), recorded
            as added on the container. */
        Link* connect (int index, juce::uint16 destination, int destinationIndex);

        EventLog& log;
        juce::OwnedArray<OutputPoint> points;
        juce::OwnedArray<OutputPoint> inOutPoints;
        bool reconnectAnswer = true;
        int reconnectCalls = 0;
        KComponent* ownerSet = nullptr;
    };

    /** A control that reports its parameter's device and records how it was re-bound. */
    struct Control : KControlBaseComponent
    {
        int KgetNumParameterIDs() const override { return parameterDevice != 0 ? 1 : 0; }
        juce::uint64 KgetParameterDeviceID (int) const override { return parameterDevice; }
        void KremapToNewDevice (juce::uint64 id, const KDeviceGenericParameterID*) override { remappedTo = id; }
        bool KrebindFromControlData (juce::uint64) override { return rebinds; }

        bool KloadXMLAttribute (const juce::XmlElement& e) override
        {
            parameterDevice = (juce::uint64) e.getStringAttribute ("PARAM_DEVICE").getLargeIntValue();
            rebinds = e.getBoolAttribute ("REBINDS");
            return KControlBaseComponent::KloadXMLAttribute (e);
        }

        juce::uint64 parameterDevice = 0;
        juce::uint64 remappedTo = 0;
        bool rebinds = false;
    };

    /** Registers the stand-ins under their table class names for the life of a test. Modules
        made by the factory (undo and container copies) write to the log given. */
    class Registrations
    {
    public:
        explicit Registrations (EventLog& log);

        /** Builds an object through the factory as the containers do. */
        template <typename T>
        static std::unique_ptr<T> make (int objectID, KBaseObject* parent)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, parent, nullptr));
            auto* typed = dynamic_cast<T*> (made.get());
            if (typed != nullptr)
                made.release();
            return std::unique_ptr<T> (typed);
        }

    private:
        KTest::KScopedCoreObjects coreObjects;
        std::vector<std::unique_ptr<KTest::KScopedConstructor>> constructors;
    };

    /** Records what a container tells its listeners; may act when told. */
    struct RecordingListener : KContainerListener
    {
        RecordingListener (EventLog& l, juce::String n) : log (l), name (std::move (n)) {}

        void KchildAdded (KBaseObject* c) override { record ("added " + juce::String (c->KgetComponentID())); }
        void KchildRemoved (KBaseObject* c) override { record ("removed " + juce::String (c->KgetComponentID())); }
        void KcontainerResized (int w, int h) override { record ("resized " + juce::String (w) + "x" + juce::String (h)); }
        void KbackgroundChanged (const juce::String&, const juce::String&) override { record ("background"); }
        void KbeginUpdate() override { record ("begin"); }
        void KendUpdate() override { record ("end"); }

        void record (const juce::String& what)
        {
            log.push_back (name + ": " + what);
            if (onCall)
                onCall();
        }

        EventLog& log;
        juce::String name;
        std::function<void()> onCall;
    };
}
