#pragma once

/** The constructors of the canvas views that the object factory makes from the view IDs the
    model objects carry: the DSP and control-logic IO point kinds and link kinds. */
namespace KCanvasViews
{
    /** Registers them with the object factory (replacing earlier registrations). Message thread. */
    void KregisterConstructors();
}
