#pragma once

#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CFrameDriver.h"
#include "platform/vstgui/CHeadlessPlatformFrame.h"
#include "platform/vstgui/CImageSurface.h"

#include <memory>
#include <string>
#include <vector>

// A listener that writes down what controls tell it, and a headless frame to put controls in.
namespace VSTGUI::testing
{

struct ListenerCall
{
    std::string kind; // "begin", "changed" or "end"
    float value;
};

class RecordingListener : public IControlListener
{
public:
    void valueChanged(CControl* control) override { calls.push_back({"changed", value(control)}); }
    void controlBeginEdit(CControl* control) override
    {
        calls.push_back({"begin", value(control)});
    }
    void controlEndEdit(CControl* control) override { calls.push_back({"end", value(control)}); }

    std::vector<std::string> kinds() const
    {
        std::vector<std::string> out;
        for (const ListenerCall& call : calls)
            out.push_back(call.kind);
        return out;
    }
    // The values of the "changed" calls.
    std::vector<float> changes() const
    {
        std::vector<float> out;
        for (const ListenerCall& call : calls)
            if (call.kind == "changed")
                out.push_back(call.value);
        return out;
    }
    // Exactly one begin first, one end last, and nothing but changes between.
    bool oneEdit() const
    {
        const std::vector<std::string> k = kinds();
        if (k.size() < 2 || k.front() != "begin" || k.back() != "end")
            return false;
        for (size_t i = 1; i + 1 < k.size(); ++i)
            if (k[i] != "changed")
                return false;
        return true;
    }

    std::vector<ListenerCall> calls;

private:
    static float value(CControl* control) { return control->getValue(); }
};

// A 400 x 300 frame on a headless platform with a driver and a listener.
class ControlFrame
{
public:
    ControlFrame()
    {
        auto headless = std::make_unique<CHeadlessPlatformFrame>();
        platform = headless.get();
        frame = std::make_unique<CFrame>(CRect(0, 0, 400, 300), std::move(headless));
        driver = std::make_unique<CFrameDriver>(*frame);
    }

    // Adds control to the frame and hooks up the listener; the frame owns it.
    template <typename Control>
    Control* add(Control* control)
    {
        control->setListener(&listener);
        frame->addView(control);
        return control;
    }

    // The whole frame drawn on a fresh picture of the frame's size.
    std::unique_ptr<CImageSurface> render(double scale = 1.0)
    {
        auto surface =
            std::make_unique<CImageSurface>(frame->getWidth(), frame->getHeight(), scale);
        frame->drawAll(surface->context());
        return surface;
    }

    RecordingListener listener;
    CHeadlessPlatformFrame* platform = nullptr;
    std::unique_ptr<CFrame> frame;
    std::unique_ptr<CFrameDriver> driver;
};

} // namespace VSTGUI::testing
