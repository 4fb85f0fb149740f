/*
 * Tells the object factory how to build the controls and drawing items of control pages from their
 * class names. Each registration pairs a name with a small function that makes a new object of one
 * type, so code that creates objects needs the factory and not these headers. The registration has
 * to run before the factory is asked for one of these names.
 */
#include "pages/KPageObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "pages/KControlBrastelControlComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlCANControlComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlGraphComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "pages/KControlPresetButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "pages/KDrawingImageComponent.h"
#include "pages/KDrawingLabelComponent.h"
#include "pages/KDrawingPageButtonComponent.h"
#include "pages/KDrawingShapeComponents.h"
#include "pages/KDrawingWebBrowserComponent.h"

namespace
{
    // T needs a default constructor, since the factory's argument is ignored and no settings reach
    // the new object here; they have to be filled in afterwards. The lambda captures nothing, so
    // it depends on no object that could go away before the factory calls it.
    template <typename T>
    void pageRegister (const char* className)
    {
        KObjectFactory::KregisterConstructor (className, [] (void*) { return std::make_unique<T>(); });
    }
}

namespace KObjectFactory
{
    void KregisterPageObjects()
    {
        // Nothing ties the text to the type: a misspelt name still compiles, and the class is then
        // registered under a name that nobody asks for. Keep both the same when a class is renamed
        // or added, and include its header above.
        pageRegister<KControlMiniButtonComponent> ("KControlMiniButtonComponent");
        pageRegister<KControlMiniDialComponent> ("KControlMiniDialComponent");
        pageRegister<KControlCANButtonComponent> ("KControlCANButtonComponent");
        pageRegister<KControlCANDialComponent> ("KControlCANDialComponent");
        pageRegister<KControlBrastelControlComponent> ("KControlBrastelControlComponent");
        pageRegister<KControlTextBoxComponent> ("KControlTextBoxComponent");
        pageRegister<KControlCTLTextBoxComponent> ("KControlCTLTextBoxComponent");
        pageRegister<KControlCTLTextEditorComponent> ("KControlCTLTextEditorComponent");
        pageRegister<KControlPresetButtonComponent> ("KControlPresetButtonComponent");
        pageRegister<KControlPresetUpdateComponent> ("KControlPresetUpdateComponent");

        // What the module and block pages hold: buttons, dials, meters, LEDs, response graphs and labels.
        pageRegister<KControlButtonComponent> ("KControlButtonComponent");
        pageRegister<KDrawingLabelComponent> ("KDrawingLabelComponent");
        pageRegister<KControlDialComponent> ("KControlDialComponent");
        pageRegister<KControlMeterComponent> ("KControlMeterComponent");
        pageRegister<KControlLedComponent> ("KControlLedComponent");
        pageRegister<KControlGraphComponent> ("KControlGraphComponent");

        // The drawing items: each class serves both of its object IDs.
        pageRegister<KDrawingRectangleComponent> ("KDrawingRectangleComponent");
        pageRegister<KDrawingEllipseComponent> ("KDrawingEllipseComponent");
        pageRegister<KDrawingLineComponent> ("KDrawingLineComponent");
        pageRegister<KDrawingImageComponent> ("KDrawingImageComponent");
        pageRegister<KDrawingWebBrowserComponent> ("KDrawingWebBrowserComponent");
        pageRegister<KDrawingPageButtonComponent> ("KDrawingPageButtonComponent");
        pageRegister<KDrawingPageLogoutButtonComponent> ("KDrawingPageLogoutButtonComponent");
        pageRegister<KDrawingPanelLogoutButtonComponent> ("KDrawingPanelLogoutButtonComponent");
    }
}
