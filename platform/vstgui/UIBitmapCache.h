#pragma once

#include "platform/vstgui/CBitmap.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

// The bitmaps a view factory loaded, by file path. Each is loaded once and stays at the same
// address for the life of the cache, so views may point at them: whoever builds views with
// them keeps the cache until those views are gone.
namespace VSTGUI
{

class UIBitmapCache final
{
public:
    // The bitmap in the PNG file at path, loaded on the first request; null when the file is
    // missing, unreadable or no regular file (that answer is remembered too).
    CBitmap* get(const std::string& path);
    // Why the bitmap at path could not be loaded; empty when it was, or was never asked for.
    const std::string& loadError(const std::string& path) const;
    // The number of paths asked for, loaded or not.
    std::size_t size() const { return m_bitmaps.size(); }

private:
    struct Entry
    {
        std::unique_ptr<CBitmap> bitmap;
        std::string error;
    };
    std::map<std::string, Entry> m_bitmaps;
};

} // namespace VSTGUI
