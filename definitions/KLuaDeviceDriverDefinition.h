#pragma once

#include "definitions/KCardBasedDeviceDefinition.h"

#include <memory>
#include <vector>

class KDeviceGenericParameterID;
class KGenericProtocolParameter;

/** One Lua device driver: the card-based definition of the device it drives, plus the Lua
    script that a processor runs for it (the console only edits, stores and sends it), its
    version and authorship, a signature that identifies it, the device parameters the user
    sets per device, and the state of its file in the local driver cache.

    Its ID is the object ID of the devices it drives (4000000 to 5999999; 4500000 and above
    for drivers users make). A new definition takes the defaults of a user-made driver, with a
    name and a description that the process-wide driver registries do not hold yet.

    Owned by the Lua driver library (or by the driver container while it is edited); message
    thread. */
class KLuaDeviceDriverDefinition : public KCardBasedDeviceDefinition
{
public:
    /** definitionSource: where IO boards are looked up while loading; null for the
        process-wide manager (KCardBasedDeviceDefinition). */
    explicit KLuaDeviceDriverDefinition (KDefinitionLibraryManager* definitionSource = nullptr);
    ~KLuaDeviceDriverDefinition() override;

    /** The card-based layer; when it succeeds, SIGN, VERSION, LUA_SCRIPT, CUSTOM, AUTHOR,
        C_DATE, M_DATE, DL_URL (only a non-empty one replaces the address), the four counts
        (low 16 bits), the DEVICE_PARAM_ID children (entries with a negative ID are dropped),
        then the cache state. Returns the base's result. */
    int KloadXML (const juce::XmlElement* element) override;

    /** The whole DEFINITION element: the card-based attributes, SIGN, the counts that are
        not 0, VERSION, AUTHOR, C_DATE and M_DATE when not empty, CUSTOM when set, the script
        on a line of its own when not empty, then one DEVICE_PARAM_ID child per parameter.
        Every text is escaped. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) const override;

    /** The card-based layer; into a Lua driver target also the script, CUSTOM and copies of
        the device parameters (not the signature, version, address, author, dates or counts). */
    void KcopyDefinition (KObjectDefinition* target) const override;

    /** The defaults of a driver the user makes: card-based defaults, a free name from
        "NewDriver" and a free description from "Custom Lua Driver", the script template,
        version "1.0.0", the logon name as author (empty when 255 characters or longer), the
        current local time as both dates, CUSTOM set and no parameters. */
    void KresetDefinition() override;

    /** Recomputes the signature: the MD5, as 32 lower-case hex digits, of the UTF-8 of
        DESC + MANUFACTURER + AUTHOR + C_DATE. Returns it. */
    const juce::String& KupdateSignature();

    /** The cached flag: the driver's cache file exists with XML type 15; the version flag:
        its XML_LUA_VERSION differs from VERSION. Both false otherwise. */
    void KupdateCacheState();

    void KclearParameters();
    int KgetParameterCount() const noexcept { return (int) parameters.size(); }
    /** Null for an index out of range. */
    KGenericProtocolParameter* KgetParameter (int index) const noexcept;

    /** Appends "New Parameter" (text, default "Default") numbered by its index, which goes to
        newIndex; returns it (owned by the definition). */
    KGenericProtocolParameter* KaddParameter (int& newIndex);

    /** Deletes the entry and renumbers those after it to their new indices; false for an
        index out of range. */
    bool KremoveParameter (int index);

    /** Clears the identifier's data, then adds every parameter's default text read by its
        data type (KGenericDataType; other types add nothing). Nothing for null. */
    void KfillDefaultParameterID (KDeviceGenericParameterID* id) const;

    /** The script a new driver starts with: the processor's eight entry points, each only
        logging its call. */
    static const juce::String& KgetScriptTemplate();

    const juce::String& KgetSignature() const noexcept { return signature; }
    const juce::String& KgetVersion() const noexcept { return version; }
    const juce::String& KgetScript() const noexcept { return script; }
    bool KisCustom() const noexcept { return custom; }
    const juce::String& KgetDownloadURL() const noexcept { return downloadURL; }
    const juce::String& KgetAuthor() const noexcept { return author; }
    const juce::String& KgetCreationDate() const noexcept { return creationDate; }
    const juce::String& KgetModificationDate() const noexcept { return modificationDate; }
    bool KisCached() const noexcept { return cached; }
    bool KisCachedVersionDifferent() const noexcept { return cachedVersionDifferent; }

    /** Set by what fetches and installs the driver's file for as long as that runs (the
        palette shows the driver as being installed); never read from or written to a file. */
    void KsetInstalling (bool isInstalling) noexcept { installing = isInstalling; }
    bool KisInstalling() const noexcept { return installing; }
    juce::uint16 KgetNumIn() const noexcept { return numIn; }
    juce::uint16 KgetNumOut() const noexcept { return numOut; }
    juce::uint16 KgetNumNetIn() const noexcept { return numNetIn; }
    juce::uint16 KgetNumNetOut() const noexcept { return numNetOut; }
    const std::vector<std::unique_ptr<KGenericProtocolParameter>>& KgetParameters() const noexcept { return parameters; }

    /** Plain stores for the driver editor's container, which marks its own modification. */
    void KsetVersion (const juce::String& newVersion) { version = newVersion; }
    void KsetScript (const juce::String& newScript) { script = newScript; }
    void KsetAuthor (const juce::String& newAuthor) { author = newAuthor; }
    void KsetModificationDate (const juce::String& newDate) { modificationDate = newDate; }
    void KsetNumIn (juce::uint16 count) noexcept { numIn = count; }
    void KsetNumOut (juce::uint16 count) noexcept { numOut = count; }
    void KsetNumNetIn (juce::uint16 count) noexcept { numNetIn = count; }
    void KsetNumNetOut (juce::uint16 count) noexcept { numNetOut = count; }

private:
    using Base = KCardBasedDeviceDefinition;

    juce::String signature;
    juce::String version;
    juce::String script;
    bool custom = false;
    juce::String downloadURL;
    juce::String author;
    juce::String creationDate;
    juce::String modificationDate;
    bool cached = false;
    bool cachedVersionDifferent = false;
    bool installing = false;
    juce::uint16 numIn = 0;
    juce::uint16 numOut = 0;
    juce::uint16 numNetIn = 0;
    juce::uint16 numNetOut = 0;
    std::vector<std::unique_ptr<KGenericProtocolParameter>> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLuaDeviceDriverDefinition)
};
