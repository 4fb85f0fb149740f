/*
 * Applies one operation to the controls of a page display, through a shared walk that passes over
 * children without a control view and views without a control.
 */
#include "ui/editors/KControlPageControls.h"

#include "pages/KControlBaseComponent.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/editors/KSelectableDisplay.h"

namespace
{
    template <typename Call>
    void forEachControlView (KSelectableDisplay& page, Call&& call)
    {
        for (int i = 0; i < page.KgetNumChildren(); ++i)
        {
            auto* child = page.KgetChild (i);
            auto* view = dynamic_cast<KGUIControlComponent*> (child != nullptr ? child->KasGUIComponent() : nullptr);
            if (view != nullptr && view->KgetControl() != nullptr)
                call (*view, *view->KgetControl());
        }
    }
}

namespace KControlPageControls
{
    void KapplySubscription (KSelectableDisplay& page, bool subscribed)
    {
        forEachControlView (page, [subscribed] (KGUIControlComponent& view, KControlBaseComponent& control)
        {
            // Only live views take part. A view in design mode is passed over here; the editor's
            // kapplyMode subscribes its control when it goes live.
            if (view.KgetDisplayMode() == 1)
                control.KsetDSPSubscription (subscribed);
        });
    }

    void KremapControls (KSelectableDisplay& page, juce::uint64 deviceID, const KDeviceGenericParameterID* data)
    {
        forEachControlView (page, [deviceID, data] (KGUIControlComponent& view, KControlBaseComponent& control)
        {
            if (deviceID == 0)
                control.KattachToModule (nullptr);
            else
                control.KremapToNewDevice (deviceID, data);

            // Read after the control has its new target, otherwise the tooltip would describe the
            // old one.
            juce::String description;
            control.KgetParameterDescriptionText (description);
            view.setTooltip (description);
        });
    }
}
