/*
 * Drives a test's X server over one xcb connection: makes windows, plays mouse and keyboard input
 * through XTest, and reads pixels back into a Picture for comparison. connect() must succeed
 * first, since the other host methods use the connection, screen or keymap it stores. Methods that
 * change windows or send input finish with sync(), so a following query or another client sees
 * their effect on the server. Queries wait for their own reply and turn a missing one into an
 * empty or sentinel result.
 */
#include "x11/X11TestHost.h"

#include <cairo.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace korvane::test
{
namespace
{
// xcb hands out replies allocated with malloc, so they must go back through free rather than
// delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A null reply, which xcb gives on error, becomes an empty pointer that callers test before use.
template <typename T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}
} // namespace

// right and bottom are exclusive, and the rect is clipped to the area both pictures share. With
// left -5, right 10 and widths 8 and 6, x runs from 0 to 5. A difference in size alone therefore
// adds nothing to the count.
int Picture::differingPixels(const Picture& other, int left, int top, int right, int bottom) const
{
    int count = 0;
    for (int y = std::max(top, 0); y < std::min({bottom, height, other.height}); ++y)
        for (int x = std::max(left, 0); x < std::min({right, width, other.width}); ++x)
            count += at(x, y) != other.at(x, y);
    return count;
}

int Picture::distinctColours(int left, int top, int right, int bottom, int limit) const
{
    std::set<uint32_t> colours;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
        {
            colours.insert(at(x, y));
            // Stops early once the answer can't grow, so a result equal to limit means that many
            // colours or more.
            if (static_cast<int>(colours.size()) >= limit)
                return limit;
        }
    return static_cast<int>(colours.size());
}

bool Picture::writePNG(const std::string& path) const
{
    if (width <= 0 || height <= 0)
        return false;
    // RGB24 keeps each pixel in a 32-bit word in native byte order with the top byte unused, the
    // same layout as pixels, so rows can be copied unconverted.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto rowPixels = static_cast<size_t>(width);
    // Copied row by row because cairo picks the stride, which may be wider than the picture's
    // tightly packed rows.
    for (size_t y = 0; y < static_cast<size_t>(height); ++y)
        std::memcpy(data + y * static_cast<size_t>(stride), &pixels[y * rowPixels], rowPixels * 4);
    // Cairo must be told that its memory was written directly, or it may work from stale contents.
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

// Also runs after a connect() that failed halfway: the xkb unref functions accept null, and an xcb
// connection in error still has to be released with xcb_disconnect.
X11TestHost::~X11TestHost()
{
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_xkb);
    if (m_connection)
    {
        for (xcb_window_t w : m_windows)
            xcb_destroy_window(m_connection, w);
        xcb_disconnect(m_connection);
    }
}

bool X11TestHost::connect(const std::string& display, std::string& error)
{
    m_connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect reports failure through the connection's error state, not by returning null.
    if (xcb_connection_has_error(m_connection))
    {
        error = "cannot connect to " + display;
        return false;
    }
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    auto xtest = reply(xcb_test_get_version_reply(
        m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr));
    if (!xtest)
    {
        error = "the X server has no XTest";
        return false;
    }
    // The XKB extension has to be set up on this connection before the keymap can be read from the
    // device below.
    m_xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!xkb_x11_setup_xkb_extension(
            m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
    {
        error = "the X server has no XKB";
        return false;
    }
    // The keymap is read once, so key lookups follow the layout the core keyboard had at connect
    // time.
    m_keymap = xkb_x11_keymap_new_from_device(m_xkb, m_connection,
                                              xkb_x11_get_core_keyboard_device_id(m_connection),
                                              XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (m_keymap == nullptr)
    {
        error = "no keymap";
        return false;
    }
    return true;
}

xcb_window_t X11TestHost::createWindow(int width, int height)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    const uint32_t values[] = {m_screen->black_pixel};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    // Mapping comes before the round trip in sync(), so the returned id is already known to the
    // server when other connections use it.
    xcb_map_window(m_connection, window);
    m_windows.push_back(window);
    sync();
    return window;
}

void X11TestHost::resizeWindow(xcb_window_t window, int width, int height)
{
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    sync();
}

void X11TestHost::destroyWindow(xcb_window_t window)
{
    xcb_destroy_window(m_connection, window);
    // Forgotten here so that the destructor doesn't destroy the same id again.
    std::erase(m_windows, window);
    sync();
}

std::vector<xcb_window_t> X11TestHost::children(xcb_window_t window)
{
    auto tree =
        reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

int X11TestHost::childCount(xcb_window_t window)
{
    auto tree =
        reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    // Unlike children(), which gives an empty list in both cases, this tells a missing window (-1)
    // from one without children (0).
    return tree ? xcb_query_tree_children_length(tree.get()) : -1;
}

std::pair<int, int> X11TestHost::windowSize(xcb_window_t window)
{
    auto geometry = reply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return geometry ? std::pair<int, int>{geometry->width, geometry->height}
                    : std::pair<int, int>{0, 0};
}

std::pair<int, int> X11TestHost::firstChildSize(xcb_window_t window)
{
    const auto all = children(window);
    // The server lists children bottom first, so with several this measures the lowest in the
    // stack.
    return all.empty() ? std::pair<int, int>{0, 0} : windowSize(all.front());
}

Picture X11TestHost::capture(xcb_window_t window)
{
    Picture picture;
    auto geometry = reply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!geometry)
        return picture;
    // The server refuses this request for a window that isn't viewable or lies partly off screen;
    // the null image then yields an empty 0 x 0 picture.
    auto image =
        reply(xcb_get_image_reply(m_connection,
                                  xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                                0, geometry->width, geometry->height, ~0u),
                                  nullptr));
    // Depth 24 comes as 32 bits a pixel, 0x00RRGGBB in the machine's order.
    const size_t pixelCount = size_t{geometry->width} * geometry->height;
    // Guards the copy loop, which reads four bytes a pixel: a 100 x 50 window needs at least 20000
    // bytes.
    if (!image || static_cast<size_t>(xcb_get_image_data_length(image.get())) < pixelCount * 4)
        return picture;
    picture.width = geometry->width;
    picture.height = geometry->height;
    picture.pixels.resize(pixelCount);
    const uint8_t* data = xcb_get_image_data(image.get());
    for (size_t i = 0; i < picture.pixels.size(); ++i)
    {
        uint32_t v = 0;
        std::memcpy(&v, data + i * 4, 4);
        // The top byte carries no colour, so it is cleared to keep it from making equal colours
        // compare unequal.
        picture.pixels[i] = v & 0xffffff;
    }
    return picture;
}

