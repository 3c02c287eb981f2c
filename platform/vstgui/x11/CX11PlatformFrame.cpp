/*
 * Opens its own X connection, puts a child window into the host's window and carries events from
 * there to the frame and drawn pixels back. The run loop reports the connection's descriptor or a
 * timer; processEvents then empties the event queue, passes each event to the frame and redraws
 * once at the end. Drawing goes to a pixmap in the server, from which the changed rectangles are
 * copied to the window. Timers reach the window through a small shared record whose owner becomes
 * null on closing, so callbacks can tell that the window is gone. The frame works in points, X in
 * pixels, with the scale factor between them.
 */
#include "platform/vstgui/x11/CX11PlatformFrame.h"

#include "platform/vstgui/CDrawContext.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CViewHold.h"
#include "platform/vstgui/x11/CX11Keyboard.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace VSTGUI::X11
{
namespace
{
// Two presses of one button within this time and distance make a double click.
constexpr uint32_t kDoubleClickMs = 400;
// Counted in pixels and separately for x and y, not in points, so it does not grow with the scale
// factor.
constexpr int kDoubleClickDistancePx = 4;
constexpr uint8_t kWheelUp = 4;
constexpr uint8_t kWheelDown = 5;
constexpr uint8_t kLastWheelButton = 7; // 6 and 7 scroll sideways: not ours
constexpr double kMinScale = 0.5;
constexpr double kMaxScale = 4.0;

using EventPtr = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// Zero stands for a button without a flag; onButtonRelease uses this to ignore the wheel's
// releases.
uint32_t buttonFlag(uint8_t button)
{
    switch (button)
    {
    case 1:
        return kLButton;
    case 2:
        return kMButton;
    case 3:
        return kRButton;
    default:
        return 0;
    }
}

// The buttons and modifiers of an X event's state.
CButtonState buttonsOf(uint16_t state)
{
    uint32_t buttons = 0;
    if (state & XCB_KEY_BUT_MASK_BUTTON_1)
        buttons |= kLButton;
    if (state & XCB_KEY_BUT_MASK_BUTTON_2)
        buttons |= kMButton;
    if (state & XCB_KEY_BUT_MASK_BUTTON_3)
        buttons |= kRButton;
    if (state & XCB_KEY_BUT_MASK_SHIFT)
        buttons |= kShift;
    if (state & XCB_KEY_BUT_MASK_CONTROL)
        buttons |= kControl;
    if (state & XCB_KEY_BUT_MASK_MOD_1)
        buttons |= kAlt;
    return buttons;
}

// The result points into the connection's setup data: it is not to be freed and is valid until the
// connection is closed.
xcb_visualtype_t* findVisual(const xcb_screen_t& screen, xcb_visualid_t id)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem;
         xcb_depth_next(&depths))
    {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
        {
            if (visuals.data->visual_id == id)
                return visuals.data;
        }
    }
    return nullptr;
}

// Counts number down while walking the screens; null when there are fewer screens than that.
xcb_screen_t* screenOf(xcb_connection_t* connection, int number)
{
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; it.rem; --number, xcb_screen_next(&it))
    {
        if (number == 0)
            return it.data;
    }
    return nullptr;
}
} // namespace

// What the window and its timers have in common. It can outlive the window for as long as a
// callback holds it.
struct CX11PlatformFrame::Shared
{
    // Null once the window is closed; checked after each call that may have closed it.
    CX11PlatformFrame* owner = nullptr;
    std::shared_ptr<IRunLoop> runLoop;
    // Not owned: a timer enters itself when made and removes itself when destroyed.
    std::vector<Timer*> timers;
};

// A toolkit timer as a timer of the run loop: registered while running, and never again once
// its window is closed.
class CX11PlatformFrame::Timer final : public IPlatformTimer, private ITimerHandler
{
public:
    Timer(const std::shared_ptr<Shared>& shared, std::function<void()> fire)
        : m_shared(shared), m_fire(std::move(fire))
    {
        shared->timers.push_back(this);
    }
    ~Timer() override
    {
        // Unregisters first, so the run loop cannot call a destroyed handler. If the window's
        // record is already gone, there is no list left to leave.
        stop();
        if (auto shared = m_shared.lock())
            std::erase(shared->timers, this);
    }

