// korvane-snapshot: builds a template of a UI description and draws it, headless, into a PNG.

#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/UIDescription.h"
#include "platform/vstgui/UIStandardViews.h"
#include "platform/vstgui/UIViewFactory.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace VSTGUI;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Beyond any editor, and an image surface that cairo can still make at 2x.
constexpr CCoord kMaxSidePoints = 8192;

struct Options
{
    double scale = 1.0;
    std::string templateName = "Editor";
    std::string uidesc;
    std::string output;
    bool help = false;
};

// A mistake on the command line.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

constexpr const char* kUsage = R"(Usage: korvane-snapshot [options] --uidesc FILE --output FILE.png

Builds a template of a UI description file and draws it, without a display, into a PNG
picture of the template's size times the scale. Bitmap paths in the description are relative
to the description file's folder.

Options:
  --uidesc FILE        the UI description to read (required)
  --output FILE.png    the picture to write (required)
  --template NAME      the template to draw (default Editor)
  --scale 1|2          pixels per point (default 1)
  -h, --help           prints this text

Exit status: 0 on success, 1 when the description cannot be read, has no such template or no
size, or the picture cannot be written; 2 for a mistake on the command line. What the
description asks for but cannot be honoured (an unknown class or colour, a missing bitmap) is
reported on stderr as a warning and left out of the picture.
)";

double parseScale(const std::string& text)
{
    if (text == "1")
        return 1.0;
    if (text == "2")
        return 2.0;
    throw UsageError("--scale is 1 or 2, not '" + text + "'");
}

Options parseCommandLine(const std::vector<std::string>& args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        auto takeValue = [&]() -> const std::string&
        {
            if (i + 1 >= args.size())
                throw UsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--uidesc")
            options.uidesc = takeValue();
        else if (arg == "--output")
            options.output = takeValue();
        else if (arg == "--template")
            options.templateName = takeValue();
        else if (arg == "--scale")
            options.scale = parseScale(takeValue());
        else
            throw UsageError("unknown argument '" + arg + "' (see --help)");
    }
    if (!options.help && (options.uidesc.empty() || options.output.empty()))
        throw UsageError("--uidesc and --output are required (see --help)");
    return options;
}

// Prints a failure and gives the exit status for it.
int fail(const std::string& message)
{
    std::fprintf(stderr, "korvane-snapshot: %s\n", message.c_str());
    return kExitFailure;
}

std::string listTemplates(const UIDescription& description)
{
    std::string list;
    for (const std::string& name : description.templateNames())
        list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

// Draws the whole tree in a frame of its size and writes the picture.
int drawAndWrite(CView* root, const Options& options)
{
    const CRect size = root->getViewSize();
    if (size.isEmpty())
    {
        root->forget();
        return fail("template \"" + options.templateName + "\" has no size");
    }
    if (size.getWidth() > kMaxSidePoints || size.getHeight() > kMaxSidePoints)
    {
        root->forget();
        return fail("template \"" + options.templateName + "\" is larger than " +
                    std::to_string(static_cast<int>(kMaxSidePoints)) + " points a side");
    }
    auto* frame = new CFrame(size);
    frame->addView(root);
    CImageSurface picture(size.getWidth(), size.getHeight(), options.scale);
    frame->drawAll(picture.context());
    frame->forget();
    if (!picture.writePNG(options.output))
        return fail("cannot write \"" + options.output + "\"");
    return 0;
}

int run(const Options& options)
{
    UIDescription description;
    if (!description.parseFile(options.uidesc))
        return fail(description.lastError());
    // The factory holds the bitmaps the views point at: it outlives the tree.
    UIViewFactory factory;
    const std::string folder = std::filesystem::path(options.uidesc).parent_path().string();
    registerStandardViews(factory, folder);
    CView* root = factory.createView(description, options.templateName, folder);
    if (root == nullptr)
        return fail(factory.lastError() + " (templates: " + listTemplates(description) + ")");
    for (const std::string& warning : factory.warnings())
        std::fprintf(stderr, "korvane-snapshot: warning: %s\n", warning.c_str());
    return drawAndWrite(root, options);
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        const Options options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return run(options);
    }
    catch (const UsageError& e)
    {
        std::fprintf(stderr, "korvane-snapshot: %s\n", e.what());
        return kExitUsage;
    }
    catch (const std::exception& e)
    {
        return fail(std::string("unexpected failure: ") + e.what());
    }
}
