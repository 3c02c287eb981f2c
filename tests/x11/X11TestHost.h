#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct xkb_context;
struct xkb_keymap;

// The window side of the test host: a connection to the test's X server, a top-level window
// for the plug-in, screenshots, and the user's mouse and keyboard played through XTest.
namespace korvane::test
{

// A screenshot: 0xRRGGBB per pixel.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    // Pixels that differ between the two pictures inside the rect (picture coordinates).
    int differingPixels(const Picture& other, int left, int top, int right, int bottom) const;
    // Distinct colours inside the rect, up to limit.
    int distinctColours(int left, int top, int right, int bottom, int limit = 64) const;
    bool writePNG(const std::string& path) const;
};

class X11TestHost
{
public:
    X11TestHost() = default;
    ~X11TestHost();
    X11TestHost(const X11TestHost&) = delete;
    X11TestHost& operator=(const X11TestHost&) = delete;

    bool connect(const std::string& display, std::string& error);
    xcb_connection_t* connection() const { return m_connection; }

    // A mapped top-level window at the screen's top left.
    xcb_window_t createWindow(int width, int height);
    void resizeWindow(xcb_window_t window, int width, int height);
    void destroyWindow(xcb_window_t window);
    // Children of window on the server, bottom first.
    std::vector<xcb_window_t> children(xcb_window_t window);
    // -1 for a window that does not exist.
    int childCount(xcb_window_t window);
    // Width and height of window, or 0 x 0 when it does not exist.
    std::pair<int, int> windowSize(xcb_window_t window);
    // Size of the first child of window, or 0 x 0.
    std::pair<int, int> firstChildSize(xcb_window_t window);
    Picture capture(xcb_window_t window);
    // The picture once two captures in a row agree, turning the host's loop between them: a
    // busy server may not yet have drawn all that the editor sent (for at most some seconds).
    Picture settledCapture(xcb_window_t window, const std::function<void()>& turn);

    // XTest input, in root coordinates (the host window sits at 0, 0).
    void moveTo(int x, int y);
    void press(int button);
    void release(int button);
    // Each character pressed and released, with shift where the layout needs it.
    void typeText(std::u32string_view text);
    void pressKeySym(uint32_t keysym);
    void sync();

private:
    bool findKey(uint32_t keysym, uint8_t& keycode, bool& shifted) const;
    void fakeKey(uint8_t keycode, bool down);

    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xkb_context* m_xkb = nullptr;
    xkb_keymap* m_keymap = nullptr;
    std::vector<xcb_window_t> m_windows;
};

} // namespace korvane::test
