/*
 * Relays between a plug-in that draws its own interface and the host's edit controller. open()
 * sends customEditorOpen, then a parameterChanged for each parameter whose info can be read, and
 * sizes the view from the opening record. close() sends customEditorClose with the same parent
 * window, which systemWindow holds in between. Edits return through the connector methods, which
 * do nothing without a controller.
 */
#include "editor/CMarlixCustomView.h"

#include "platform/vstgui/CHeadlessPlatformFrame.h"

#include "frame/CPlugIn.h"
#include "platform/vst3/BundleResources.h"

#include <cstring>

using namespace Steinberg;

namespace
{
int32_t platformTypeCode(FIDString type)
{
    // A null or unrecognised type becomes unknown, which open() passes on rather than refusing.
    if (type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0)
        return CMarlixCustomView::kPlatformX11EmbedWindow;
    return CMarlixCustomView::kPlatformUnknown;
}
} // namespace

CMarlixCustomView::CMarlixCustomView(Vst::EditController* controller, ViewRect* size)
    : VSTGUIEditor(controller, size)
{
}

CMarlixCustomView::~CMarlixCustomView()
{
    // The plug-in must hear of the close while this view still exists.
    if (isOpen())
        removed();
}

void CMarlixCustomView::beginParameterEdit(uint32_t parameterId)
{
    if (getController())
        getController()->beginEdit(parameterId);
}

void CMarlixCustomView::endParameterEdit(uint32_t parameterId)
{
    if (getController())
        getController()->endEdit(parameterId);
}

void CMarlixCustomView::setParameterNormalized(uint32_t parameterId, float value)
{
    if (!getController())
        return;
    getController()->setParamNormalized(parameterId, value);
    getController()->performEdit(parameterId, value);
}

bool CMarlixCustomView::open(void* parent, FIDString platformType)
{
    // The plug-in's interface lives in the host's window, not in this frame.
    getFrame()->setViewSize(VSTGUI::CRect());
    if (!m_plugIn || !getController())
        return false;
    systemWindow = parent;
    EditorMessage opening;
    opening.code = customEditorOpen;
    opening.editorView = static_cast<IPlugView*>(this);
    opening.parentWindow = parent;
    opening.platformType = platformTypeCode(platformType);
    opening.bundleRef = Vst::bundleModuleHandle();
    opening.connector = this;
    if (!m_plugIn->onEditorMessage(&opening))
    {
        // After a refusal no parameter values are sent, and the frame keeps the empty size set
        // above.
        systemWindow = nullptr;
        return false;
    }
    // Every published parameter, so the plug-in's interface starts with the current values.
    const int32 count = getController()->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ParameterInfo info{};
        if (getController()->getParameterInfo(i, info) != kResultOk)
            continue;
        // A separate record per value leaves opening intact, whose width and height are read after
        // the loop. The id comes from info because ids need not match the index i.
        EditorMessage changed;
        changed.code = parameterChanged;
        changed.parameterId = static_cast<int32_t>(info.id);
        changed.value = getController()->getParamNormalized(info.id);
        m_plugIn->onEditorMessage(&changed);
    }
    // A negative width or height counts as zero, so -1 by 300 becomes 0 by 300.
    const VSTGUI::CRect size(0, 0, opening.width > 0 ? opening.width : 0,
                             opening.height > 0 ? opening.height : 0);
    getFrame()->setViewSize(size);
    // The origin stays put: left 10 and top 20 with an 800 by 600 interface give right 810 and
    // bottom 620.
    rect = ViewRect(rect.left, rect.top, rect.left + static_cast<int32>(size.getWidth()),
                    rect.top + static_cast<int32>(size.getHeight()));
    return true;
}

void CMarlixCustomView::close()
{
    if (!m_plugIn)
        return;
    EditorMessage closing;
    closing.code = customEditorClose;
    closing.parentWindow = systemWindow;
    closing.bundleRef = Vst::bundleModuleHandle();
    m_plugIn->onEditorMessage(&closing);
    systemWindow = nullptr;
}

bool CMarlixCustomView::beforeSizeChange(const VSTGUI::CRect&, const VSTGUI::CRect&)
{
    return true;
}

std::unique_ptr<VSTGUI::IPlatformFrame> CMarlixCustomView::createPlatformFrame(void*,
                                                                               Steinberg::FIDString)
{
    return std::make_unique<VSTGUI::CHeadlessPlatformFrame>();
}
