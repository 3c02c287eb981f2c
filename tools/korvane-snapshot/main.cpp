// korvane-snapshot: builds a template of a UI description in an editor bound to the plug-in's
// parameters and draws it, headless, into a PNG.

#include "platform/vstgui/CImageSurface.h"
#include "platform/vstgui/VST3Editor.h"
#include "plugin/KorvaneFactory.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace VSTGUI;
using Steinberg::IPtr;
using Steinberg::owned;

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

Builds a template of a UI description file in an editor of the Korvane plug-in, made in this
process, and draws it without a display into a PNG picture of the template's size times the
scale. Controls whose tag is one of the plug-in's parameters show its default value and text.
Bitmap paths in the description are relative to the description file's folder.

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

// The plug-in's processor as a host makes it, initialised so its parameters are published;
// null when it cannot be made.
IPtr<Steinberg::Vst::EditController> createController()
{
    using namespace Steinberg;
    const IPtr<PluginFactory> factory = owned(Deva2DEV3::createKorvaneFactory());
    TUID cid;
    Deva2DEV3::kProcessorClassId.toTUID(cid);
    Vst::IEditController* created = nullptr;
    if (factory->createInstance(cid, Vst::IEditController::iid,
                                reinterpret_cast<void**>(&created)) != kResultOk ||
        created == nullptr)
        return nullptr;
    const IPtr<Vst::IEditController> controller = owned(created);
    auto* editController = dynamic_cast<Vst::EditController*>(created);
    if (editController == nullptr || controller->initialize(nullptr) != kResultOk)
        return nullptr;
    return IPtr<Vst::EditController>(editController);
}

// Draws the editor's frame and writes the picture.
int drawAndWrite(VST3Editor& editor, const Options& options)
{
    Steinberg::ViewRect rect;
    editor.getSize(&rect);
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return fail("template \"" + options.templateName + "\" has no size");
    if (rect.getWidth() > kMaxSidePoints || rect.getHeight() > kMaxSidePoints)
        return fail("template \"" + options.templateName + "\" is larger than " +
                    std::to_string(static_cast<int>(kMaxSidePoints)) + " points a side");
    if (editor.openHeadless() != Steinberg::kResultOk)
        return fail(editor.getLastError());
    for (const std::string& warning : editor.getWarnings())
        std::fprintf(stderr, "korvane-snapshot: warning: %s\n", warning.c_str());
    CImageSurface picture(rect.getWidth(), rect.getHeight(), options.scale);
    editor.getFrame()->drawAll(picture.context());
    editor.removed();
    if (!picture.writePNG(options.output))
        return fail("cannot write \"" + options.output + "\"");
    return 0;
}

int run(const Options& options)
{
    const IPtr<Steinberg::Vst::EditController> controller = createController();
    if (!controller)
        return fail("the plug-in could not be created");
    const std::filesystem::path uidesc(options.uidesc);
    const IPtr<VST3Editor> editor =
        owned(new VST3Editor(controller, options.templateName, uidesc.filename().string()));
    editor->setResourceFolder(uidesc.parent_path().string());
    int result = kExitFailure;
    if (!editor->loadDescription())
        result = fail(editor->getLastError());
    else if (editor->getUIDescription().getTemplate(options.templateName) == nullptr)
        result = fail("no template \"" + options.templateName + "\" in the UI description " +
                      "(templates: " + listTemplates(editor->getUIDescription()) + ")");
    else
        result = drawAndWrite(*editor, options);
    controller->terminate();
    return result;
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
