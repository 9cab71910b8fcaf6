#pragma once

namespace cmn
{

/** Marks a component that may take mouse events while an in-editor dialog is modal. */
class IDraggableComponent
{
public:
    virtual ~IDraggableComponent() = default;
};

} // namespace cmn
