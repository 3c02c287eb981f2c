#pragma once

#include "frame/ControlText.h"

#include <cstdint>

class IParamUpdateQueue;

// Type of a control's bound variable. Persisted in state streams: never renumber.
enum ControlDataType : uint32_t
{
    dataInt = 0,
    dataFloat = 1,
    dataDouble = 2,
    dataUInt = 3, // index into the enumeration list
    dataNone = 4,
};

// How the frame publishes a control. Never renumber.
enum ControlKind : uint32_t
{
    kindControl = 100,
    kindHidden = 101,
    kindSwitch = 102,
    kindMeter = 103,
    kindControlAlt = 104,
    kindHiddenAlt = 105,
    kindControlAlt2 = 106,
};

enum DetectorMode : uint32_t
{
    detectPeak = 0,
    detectMeanSquare = 1,
    detectRms = 2,
};

constexpr int kFactoryProgramCount = 16;

// Descriptor of one control: binds a member of the plug-in to a range, texts, a taper and
// optional smoothing. Copies own their texts, cut to 1023 characters.
struct CControlSpec
{
    uint32_t kind = kindControl;
    uint32_t id = 0;
    uint32_t detectorMode = detectRms;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    uint32_t dataType = dataNone;
    float intDefault = 0.0f;
    float floatDefault = 0.0f;
    float doubleDefault = 0.0f;
    uint32_t uintDefault = 0;

    float smoothTarget = 0.0f;
    float smoothCoeffA = 0.0f;
    float smoothCoeffB = 0.0f;
    float smoothValue = 0.0f;
    float smoothLast = 0.0f;
    double smoothCoeffADouble = 0.0;
    double smoothCoeffBDouble = 0.0;
    double smoothValueDouble = 0.0;
    double smoothLastDouble = 0.0;
    float smoothingTimeMs = 100.0f;
    bool smoothingEnabled = false;
    bool smoothMoving = false; // run-time: the smoother has not settled since its last write

    float joystickValue = 0.0f;
    bool joystickMode = false;

    int* intTarget = nullptr;
    float* floatTarget = nullptr;
    double* doubleTarget = nullptr;
    uint32_t* uintTarget = nullptr;
    float* meterSource = nullptr;

    ControlText displayName;
    ControlText units;
    ControlText variableName;
    ControlText enumList;
    ControlText extraText;

    bool detectorLogScale = false;
    bool logTaper = false;
    bool voltOctaveTaper = false;
    float meterAttackMs = 10.0f;
    float meterReleaseMs = 500.0f;
    bool midiLearn = false;
    uint32_t midiStatus = 0xB0;
    uint32_t midiController = 3;
    uint32_t midiChannel = 0;
    int exchangeIndex = -1;
    uint32_t precision = 0;
    double presetValues[kFactoryProgramCount] = {};
    IParamUpdateQueue* updateQueue = nullptr;

    // True when the descriptor is a float or double control with its variable bound.
    bool hasSmoothableTarget() const
    {
        return (dataType == dataFloat && floatTarget) || (dataType == dataDouble && doubleTarget);
    }
};
