#pragma once

#include "definitions/KObjectDefinitionLibrary.h"
#include "dsp/KUniqueName.h"

/** The generic protocols: the compiled-in ones and those the user made, which are kept in
    "CustomGenericProtocolConf.xml" under "ConfigXML" of the application data folder. A name
    registry follows the NAME of every protocol in the library, so that new protocols can be
    given names that are free.

    Owned by the library manager; changed on the message thread, looked up from any thread
    (KObjectDefinitionLibrary). */
class KGenericProtocolDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    /** The user file's name, in "ConfigXML" of the application data folder. */
    static constexpr const char* kCustomProtocolFileName = "CustomGenericProtocolConf.xml";

    KGenericProtocolDefinitionLibrary();
    ~KGenericProtocolDefinitionLibrary() override;

    /** The standard load of a KGenericProtocolDefinition (its NAME enters the registry). */
    bool kloadComponentDefinition (const juce::XmlElement* element) override;

    /** Clears the definitions, then the registry. */
    void kclearDefinitions() override;

    /** Adds as the base does; a definition the library took registers its NAME (a name
        registered already is logged by the registry). */
    void kaddDefinition (KObjectDefinition* definition) override;

    /** Forgets the NAME, then removes as the base does. */
    void kremoveDefinition (KObjectDefinition* definition) override;

    /** One step of the registry's derivation of a free name from the given one. */
    juce::String KgetUniqueName (const juce::String& name) const;

    /** Whether the registry holds the name (letter case ignored). */
    bool KhasName (const juce::String& name) const;

    /** Rewrites the user file with every custom protocol, in ID-map order, through a
        temporary file beside it. False with a log line naming the failed step; the previous
        file then stays as it was. */
    bool KupdateCustomGenericProtocolXML();

    /** The file header (XML type 4) and the LIBRARY start tag, into the caller's stream.
        False for null, and with a log line when a write fails. */
    bool KexportGenericProtocolXMLHeader (juce::OutputStream* stream);

    /** One held protocol, custom or not, into the caller's stream. False without a log line
        for null or an ID the library does not hold as a protocol; with a log line when a
        write fails. */
    bool KexportGenericProtocolXML (juce::OutputStream* stream, int protocolID);

    /** The LIBRARY end tag and the file footer. False for null, and with a log line when a
        write fails. The stream stays the caller's in every case. */
    bool KexportGenericProtocolXMLFooter (juce::OutputStream* stream);

private:
    using Base = KObjectDefinitionLibrary;

    /** The LIBRARY children of a protocol file, between its header and its footer. */
    bool kwriteLibraryStart (juce::OutputStream& stream) const;
    bool kwriteLibraryEnd (juce::OutputStream& stream) const;

    KUniqueName nameRegistry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericProtocolDefinitionLibrary)
};
