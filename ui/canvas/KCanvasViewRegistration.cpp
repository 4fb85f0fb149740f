#include "ui/canvas/KCanvasViewRegistration.h"

#include "model/KObjectFactory.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"

namespace
{
    /** The factory hands a view the model object it shows as its extra argument. */
    template <typename View>
    KObjectConstructor canvasViewConstructor()
    {
        return [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            return std::make_unique<View> (model);
        };
    }
}

namespace KCanvasViews
{
    void KregisterConstructors()
    {
        KObjectFactory::KregisterConstructor ("KGUIIO", canvasViewConstructor<KGUIIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPIO", canvasViewConstructor<KGUIDSPIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalAudioIO", canvasViewConstructor<KGUIDSPLocalAudioIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalLogicIO", canvasViewConstructor<KGUIDSPLocalLogicIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalControlIO", canvasViewConstructor<KGUIDSPLocalControlIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLIO", canvasViewConstructor<KGUICTLIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLLogicIO", canvasViewConstructor<KGUICTLLogicIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLNumericIO", canvasViewConstructor<KGUICTLNumericIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLByteStreamIO", canvasViewConstructor<KGUICTLByteStreamIO>());

        KObjectFactory::KregisterConstructor ("KGUILink", canvasViewConstructor<KGUILink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLink", canvasViewConstructor<KGUIDSPLink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalAudioLink", canvasViewConstructor<KGUIDSPLocalAudioLink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalLogicLink", canvasViewConstructor<KGUIDSPLocalLogicLink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalControlLink", canvasViewConstructor<KGUIDSPLocalControlLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLLink", canvasViewConstructor<KGUICTLLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLLogicLink", canvasViewConstructor<KGUICTLLogicLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLNumericLink", canvasViewConstructor<KGUICTLNumericLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLByteStreamLink", canvasViewConstructor<KGUICTLByteStreamLink>());
    }
}
