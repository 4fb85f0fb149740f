/*
 * Loads a user's XML file and hands it on only if it parses and its root has a direct child with
 * the kind's content tag. Either failure goes through KrefuseUserFile, which words the reason and
 * passes the file to KkeepRefusedFile. The caller then gets null, just as for an absent file.
 */
#include "foundation/KUserFiles.h"

#include "foundation/KOutsideXml.h"
#include "foundation/KRefusedFiles.h"

namespace KUtility
{
    juce::String KwhyNotOfKind (const juce::XmlElement& root, const KUserFileKind& kind)
    {
        // The framework's tag test asserts on a name in other letter case, which users write.
        for (const auto* child : root.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (kind.contentTag))
                return {};

        return "it holds no " + juce::String (kind.contentTag) + " element";
    }

    std::unique_ptr<juce::XmlElement> KreadUserFile (const juce::File& file, const KUserFileKind& kind)
    {
        // exists() is also true for a directory, so one at this path is refused with a reason,
        // while an absent file gives null without a refusal.
        if (file == juce::File() || ! file.exists())
            return nullptr;

        juce::String parseError;
        auto root = KparseOutsideXMLFile (file, &parseError);
        if (root == nullptr)
        {
            KrefuseUserFile (file, kind, parseError.isNotEmpty() ? parseError : juce::String ("it cannot be read"));
            return nullptr;
        }

        const auto otherKind = KwhyNotOfKind (*root, kind);
        if (otherKind.isNotEmpty())
        {
            KrefuseUserFile (file, kind, otherKind);
            return nullptr;
        }

        return root;
    }

    void KrefuseUserFile (const juce::File& file, const KUserFileKind& kind, const juce::String& reason)
    {
        KkeepRefusedFile (file, juce::String (kind.operation) + ": The " + kind.description + " " + file.getFullPathName()
                                    + " was refused (" + reason + ")",
                          kind.consequence);
    }
}
