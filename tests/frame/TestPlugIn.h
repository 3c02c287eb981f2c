/*
 * Builds one small control set bound to public variables and logs the frame's callbacks, so a test
 * can read back both values and notifications. The constructor fills the control list through
 * buildControls(), which add() serves by filling in one spec per bound control. The specs hold
 * pointers into this object, so it must stay at one address while its controls are in use.
 */
#pragma once

#include "frame/CPlugIn.h"

#include <vector>

// A tiny plug-in with one control of each kind, recording what the frame tells it.
class TestPlugIn final : public CPlugIn
{
public:
    enum Position : uint32_t
    {
        kInt,      // -3..3
        kFloat,    // 0..10
        kDouble,   // -1..1
        kUInt,     // 0..3 enumeration
        kSmoothed, // float 0..1, smoothed
        kMeter,    // meter, no bound variable
        kCount
    };
    static constexpr uint32_t kIdBase = 40; // ids differ from positions on purpose

    TestPlugIn(bool smoothJoystick = false)
    {
        m_joystickX.smoothingEnabled = smoothJoystick;
        buildControls();
    }

    bool buildControls() override
    {
        // The constructor has already built the list, so a later call must not append a second
        // set.
        if (m_controls.count() > 0)
            return true;
        add(kInt, dataInt, -3, 3, "Int");
        add(kFloat, dataFloat, 0, 10, "Float");
        add(kDouble, dataDouble, -1, 1, "Double");
        add(kUInt, dataUInt, 0, 3, "Choice");
        add(kSmoothed, dataFloat, 0, 1, "Smoothed", true);
        // Appended last so that its place in the list matches kMeter: position 5, id 40 + 5 = 45.
        CControlSpec meter;
        meter.kind = kindMeter;
        meter.id = kIdBase + kMeter;
        meter.meterSource = &meterLevel;
        meter.displayName = "Meter";
        m_controls.append(meter);
        finishControls();
        return true;
    }

    bool onControlChanged(int controlId) override
    {
        changes.push_back(controlId);
        // Pushed together with the id, so the same index in both vectors describes one change.
        restoringAtChange.push_back(m_restoringControls);
        return true;
    }

    bool onVectorJoystick(float a, float b, float c, float d, float ac, float bd) override
    {
        joystickCalls.push_back({a, b, c, d, ac, bd});
        return true;
    }

    int intValue = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    uint32_t uintValue = 0;
    float smoothedValue = 0.0f;
    float meterLevel = 0.0f;
    std::vector<int> changes;
    std::vector<bool> restoringAtChange;
    std::vector<JoystickMix> joystickCalls;

private:
    void add(uint32_t position, ControlDataType type, float lo, float hi, const char* name,
             bool smoothed = false)
    {
        CControlSpec d;
        d.id = kIdBase + position;
        d.dataType = type;
        d.minValue = lo;
        d.maxValue = hi;
        d.displayName = name;
        d.smoothingEnabled = smoothed;
        d.intTarget = &intValue;
        d.uintTarget = &uintValue;
        d.doubleTarget = &doubleValue;
        // The two float controls need separate variables: kFloat writes floatValue, kSmoothed
        // writes smoothedValue.
        d.floatTarget = type == dataFloat && smoothed ? &smoothedValue : &floatValue;
        m_controls.append(d);
    }
};
