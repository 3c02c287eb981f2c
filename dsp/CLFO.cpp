/*
 * Gates render and skip through m_bRunning; stopping leaves the phase untouched.
 */
#include "dsp/CLFO.h"

void CLFO::start()
{
    if (m_uLfoMode == kSync || m_uLfoMode == kShot)
        reset();
    m_bRunning = true;
}

void CLFO::stop()
{
    m_bRunning = false;
}
