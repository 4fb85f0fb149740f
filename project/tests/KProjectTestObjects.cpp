#include "project/tests/KProjectTestObjects.h"


namespace KProjectTest
{
    KIOPointAccess* Link::KreObtainSourceDestintaionIOObject()
    {
        if (sourceMissing || container == nullptr)
            return nullptr;

        // Looked up by ID on every call, so a module that was replaced by another with the same ID
        // is still found. An index outside points gives null, as OwnedArray's operator[] does.
        auto* module = dynamic_cast<Module*> (container->KgetChildByID (sourceID));
        return module != nullptr ? module->points[sourceIndex] : nullptr;
    }

    KUndoableContainer* OutputPoint::container() const
    {
        auto* module = dynamic_cast<Module*> (KgetParent());
        return module != nullptr ? dynamic_cast<KUndoableContainer*> (module->KgetParent()) : nullptr;
    }

    KComponent* OutputPoint::takeBack (KComponent* object, const char* what)
    {
        auto* link = dynamic_cast<Link*> (object);
        auto* module = dynamic_cast<Module*> (KgetParent());
        // On refusal nothing has changed and this point has not taken the link, so it still
        // belongs to the caller.
        if (refuseReconnect || link == nullptr || module == nullptr || link->sourceID != module->KgetComponentID())
            return nullptr;

        links.add (link);
        link->KsetParent (this);
        log.push_back (juce::String (what) + " " + juce::String (link->sourceID) + ">" + juce::String (link->destinationID));
        return link;
    }

    void OutputPoint::removeLink (Link* link, const char* what)
    {
        if (link == nullptr || ! links.contains (link))
            return;

        // Recorded while the link is still in place and before its keep flag is read below, since
        // that flag decides whether the link is deleted.
        if (auto* c = container())
            c->KpushUndoBuffer (KUndoableContainer::kChildRemoved, link);

        // The text is built before the removal, which may delete the link.
        log.push_back (juce::String (what) + " " + juce::String (link->sourceID) + ">" + juce::String (link->destinationID));
        links.removeObject (link, ! link->KgetKeepFlag());
    }

    void Module::KdisconnectLinks()
    {
        // Taking the last link until none is left stays valid while removeLink shrinks the array;
        // a range loop over links would not.
        for (auto* point : points)
            while (! point->links.isEmpty())
                point->removeLink (point->links.getLast(), "disconnected");

        // Links of other modules that end here go too.
        if (auto* container = dynamic_cast<KBaseContainer*> (KgetParent()))
            for (int i = 0; i < container->KgetNumChildren(); ++i)
                if (auto* other = dynamic_cast<Module*> (container->KgetChild (i)); other != nullptr && other != this)
                    for (auto* point : other->points)
                        for (int l = point->links.size(); --l >= 0;)
                            if (point->links[l]->destinationID == KgetComponentID())
                                point->removeLink (point->links[l], "disconnected");
    }

    Link* Module::connect (int index, juce::uint16 destination, int destinationIndex)
    {
        auto link = std::make_unique<Link>();
        link->KBaseObject::KsetObjectID (kLinkObjectID);
        link->KobjectInitialize();
        link->container = dynamic_cast<KBaseContainer*> (KgetParent());
        link->sourceID = KgetComponentID();
        link->sourceIndex = index;
        link->destinationID = destination;
        link->destinationIndex = destinationIndex;
        // The index has to lie inside points, as the result is used unchecked. The destination is
        // not looked up, so a link may name a module that does not exist.
        link->KsetParent (points[index]);

        auto* raw = points[index]->links.add (std::move (link));
        if (auto* c = points[index]->container())
            c->KpushUndoBuffer (KUndoableContainer::kChildAdded, raw);
        return raw;
    }

    Registrations::Registrations (EventLog& log)
    {
        // The core's own classes come first (coreObjects), so that the stand-ins below take
        // the place of the real link and modules for the test.
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KSystemComponent", [] (void*) { return std::make_unique<Item>(); }));
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KControlPanelPCContainer", [] (void*) { return std::make_unique<Page>(); }));
        // Captures the log by reference, so it must outlive the registration and the modules made
        // through it.
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KDSPCompilableComponent", [&log] (void*) { return std::make_unique<Module> (log); }));
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KLink", [] (void*) { return std::make_unique<Link>(); }));
        constructors.push_back (std::make_unique<KTest::KScopedConstructor> ("KControlDialComponent", [] (void*) { return std::make_unique<Control>(); }));
    }
}