    void start(uint32_t intervalMs) override
    {
        auto shared = m_shared.lock();
        if (!shared || !shared->runLoop)
            return;
        // A running timer is taken out before it is registered again: a run loop such as
        // CThreadRunLoop refuses a handler it already knows, and the new interval would be lost.
        if (m_registered)
            shared->runLoop->unregisterTimer(this);
        m_registered = shared->runLoop->registerTimer(this, std::max<uint32_t>(intervalMs, 1));
    }
    void stop() override
    {
        if (!m_registered)
            return;
        m_registered = false;
        // After close the run loop is already released, and clearing the flag is all there is to
        // do.
        if (auto shared = m_shared.lock(); shared && shared->runLoop)
            shared->runLoop->unregisterTimer(this);
    }

private:
    // Runs the callback, then handles pending events and draws what the callback invalidated.
    // Events that xcb has already read into its queue no longer make the descriptor readable, so
    // this also picks those up.
    void onTimer() override
    {
        const auto shared = m_shared.lock();
        if (!shared || !shared->owner)
            return;
        // A copy: the callback may destroy this timer.
        const std::function<void()> fire = m_fire;
        fire();
        // Uses the local record and not m_shared, since this timer may no longer exist. The owner
        // is null if the callback closed the window.
        if (shared->owner)
            shared->owner->processEvents();
    }

    std::weak_ptr<Shared> m_shared;
    std::function<void()> m_fire;
    bool m_registered = false;
};

std::unique_ptr<CX11PlatformFrame> CX11PlatformFrame::create(uint32_t parentWindow,
                                                             std::shared_ptr<IRunLoop> runLoop,
                                                             const CPoint& size, double scaleFactor,
                                                             std::string& error)
{
    if (!runLoop)
    {
        error = "no run loop for the window's events";
        return nullptr;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the error is asked for separately and
    // the object still has to be disconnected.
    if (xcb_connection_has_error(connection))
    {
        xcb_disconnect(connection);
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot connect to the X display \"") + (display ? display : "") + "\"";
        return nullptr;
    }
    // From here the frame owns the connection: when makeWindow fails, the destructor closes
    // whatever had been made by then.
    std::unique_ptr<CX11PlatformFrame> platform(
        new CX11PlatformFrame(connection, std::move(runLoop)));
    platform->m_size = size;
    // Keeps the factor above zero, which toPoints divides by: 0.1 becomes 0.5 and 9 becomes 4.
    platform->m_scaleFactor = std::clamp(scaleFactor, kMinScale, kMaxScale);
    if (!platform->makeWindow(parentWindow, error))
        return nullptr;
    return platform;
}

CX11PlatformFrame::CX11PlatformFrame(xcb_connection_t* connection,
                                     std::shared_ptr<IRunLoop> runLoop)
    : m_connection(connection), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_shared->runLoop = std::move(runLoop);
}

CX11PlatformFrame::~CX11PlatformFrame()
{
    close();
}

