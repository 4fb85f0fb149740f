#include "project/KProjectContainer.h"

namespace
{
    constexpr int kProjectContainerKind = 1;
}

KProjectContainer::KProjectContainer()
{
    KsetContainerKind (kProjectContainerKind);
    KsetContainerFlags (true, true);
}

KProjectContainer::~KProjectContainer() = default;
