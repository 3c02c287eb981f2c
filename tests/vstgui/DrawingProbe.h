#pragma once

#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/CRect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Reading drawn pictures back in tests: ink is any pixel that is not fully transparent.
namespace korvane::test
{
using VSTGUI::CImageSurface;

// "x1", "x2": names for tests run at each scale factor.
inline std::string scaleName(const ::testing::TestParamInfo<double>& scale)
{
    return "x" + std::to_string(static_cast<int>(scale.param));
}

inline bool inked(const CImageSurface& surface, int x, int y)
{
    return surface.pixel(x, y).alpha > 0;
}

// The bounding box of the ink in pixels (right and bottom outside); empty when there is none.
inline VSTGUI::CRect inkBounds(const CImageSurface& surface)
{
    int left = surface.getPixelWidth(), top = surface.getPixelHeight(), right = 0, bottom = 0;
    for (int y = 0; y < surface.getPixelHeight(); ++y)
        for (int x = 0; x < surface.getPixelWidth(); ++x)
            if (inked(surface, x, y))
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    if (right <= left)
        return {};
    return VSTGUI::CRect(left, top, right, bottom);
}

inline int inkCount(const CImageSurface& surface)
{
    int count = 0;
    for (int y = 0; y < surface.getPixelHeight(); ++y)
        for (int x = 0; x < surface.getPixelWidth(); ++x)
            count += inked(surface, x, y) ? 1 : 0;
    return count;
}

// Pixels of exactly the rectangle (in points, times the scale) full colour, all others
// untouched (transparent); the first mismatches are reported.
inline ::testing::AssertionResult coversExactly(const CImageSurface& surface,
                                                const VSTGUI::CRect& points,
                                                const VSTGUI::CColor& colour)
{
    const double s = surface.getScaleFactor();
    const VSTGUI::CRect pixels(points.left * s, points.top * s, points.right * s,
                               points.bottom * s);
    int wrong = 0;
    std::string report;
    for (int y = 0; y < surface.getPixelHeight(); ++y)
        for (int x = 0; x < surface.getPixelWidth(); ++x)
        {
            const bool inside = pixels.pointInside({x + 0.5, y + 0.5});
            const VSTGUI::CColor expected = inside ? colour : VSTGUI::CColor(0, 0, 0, 0);
            const VSTGUI::CColor got = surface.pixel(x, y);
            if (got != expected && ++wrong <= 5)
                report += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                          got.toString() + " not " + expected.toString() + ";";
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
}

// A folder of its own under the system's temporary one, removed at the end of the test.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-vstgui-XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace korvane::test
