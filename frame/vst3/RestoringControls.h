#pragma once

#include "frame/CPlugIn.h"

namespace Deva2DEV3
{

// Marks the plug-in's controls as being restored for the lifetime of the object.
class RestoringControls
{
public:
    explicit RestoringControls(CPlugIn& plugIn) : m_plugIn(plugIn)
    {
        m_plugIn.m_restoringControls = true;
    }
    ~RestoringControls() { m_plugIn.m_restoringControls = false; }
    RestoringControls(const RestoringControls&) = delete;
    RestoringControls& operator=(const RestoringControls&) = delete;

private:
    CPlugIn& m_plugIn;
};

} // namespace Deva2DEV3
