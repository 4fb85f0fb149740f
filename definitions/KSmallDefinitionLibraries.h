#pragma once

#include "definitions/KObjectDefinitionLibrary.h"

class KDefinitionLibraryManager;

/** The libraries of the kinds whose load is the standard one: each creates its record class
    for a DEFINITION element, lets it read the element and adds it; a refused element is
    logged as "<library class>->kloadComponentDefinition: Invalid definition detected!!
    Skipping definition!" and ends the document's load. Owned by the library manager;
    message thread for loading, lookups from any thread (KObjectDefinitionLibrary).

    The record class of each library is named in one line of its kloadComponentDefinition. */

/** The IO point kinds; records of class KIODefinition. */
class KIODefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KIODefinitionLibrary();
    ~KIODefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIODefinitionLibrary)
};

/** The link kinds; records of class KLinkDefinition. */
class KLinkDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KLinkDefinitionLibrary();
    ~KLinkDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLinkDefinitionLibrary)
};

/** The control components (three instances: controls, 3rd-party controls, generic controls); records of class KControlDefinition. */
class KControlDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KControlDefinitionLibrary();
    ~KControlDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlDefinitionLibrary)
};

/** The containers; records of class KContainerDefinition. */
class KContainerDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KContainerDefinitionLibrary();
    ~KContainerDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KContainerDefinitionLibrary)
};

/** The editors; records of class KEditorDefinition. */
class KEditorDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KEditorDefinitionLibrary();
    ~KEditorDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KEditorDefinitionLibrary)
};

/** The mini panels; records of class KMiniPanelDefinition. */
class KMiniPanelDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KMiniPanelDefinitionLibrary();
    ~KMiniPanelDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMiniPanelDefinitionLibrary)
};

/** The DSP modules; records of class KDSPModuleDefinition. */
class KDSPDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KDSPDefinitionLibrary();
    ~KDSPDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPDefinitionLibrary)
};

/** The control-logic modules; records of class KDSPModuleDefinition. */
class KCTLDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KCTLDefinitionLibrary();
    ~KCTLDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLDefinitionLibrary)
};

/** The system components; records of class KSystemComponentDefinition. */
class KSystemComponentDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KSystemComponentDefinitionLibrary();
    ~KSystemComponentDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSystemComponentDefinitionLibrary)
};

/** The Calvoria devices; records of class KCalvoriaDeviceDefinition, which look their device
    model up while they load. */
class KCalvoriaDeviceDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    /** owner: the manager the definitions find their device models in (not owned); null for
        the process-wide manager. */
    explicit KCalvoriaDeviceDefinitionLibrary (KDefinitionLibraryManager* owner = nullptr);
    ~KCalvoriaDeviceDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    KDefinitionLibraryManager* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDeviceDefinitionLibrary)
};

/** The AW DSP modules; records of class KAWDSPModuleDefinition. */
class KAWDSPDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    KAWDSPDefinitionLibrary();
    ~KAWDSPDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KAWDSPDefinitionLibrary)
};