bool CX11PlatformFrame::makeWindow(uint32_t parentWindow, std::string& error)
{
    int screenNumber = 0;
    // The screen of the parent, whatever DISPLAY's default screen.
    auto geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, parentWindow), nullptr),
        &std::free);
    if (!geometry)
    {
        error = "the host's window " + std::to_string(parentWindow) + " does not exist";
        return false;
    }
    xcb_screen_t* screen = nullptr;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it), ++screenNumber)
    {
        if (it.data->root == geometry->root)
            screen = it.data;
    }
    // Falls back to the first screen if no root matches the parent's.
    if (screen == nullptr)
        screen = screenOf(m_connection, 0);
    m_visualId = screen->root_visual;
    m_depth = screen->root_depth;

    m_window = xcb_generate_id(m_connection);
    // No background: the back buffer covers every exposed pixel, so nothing flickers.
    const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY |
                          XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    // X reads the values in the order of the mask's bits, lowest first, so a new attribute must go
    // in at its bit's place. Border pixel and colormap are given because inheriting them fails
    // when the parent has another depth than this window.
    const uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE,
        0,
        XCB_GRAVITY_NORTH_WEST,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
            XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
            XCB_EVENT_MASK_FOCUS_CHANGE,
        screen->default_colormap,
    };
    xcb_create_window(m_connection, m_depth, m_window, parentWindow, 0, 0,
                      static_cast<uint16_t>(pixelWidth()), static_cast<uint16_t>(pixelHeight()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visualId, mask, values);
    m_gc = xcb_generate_id(m_connection);
    // Without this, each copy from the back buffer could send back an event saying whether part of
    // the source was missing.
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

    static constexpr char kRedrawName[] = "_KORVANE_REDRAW";
    auto atom = std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)>(
        xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof(kRedrawName) - 1, kRedrawName),
            nullptr),
        &std::free);
    m_redrawAtom = atom ? atom->atom : static_cast<uint32_t>(XCB_ATOM_NONE);

    m_keyboard = std::make_unique<CX11Keyboard>(m_connection);
    // Made before the window is mapped, so the first expose event already finds pixels to copy.
    makeBackBuffer();
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
    // The requests above return no result of their own; after the flush, a broken connection shows
    // here.
    if (xcb_connection_has_error(m_connection))
    {
        error = "the X connection failed while making the window";
        return false;
    }
    // Registered last, when the window, keyboard and buffer that the event handling uses exist.
    // The flag tells close whether there is something to unregister.
    m_eventHandlerRegistered =
        m_shared->runLoop->registerEventHandler(this, xcb_get_file_descriptor(m_connection));
    if (!m_eventHandlerRegistered)
    {
        error = "the run loop refused the X connection's descriptor";
        return false;
    }
    return true;
}

// Can be called more than once: the connection is null after the first time, and the destructor
// calls it again. The steps run from what uses the connection to the connection itself.
void CX11PlatformFrame::close()
{
    if (m_connection == nullptr)
        return;
    // Nothing of ours stays registered: the timers first, then the descriptor.
    const std::vector<Timer*> timers = m_shared->timers;
    // Has to come before the run loop is released below, because stop unregisters through it.
    for (Timer* timer : timers)
        timer->stop();
    if (m_eventHandlerRegistered)
        m_shared->runLoop->unregisterEventHandler(this);
    m_eventHandlerRegistered = false;
    // From now on start does nothing on a timer that still exists, and a callback or event round
    // in progress sees that the owner is gone.
    m_shared->runLoop.reset();
    m_shared->owner = nullptr;

    releaseBackBuffer();
    // cairo keeps what it learnt of a connection by its address, which a later connection may
    // take: it must forget this one before it closes.
    if (m_cairoDevice)
    {
        cairo_device_finish(m_cairoDevice);
        cairo_device_destroy(m_cairoDevice);
        m_cairoDevice = nullptr;
    }
    // The keyboard keeps the connection's pointer, so it goes while that is still open.
    m_keyboard.reset();
    if (m_gc)
        xcb_free_gc(m_connection, m_gc);
    if (m_window)
        xcb_destroy_window(m_connection, m_window);
    m_gc = 0;
    m_window = 0;
    // A round trip: the window is gone on the server before the host hears removed return.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    xcb_disconnect(m_connection);
    m_connection = nullptr;
}

// Rounds up so that a partly covered pixel still belongs to the window: 101 points at 1.5 make
// 151.5 and thus 152. The small subtraction absorbs floating-point error: 100 at 1.1 comes out
// slightly above 110 and would otherwise become 111. At least 1, since X refuses a window without
// size.
int CX11PlatformFrame::pixelWidth() const
{
    return std::max(1, static_cast<int>(std::ceil(m_size.x * m_scaleFactor - 1e-9)));
}

int CX11PlatformFrame::pixelHeight() const
{
    return std::max(1, static_cast<int>(std::ceil(m_size.y * m_scaleFactor - 1e-9)));
}

CPoint CX11PlatformFrame::toPoints(int16_t x, int16_t y) const
{
    return {x / m_scaleFactor, y / m_scaleFactor};
}

