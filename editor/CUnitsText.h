#pragma once

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CTextLabel.h"

#include <string>
#include <utility>

// A text control that appends its units to every text set on it: "440.00" shows "440.00 Hz".
// Every call appends, so a text already ending in the units gets them twice. Base is a
// CTextLabel or one of its subclasses.
template <typename Base>
class CUnitsText : public Base
{
public:
    using Base::Base;

    void setText(std::string text) override
    {
        Base::setText(std::move(text));
        if (!m_units.empty())
            Base::setText(this->getText() + " " + m_units);
    }

    // Units to append; empty after construction, set by the custom view factory.
    std::string m_units;

protected:
    // The construction arguments both units controls take besides their base's.
    void applyLook(const VSTGUI::CBitmap& background, int32_t style)
    {
        if (background.isLoaded())
            this->setBackground(background);
        this->setStyle(style);
    }
};
