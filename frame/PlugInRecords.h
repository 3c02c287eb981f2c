#pragma once

#include <cstdint>

// Plain records passed between the frame and a plug-in.

class IMidiEventList;

// Transport information copied from the host once per block.
struct HostInfo
{
    uint64_t samplePosition = 0; // project time in samples
    double timeSeconds = 0.0;    // samplePosition / sample rate
    double tempoBpm = 0.0;
    float timeSigNumerator = 0.0f;
    uint32_t timeSigDenominator = 0;
    // Further transport fields the frame leaves zero.
    double projectTimeMusic = 0.0;
    double barPositionMusic = 0.0;
    int32_t samplesToNextClock = 0;
};

// One control's slot in the exchange table; the last two records belong to the joystick.
struct ExchangeRecord
{
    uint32_t index = 0; // list position
    uint32_t controlId = 0;
    float value = 0.0f;         // normalized for controls, the level for meters
    float joystickValue = 0.0f; // joystick records only
    bool changed = false;
    bool joystickMode = false; // read from the joystick X record
};

// Argument of CPlugIn::onFrameworkMessage; fields not used by a code stay zero.
struct FrameworkMessage
{
    ExchangeRecord* exchangeRecords = nullptr; // code 0: values to apply
    ExchangeRecord* exchangeOut = nullptr;     // code 1: set by the plug-in
    HostInfo* data = nullptr;                  // codes 0 and 2
    IMidiEventList* midiEvents = nullptr;      // code 5
    int recordCount = 0;                       // codes 0 and 1: must equal controls + 2
    bool immediate = false;                    // code 0: bypass smoothing
};

// Codes of onFrameworkMessage.
enum FrameworkMessageCode : int
{
    kApplyExchangeValues = 0,
    kPublishMeters = 1,
    kTransportUpdate = 2,
    kMidiEventList = 5,
    // A batch of control changes ended (see CPlugIn::beginControlBatch); no record.
    kControlBatchEnd = 6,
};

// Node of the list collectControlUpdates returns: a control the plug-in wants changed.
struct ControlUpdate
{
    int controlId = 0;
    float value = 0.0f; // plain
    ControlUpdate* next = nullptr;
};

// Argument of onAuxInputFrame: the side-chain input, per frame or per block.
struct AuxInputFrame
{
    float* frame = nullptr;    // per-frame mode: one two-float sample frame
    float** buffers = nullptr; // block mode: the side-chain channel buffers
    uint32_t numChannels = 0;
    bool active = false;
};

namespace VSTGUI
{
struct CColor;
class IControlListener;
} // namespace VSTGUI
// The editor's connector through which a plug-in's own editor edits host parameters.
class CVSTParameterConnector;

// Message codes between the frame, the editor and the plug-in. Part of the editor protocol:
// never renumber.
enum EditorMessageCode : uint32_t
{
    editorOpened = 0,
    editorWillClose = 1,
    editorTimerPing = 2,
    customViewRequest = 3,
    customEditorQuery = 5,
    customEditorOpen = 6,
    customEditorClose = 7,
    parameterChanged = 13,
};

// Argument of onEditorMessage: one record for every code, each code setting the fields its
// comment names. Text and colour pointers are valid until onEditorMessage returns.
struct EditorMessage
{
    uint32_t code = editorOpened;
    const char* viewName = "";                        // customViewRequest: the custom view name
    int32_t tag = 0;                                  // customViewRequest: the view's control tag
    int32_t left = 0, top = 0, bottom = 0, right = 0; // customViewRequest: the view rectangle
    int32_t offsetX = 0, offsetY = 0;                 // customViewRequest: background offset
    const char* bitmapName = "";                      // customViewRequest: "<bitmap>.png" or empty
    const char* handleBitmapName = "";         // customViewRequest: "<handle-bitmap>.png" or empty
    const char* offBitmapName = "";            // customViewRequest: "<off-bitmap>.png" or empty
    const char* orientation = "";              // customViewRequest: the "orientation" attribute
    const char* resourceFolder = "";           // customViewRequest: where the editor's images are
    const VSTGUI::CColor* backColor = nullptr; // customViewRequest: null when absent
    const VSTGUI::CColor* frameColor = nullptr;
    const VSTGUI::CColor* fontColor = nullptr;
    int32_t frameWidth = 0, roundRectRadius = 0;  // customViewRequest
    bool noFrame = false, roundRect = false;      // customViewRequest
    int32_t heightOfOneImage = 0, subPixmaps = 0; // customViewRequest
    const char* auxText = "";                     // read by nobody
    void* editorView = nullptr;                   // customEditorOpen: the plug-in view object
    void* parentWindow = nullptr; // customEditorOpen/Close: the host's window handle
    VSTGUI::IControlListener* listener = nullptr; // customViewRequest: listener for the tag
    int32_t platformType = 0;                     // customEditorOpen: the host's window type
    double value = 0.0;                           // parameterChanged: the normalized value
    int32_t parameterId = 0;                      // parameterChanged
    void* bundleRef = nullptr; // customEditorOpen/Close: the bundle's module handle
    CVSTParameterConnector* connector = nullptr; // customEditorOpen: edits go through it
    bool customViewWanted = false;               // customEditorQuery: the plug-in's answer
    int32_t width = 0, height = 0;               // customEditorOpen: the plug-in's editor size
};
