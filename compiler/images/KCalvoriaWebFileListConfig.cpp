/*
 * Collects files and folders with their device targets in parallel string lists, one pair of lists
 * for files and one for folders.
 */
#include "compiler/images/KCalvoriaWebFileListConfig.h"

KCalvoriaWebFileListConfig::KCalvoriaWebFileListConfig() = default;
KCalvoriaWebFileListConfig::~KCalvoriaWebFileListConfig() = default;

void KCalvoriaWebFileListConfig::KaddFile (const juce::String& file, const juce::String& target)
{
    // Name and target are appended together, duplicates included, so equal indices stay paired.
    fileNames.add (file);
    fileTargets.add (target);
}

void KCalvoriaWebFileListConfig::KaddFolder (const juce::String& folder, const juce::String& target)
{
    folderNames.add (folder);
    folderTargets.add (target);
}

void KCalvoriaWebFileListConfig::KclearFileList()
{
    fileNames.clear();
    fileTargets.clear();
    folderNames.clear();
    folderTargets.clear();
}