// Replaces the pixmap and the cairo objects that draw to it with ones of the current pixel size.
// If no visual is found, m_context stays null and redraw does nothing.
void CX11PlatformFrame::makeBackBuffer()
{
    releaseBackBuffer();
    const xcb_screen_t* screen = screenOf(m_connection, 0);
    xcb_visualtype_t* visual = nullptr;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem && !visual;
         xcb_screen_next(&it))
        visual = findVisual(*it.data, m_visualId);
    if (visual == nullptr || screen == nullptr)
        return;
    m_pixmapWidth = pixelWidth();
    m_pixmapHeight = pixelHeight();
    m_pixmap = xcb_generate_id(m_connection);
    // The same depth as the window, which xcb_copy_area requires of its two sides.
    xcb_create_pixmap(m_connection, m_depth, m_pixmap, m_window,
                      static_cast<uint16_t>(m_pixmapWidth), static_cast<uint16_t>(m_pixmapHeight));
    m_surface =
        cairo_xcb_surface_create(m_connection, m_pixmap, visual, m_pixmapWidth, m_pixmapHeight);
    // One reference is taken at the first buffer and kept over later ones, so that close can
    // finish the device after the surfaces are gone.
    if (m_cairoDevice == nullptr)
        m_cairoDevice = cairo_device_reference(cairo_surface_get_device(m_surface));
    m_cairo = cairo_create(m_surface);
    // Black below anything the views leave undrawn, never the pixmap's old contents.
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    cairo_paint(m_cairo);
    // The new buffer holds none of the old drawing, so the whole frame is marked for drawing
    // again. While makeWindow runs there may be no frame yet.
    m_context = std::make_unique<CDrawContext>(m_cairo, m_scaleFactor);
    if (m_frame)
        m_frame->invalid();
}

// Releases in the reverse order of making, as each object draws through the next: context, cairo,
// surface, pixmap.
void CX11PlatformFrame::releaseBackBuffer()
{
    m_context.reset();
    if (m_cairo)
        cairo_destroy(m_cairo);
    if (m_surface)
    {
        // Finishing ends the surface's use of the pixmap even if someone still holds a reference
        // to it, so the pixmap can be freed next.
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
    }
    if (m_pixmap)
        xcb_free_pixmap(m_connection, m_pixmap);
    // Zeroed so that a second release does nothing and showPixels sees that there is no pixmap.
    m_cairo = nullptr;
    m_surface = nullptr;
    m_pixmap = 0;
}

// Takes the frame's size as the window's size. Null detaches the frame; events that arrive
// afterwards find none and are dropped.
void CX11PlatformFrame::setFrame(CFrame* frame)
{
    m_frame = frame;
    if (frame)
    {
        m_size = frame->getViewSize().getSize();
        resizeWindow();
    }
}

void CX11PlatformFrame::frameSizeChanged(const CRect& size)
{
    if (size.getSize() == m_size)
        return;
    m_size = size.getSize();
    resizeWindow();
}

void CX11PlatformFrame::setScaleFactor(double scaleFactor)
{
    scaleFactor = std::clamp(scaleFactor, kMinScale, kMaxScale);
    if (scaleFactor == m_scaleFactor)
        return;
    m_scaleFactor = scaleFactor;
    // The same size in points, so the window grows by the factor.
    m_pixmapWidth = 0;
    // The zeroed width makes resizeWindow see a change even if the pixel size comes out the same,
    // because the drawing context gets its scale factor only when the buffer is made.
    resizeWindow();
}

// Compares pixels, not points, so a change too small to alter the rounded size costs no new
// buffer.
void CX11PlatformFrame::resizeWindow()
{
    if (m_connection == nullptr ||
        (pixelWidth() == m_pixmapWidth && pixelHeight() == m_pixmapHeight))
        return;
    const uint32_t size[] = {static_cast<uint32_t>(pixelWidth()),
                             static_cast<uint32_t>(pixelHeight())};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    // Marks the whole frame invalid, so the redraw that follows fills the new buffer at once.
    makeBackBuffer();
    redraw();
}

void CX11PlatformFrame::invalidRect(const CRect&)
{
    // The frame keeps the area; the window only needs waking on the UI thread, which an event
    // sent to ourselves does from wherever the invalidation came.
    if (m_connection == nullptr || m_redrawPosted)
        return;
    // One message is under way at a time, so many invalidations in a row lead to one wake-up;
    // dispatch clears the flag when the message arrives.
    m_redrawPosted = true;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_redrawAtom;
    // With an empty event mask the server delivers the message to the client that made the window,
    // which is this connection.
    xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    // Sent now, as the message could otherwise wait in the output buffer while the UI thread
    // sleeps.
    xcb_flush(m_connection);
}

