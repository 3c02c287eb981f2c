#pragma once

#include "platform/vstgui/CView.h"

// Keeps a view alive for a scope: an event handler may take its own view out of the tree, and
// the dispatcher still reads it afterwards.
namespace VSTGUI
{

class CViewHold
{
public:
    explicit CViewHold(CView* view) : m_view(view)
    {
        if (m_view)
            m_view->remember();
    }
    ~CViewHold()
    {
        if (m_view)
            m_view->forget();
    }
    CViewHold(const CViewHold&) = delete;
    CViewHold& operator=(const CViewHold&) = delete;

private:
    CView* m_view;
};

} // namespace VSTGUI
