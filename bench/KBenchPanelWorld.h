#pragma once

namespace KBench
{
    /** What the control panel benchmarks stand on: the core's classes, the canvas, control
        and editor views registered and the shared canvas resources made. The benchmark
        releases the resources (KreleaseCanvasResources) once its panels are gone. */
    void KpreparePanelWorld();
}
