#pragma once

#include <xcb/xcb.h>

#include "platform/vstgui/CButtonState.h"
#include "platform/vstgui/IPlatformFrame.h"
#include "platform/vstgui/x11/IX11RunLoop.h"

#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_device cairo_device_t;

// A frame's window on X11: a child of the host's window on a connection of its own, drawn with
// cairo into a back buffer (a pixmap) of which only the redrawn area is copied to the window.
// The connection's descriptor and the frame's timers run on the UI thread's run loop. Mouse
// positions are divided by the scale factor, so views see points at any scale.
namespace VSTGUI
{
class CDrawContext;
}

namespace VSTGUI::X11
{
class CX11Keyboard;

class CX11PlatformFrame final : public IPlatformFrame, private IEventHandler
{
public:
    // Connects to the display of DISPLAY and makes the window (size in points) inside parent.
    // Null, with the reason in error, when there is no display or no such parent window.
    static std::unique_ptr<CX11PlatformFrame> create(uint32_t parentWindow,
                                                     std::shared_ptr<IRunLoop> runLoop,
                                                     const CPoint& size, double scaleFactor,
                                                     std::string& error);
    ~CX11PlatformFrame() override;

    void invalidRect(const CRect& rect) override;
    std::unique_ptr<IPlatformTimer> createTimer(std::function<void()> fire) override;
    void setFrame(CFrame* frame) override;
    void frameSizeChanged(const CRect& size) override;

    // Pixels per point; the window takes the frame's size times the factor.
    void setScaleFactor(double scaleFactor);
    double getScaleFactor() const { return m_scaleFactor; }
    uint32_t getWindow() const { return m_window; }
    bool isOpen() const { return m_connection != nullptr; }
    // Leaves the run loop, destroys the window and closes the connection; the frame's timers
    // never fire again. Later calls do nothing.
    void close();
    // Handles every event waiting on the connection, then redraws what is invalid.
    void processEvents();
    // Draws what is invalid into the back buffer and shows it.
    void redraw();

private:
    struct Shared;
    class Timer;

    CX11PlatformFrame(xcb_connection_t* connection, std::shared_ptr<IRunLoop> runLoop);
    bool makeWindow(uint32_t parentWindow, std::string& error);
    void makeBackBuffer();
    void releaseBackBuffer();
    void resizeWindow();
    void dispatch(const xcb_generic_event_t& event);
    void onButtonPress(const xcb_generic_event_t& event);
    void onButtonRelease(const xcb_generic_event_t& event);
    void onKeyPress(const xcb_generic_event_t& event);
    void showPixels(int x, int y, int width, int height);
    CPoint toPoints(int16_t x, int16_t y) const;
    int pixelWidth() const;
    int pixelHeight() const;
    void onFDIsSet(int fd) override;

    xcb_connection_t* m_connection;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<CX11Keyboard> m_keyboard;
    CFrame* m_frame = nullptr;
    CPoint m_size;
    double m_scaleFactor = 1.0;
    uint32_t m_window = 0;
    uint32_t m_gc = 0;
    uint32_t m_visualId = 0;
    uint8_t m_depth = 0;
    uint32_t m_redrawAtom = 0;
    bool m_redrawPosted = false;
    bool m_eventHandlerRegistered = false;
    // The back buffer, its cairo surface and the one drawing context kept across redraws.
    uint32_t m_pixmap = 0;
    int m_pixmapWidth = 0;
    int m_pixmapHeight = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    cairo_device_t* m_cairoDevice = nullptr;
    std::unique_ptr<CDrawContext> m_context;
    // The last press, to tell a double click.
    uint32_t m_lastPressTime = 0;
    uint8_t m_lastPressButton = 0;
    int16_t m_lastPressX = 0;
    int16_t m_lastPressY = 0;
    bool m_lastPressWasDouble = false;
};

} // namespace VSTGUI::X11