std::unique_ptr<IPlatformTimer> CX11PlatformFrame::createTimer(std::function<void()> fire)
{
    // The timer gets the shared record, not the frame, so it may outlive the window.
    return std::make_unique<Timer>(m_shared, std::move(fire));
}

void CX11PlatformFrame::onFDIsSet(int)
{
    processEvents();
}

void CX11PlatformFrame::processEvents()
{
    if (m_connection == nullptr)
        return;
    // A handler may close the window or drop the frame: both are held for the round.
    const std::shared_ptr<Shared> shared = m_shared;
    CViewHold hold(m_frame);
    // The owner is tested first: when it is null, this object may be destroyed and m_connection
    // must not be read.
    while (shared->owner && m_connection)
    {
        EventPtr event(xcb_poll_for_event(m_connection), &std::free);
        if (!event)
            break;
        dispatch(*event);
    }
    // One drawing for the whole round, after the last event, so areas invalidated by several
    // events are drawn together.
    if (shared->owner)
        redraw();
}

void CX11PlatformFrame::redraw()
{
    if (m_connection == nullptr || m_frame == nullptr || !m_context)
        return;
    // Copied before drawing, so the areas to show are known whatever drawing does to the frame's
    // region.
    const std::vector<CRect> rects = m_frame->getInvalidRegion().getRects();
    if (rects.empty())
        return;
    m_frame->drawInvalid(*m_context);
    // Cairo may still hold drawing back; it must reach the pixmap before the server copies from
    // it.
    cairo_surface_flush(m_surface);
    for (const CRect& r : rects)
    {
        // Rounds outward, so partly covered pixels are copied too. At 1.5, a rectangle from 10.3
        // to 20.1 points spans 15.45 to 30.15 and is copied as 15 to 31, which is 16 pixels.
        const int left = static_cast<int>(std::floor(r.left * m_scaleFactor));
        const int top = static_cast<int>(std::floor(r.top * m_scaleFactor));
        const int right = static_cast<int>(std::ceil(r.right * m_scaleFactor));
        const int bottom = static_cast<int>(std::ceil(r.bottom * m_scaleFactor));
        showPixels(left, top, right - left, bottom - top);
    }
    xcb_flush(m_connection);
}

void CX11PlatformFrame::showPixels(int x, int y, int width, int height)
{
    // Limits the copy to the pixmap. In one 100 pixels wide, x 90 with width 20 is cut to width
    // 10; x 120 is moved to 100, leaves width 0 and copies nothing.
    x = std::clamp(x, 0, m_pixmapWidth);
    y = std::clamp(y, 0, m_pixmapHeight);
    width = std::min(width, m_pixmapWidth - x);
    height = std::min(height, m_pixmapHeight - y);
    if (m_pixmap == 0 || width <= 0 || height <= 0)
        return;
    xcb_copy_area(m_connection, m_pixmap, m_window, m_gc, static_cast<int16_t>(x),
                  static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y),
                  static_cast<uint16_t>(width), static_cast<uint16_t>(height));
}

