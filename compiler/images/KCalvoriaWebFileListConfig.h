#pragma once

#include <juce_core/juce_core.h>

/** The web-panel files a Calvoria device receives: files and folders, each paired with its
    target on the device (entry n of a name list goes with entry n of its target list).
    Reference counted, shared between the project device that fills it and the proxy that
    uploads it; message thread. */
class KCalvoriaWebFileListConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KCalvoriaWebFileListConfig>;

    KCalvoriaWebFileListConfig();
    ~KCalvoriaWebFileListConfig() override;

    void KsetDeviceID (juce::uint64 id) noexcept { deviceID = id; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }

    void KaddFile (const juce::String& file, const juce::String& target);
    void KaddFolder (const juce::String& folder, const juce::String& target);

    /** Empties all four lists. */
    void KclearFileList();

    const juce::StringArray& KgetFileNames() const noexcept { return fileNames; }
    const juce::StringArray& KgetFileTargets() const noexcept { return fileTargets; }
    const juce::StringArray& KgetFolderNames() const noexcept { return folderNames; }
    const juce::StringArray& KgetFolderTargets() const noexcept { return folderTargets; }

private:
    juce::uint64 deviceID = 0;
    juce::StringArray fileNames;
    juce::StringArray fileTargets;
    juce::StringArray folderNames;
    juce::StringArray folderTargets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaWebFileListConfig)
};
