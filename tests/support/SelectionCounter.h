#pragma once

namespace amplora::test
{
/** Listens to a tab strip and counts the choices it reports, remembering which strip sent the
    last one. */
template <typename Selector>
struct SelectionCounter : Selector::Listener
{
    void selectionChanged (Selector* sender) override
    {
        ++calls;
        last = sender;
    }

    int calls = 0;
    Selector* last = nullptr;
};
} // namespace amplora::test