void CX11PlatformFrame::dispatch(const xcb_generic_event_t& event)
{
    // The top bit marks events sent by a client, as the redraw message is: it arrives as 33 + 128
    // = 161 and must still match its case.
    switch (event.response_type & 0x7f)
    {
    case XCB_EXPOSE:
    {
        const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
        // The pixels are still in the back buffer, so an uncovered area is copied again without
        // asking the views to draw.
        showPixels(e.x, e.y, e.width, e.height);
        xcb_flush(m_connection);
        break;
    }
    case XCB_BUTTON_PRESS:
        onButtonPress(event);
        break;
    case XCB_BUTTON_RELEASE:
        onButtonRelease(event);
        break;
    case XCB_MOTION_NOTIFY:
    {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        if (m_frame)
            m_frame->platformOnMouseMoved(toPoints(e.event_x, e.event_y), buttonsOf(e.state));
        break;
    }
    case XCB_ENTER_NOTIFY:
    {
        // Entering counts as a move, so the view under the pointer is told even if the pointer
        // then rests.
        const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
        if (m_frame)
            m_frame->platformOnMouseMoved(toPoints(e.event_x, e.event_y), buttonsOf(e.state));
        break;
    }
    case XCB_LEAVE_NOTIFY:
    {
        const auto& e = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
        // During a drag the pointer is grabbed: the drag goes on outside the window.
        if (m_frame && e.mode == XCB_NOTIFY_MODE_NORMAL)
            m_frame->platformOnMouseExited(buttonsOf(e.state));
        break;
    }
    case XCB_KEY_PRESS:
        onKeyPress(event);
        break;
    case XCB_KEY_RELEASE:
    {
        const auto& e = reinterpret_cast<const xcb_key_release_event_t&>(event);
        if (m_frame && m_keyboard)
        {
            if (auto key = m_keyboard->translate(e.detail))
                m_frame->platformOnKeyUp(*key);
        }
        break;
    }
    case XCB_CLIENT_MESSAGE:
        // Cleared before the drawing at the end of the round, so an invalidation during that
        // drawing can post a new message.
        m_redrawPosted = false;
        break;
    default:
        // XKB events have a number assigned by the server at run time, so they cannot have a case
        // of their own.
        if (m_keyboard)
            m_keyboard->handleEvent(event);
        break;
    }
}

void CX11PlatformFrame::onButtonPress(const xcb_generic_event_t& event)
{
    const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
    if (m_frame == nullptr)
        return;
    const CPoint where = toPoints(e.event_x, e.event_y);
    // X reports a wheel step as a press of button 4 or 5. It returns before the double-click
    // record below, so scrolling between two clicks leaves that record alone.
    if (e.detail == kWheelUp || e.detail == kWheelDown)
    {
        m_frame->platformOnWheel(where, e.detail == kWheelUp ? 1.0f : -1.0f, buttonsOf(e.state));
        return;
    }
    if (e.detail > kWheelDown && e.detail <= kLastWheelButton)
        return;
    // A press that completed a double click cannot start another: presses at 0, 200 and 400 ms in
    // one place count as single, double, single, and a fourth at 600 ms is a double again.
    const bool isDouble = !m_lastPressWasDouble && e.detail == m_lastPressButton &&
                          e.time - m_lastPressTime <= kDoubleClickMs &&
                          std::abs(e.event_x - m_lastPressX) <= kDoubleClickDistancePx &&
                          std::abs(e.event_y - m_lastPressY) <= kDoubleClickDistancePx;
    m_lastPressWasDouble = isDouble;
    m_lastPressButton = e.detail;
    m_lastPressTime = e.time;
    m_lastPressX = e.event_x;
    m_lastPressY = e.event_y;
    // The event's state shows the buttons from before this press, so the pressed one has to be
    // added.
    CButtonState buttons = buttonsOf(e.state) | buttonFlag(e.detail);
    if (isDouble)
        buttons = buttons | kDoubleClick;
    m_frame->platformOnMouseDown(where, buttons);
    // A view that took the focus (a text edit) gets the keyboard from the window system too.
    if (m_frame && m_frame->getFocusView() && m_connection)
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, m_window, e.time);
}

void CX11PlatformFrame::onButtonRelease(const xcb_generic_event_t& event)
{
    const auto& e = reinterpret_cast<const xcb_button_release_event_t&>(event);
    // Drops the releases that X sends after each wheel step, along with other buttons that have no
    // flag.
    if (m_frame == nullptr || buttonFlag(e.detail) == 0)
        return;
    m_frame->platformOnMouseUp(toPoints(e.event_x, e.event_y),
                               buttonsOf(e.state) | buttonFlag(e.detail));
}

void CX11PlatformFrame::onKeyPress(const xcb_generic_event_t& event)
{
    const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (m_frame == nullptr || !m_keyboard)
        return;
    // Keys that translate to nothing, such as a modifier alone, do not reach the frame.
    if (auto key = m_keyboard->translate(e.detail))
        m_frame->platformOnKeyDown(*key);
}

} // namespace VSTGUI::X11
