#include "project/KProjectThirdPartyControlContainer.h"

#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

namespace
{
    constexpr int thirdPartyContainerKind = 0;
    constexpr int thirdPartyEditorObjectID = 220014;
}

KProjectThirdPartyControlContainer::KProjectThirdPartyControlContainer()
{
    KsetContainerKind (thirdPartyContainerKind);
    KsetAcceptedChildTags ({ KProjectXml::THIRD_PARTY_CONTROL_OBJECT });
}

KProjectThirdPartyControlContainer::~KProjectThirdPartyControlContainer() = default;

bool KProjectThirdPartyControlContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode,
                                                              juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = kThirdPartyEditorLayout;
    return kcreateEditorFromFactory (thirdPartyEditorObjectID, parentView, editors);
}

bool KProjectThirdPartyControlContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::THIRD_PARTY_CONTROL,
                                       [&] { return KNamedContainer::KsaveXML (stream, a, b, c); });
}