// Takes up to 51 captures, one before the loop and one after each turn. If no two neighbours
// agree, the last is returned with no sign that it never settled. Two failed captures in a row
// also agree and give an empty picture.
Picture X11TestHost::settledCapture(xcb_window_t window, const std::function<void()>& turn)
{
    constexpr int kMostTurns = 50;
    Picture last = capture(window);
    for (int i = 0; i < kMostTurns; ++i)
    {
        turn();
        Picture next = capture(window);
        if (next.width == last.width && next.pixels == last.pixels)
            return next;
        last = std::move(next);
    }
    return last;
}

void X11TestHost::moveTo(int x, int y)
{
    // Detail 0 makes the motion absolute, measured from the root's origin.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    sync();
}

// The event carries no position: it happens wherever the pointer is, so moveTo() comes first. The
// button stays down until release().
void X11TestHost::press(int button)
{
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, static_cast<uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void X11TestHost::release(int button)
{
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, static_cast<uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Searches the first layout only and leaves both outputs untouched when it returns false.
bool X11TestHost::findKey(uint32_t keysym, uint8_t& keycode, bool& shifted) const
{
    const xkb_keycode_t lo = xkb_keymap_min_keycode(m_keymap);
    // Core keycodes are one byte, so the cap keeps the cast to uint8_t below from wrapping.
    const xkb_keycode_t hi = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(m_keymap), 255);
    // Level is the outer loop so that a key giving the symbol without shift wins over a shifted
    // one with a lower keycode.
    for (xkb_level_index_t level = 0; level < 2; ++level)
        for (xkb_keycode_t code = lo; code <= hi; ++code)
        {
            const xkb_keysym_t* syms = nullptr;
            const int n = xkb_keymap_key_get_syms_by_level(m_keymap, code, 0, level, &syms);
            if (n > 0 && syms[0] == keysym)
            {
                keycode = static_cast<uint8_t>(code);
                shifted = level == 1;
                return true;
            }
        }
    return false;
}

// Sends without a round trip; pressKeySym() syncs once after its whole sequence.
void X11TestHost::fakeKey(uint8_t keycode, bool down)
{
    xcb_test_fake_input(m_connection, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

void X11TestHost::pressKeySym(uint32_t keysym)
{
    uint8_t keycode = 0;
    bool shifted = false;
    uint8_t shift = 0;
    bool unused = false;
    // A symbol the layout can't produce is dropped silently. Shift is looked up for unshifted
    // symbols too, so a keymap without a left shift types nothing.
    if (!findKey(keysym, keycode, shifted) || !findKey(XKB_KEY_Shift_L, shift, unused))
        return;
    // Shift encloses the key's press and release. On a US layout, 'A' sends shift down, a down, a
    // up, shift up; 'a' sends only the middle two.
    if (shifted)
        fakeKey(shift, true);
    fakeKey(keycode, true);
    fakeKey(keycode, false);
    if (shifted)
        fakeKey(shift, false);
    sync();
}

void X11TestHost::typeText(std::u32string_view text)
{
    for (char32_t c : text)
        pressKeySym(xkb_utf32_to_keysym(static_cast<uint32_t>(c)));
}

// Waits for the server alone: a client that receives the resulting events may not have handled
// them yet.
void X11TestHost::sync()
{
    // A round trip: everything sent before has reached the server.
    auto focus =
        reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace korvane::test
