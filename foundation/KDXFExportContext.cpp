#include "foundation/KDXFExportContext.h"

KDXFExportContext::KDXFExportContext() = default;

KDXFExportContext::~KDXFExportContext() = default;

KDXFExportContext& KDXFExportContext::KgetInstance()
{
    static KDXFExportContext instance;
    return instance;
}
