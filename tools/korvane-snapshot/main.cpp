// korvane-snapshot: draws the plug-in's editor, or a template of another UI description in it,
// headless, into a PNG.

#include "editor/VST3EditorKiv.h"
#include "frame/CPlugIn.h"
#include "frame/vst3/Processor.h"
#include "platform/vstgui/CImageSurface.h"
#include "plugin/KorvaneFactory.h"

#include "pluginterfaces/gui/iplugview.h"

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
// This block size and the sample rate below only fill in the setup call in createController; no
// audio block is processed here.
constexpr int kBlockSize = 512;
constexpr double kSampleRate = 48000.0;
// Beyond any editor, and an image surface that cairo can still make at 2x.
constexpr CCoord kMaxSidePoints = 8192;

// The defaults stand for a run with only --output: the plug-in's own "Editor" at one pixel per
// point. An empty uidesc means that no other description was asked for, and makeEditor chooses its
// branch by that.
struct Options
{
    double scale = 1.0;
    std::string templateName = "Editor";
    // Kept apart from templateName because an explicit "--template Editor" leaves the same name as
    // the default, yet still needs --uidesc.
    bool templateGiven = false;
    std::string uidesc;
    std::string output;
    bool help = false;
};

// A mistake on the command line.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The defaults, accepted scales and exit statuses are written out here as plain text, so a change
// to Options, parseScale or the kExit constants has to be repeated in it.
constexpr const char* kUsage = R"(Usage: korvane-snapshot [options] --output FILE.png

Draws the editor of the Korvane plug-in, made in this process as a host would ask for it, without
a display into a PNG picture of its size times the scale. Its description and images come from
the bundle built beside this program (Korvane.vst3/Contents/Resources). With --uidesc, a
template of that description is drawn in the same editor instead, its bitmap paths relative to
the description file's folder. Controls whose tag is one of the plug-in's parameters show its
default value and text.

Options:
  --uidesc FILE        another UI description to draw
  --output FILE.png    the picture to write (required)
  --template NAME      with --uidesc, the template to draw (default Editor)
  --scale 1|2          pixels per point (default 1)
  -h, --help           prints this text

Exit status: 0 on success, 1 when the description cannot be read, has no such template or no
size, or the picture cannot be written; 2 for a mistake on the command line. What the
description asks for but cannot be honoured (an unknown class or colour, a missing bitmap) is
reported on stderr as a warning and left out of the picture.
)";

// The text is compared whole rather than read as a number, so "2.0" or "1x" is refused.
double parseScale(const std::string& text)
{
    if (text == "1")
        return 1.0;
    if (text == "2")
        return 2.0;
    throw UsageError("--scale is 1 or 2, not '" + text + "'");
}

// Rules that involve two options are checked after the loop, so the options may come in any order.
// When an option is repeated, the last value wins.
Options parseCommandLine(const std::vector<std::string>& args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        // Moves the loop's own index on to the value, so that the loop's increment then steps past
        // it. With "--scale 2" at index 0 it returns args[1] and leaves i at 1, and the next round
        // starts at 2. The value is taken as it stands, even if it begins with a dash.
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
        {
            options.templateName = takeValue();
            options.templateGiven = true;
        }
        else if (arg == "--scale")
            options.scale = parseScale(takeValue());
        else
            throw UsageError("unknown argument '" + arg + "' (see --help)");
    }
    if (!options.help && options.output.empty())
        throw UsageError("--output is required (see --help)");
    // This also means that templateName is still "Editor" whenever the plug-in's own editor is
    // drawn, which the template lookup in run relies on.
    if (options.templateGiven && options.uidesc.empty())
        throw UsageError("--template needs --uidesc: the plug-in's editor is its \"Editor\"");
    return options;
}

// Prints a failure and gives the exit status for it.
int fail(const std::string& message)
{
    std::fprintf(stderr, "korvane-snapshot: %s\n", message.c_str());
    return kExitFailure;
}

// Puts a separator before each name but the first, giving for example "Editor, About". The result
// goes into the message for a template that is not found.
std::string listTemplates(const UIDescription& description)
{
    std::string list;
    for (const std::string& name : description.templateNames())
        list += (list.empty() ? "" : ", ") + name;
    return list.empty() ? "none" : list;
}

// The plug-in's processor as a host makes it, initialised so its parameters are published and
// active; null when it cannot be made.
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
    // Takes over the reference that createInstance handed out, so the early returns below release
    // the object.
    const IPtr<Vst::IEditController> controller = owned(created);
    auto* editController = dynamic_cast<Vst::EditController*>(created);
    if (editController == nullptr || controller->initialize(nullptr) != kResultOk)
        return nullptr;
    // Set up and active, as hosts have it before they show an editor: the synth reads its
    // preset bank then, and its name field shows the selected record's name.
    auto* processor = dynamic_cast<Vst::IAudioProcessor*>(created);
    // The casts look at one object through its different interfaces and add no references; the
    // smart pointer above keeps it alive.
    auto* component = dynamic_cast<Vst::IComponent*>(created);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlockSize, kSampleRate};
    if (!processor || !component || processor->setupProcessing(setup) != kResultOk ||
        component->setActive(true) != kResultOk)
        return nullptr;
    // Unlike owned, this constructor adds a reference, so the object outlives the release of the
    // local pointer on return.
    return IPtr<Vst::EditController>(editController);
}

// Draws the editor's frame and writes the picture.
int drawAndWrite(VST3Editor& editor, const Options& options)
{
    Steinberg::ViewRect rect;
    editor.getSize(&rect);
    // The size is known once the description is loaded, so it is checked before the frame is
    // opened or any pixels are allocated.
    if (rect.getWidth() <= 0 || rect.getHeight() <= 0)
        return fail("template \"" + options.templateName + "\" has no size");
    // The limit counts points before scaling: 8192 is still accepted, and at scale 2 becomes 16384
    // pixels a side.
    if (rect.getWidth() > kMaxSidePoints || rect.getHeight() > kMaxSidePoints)
        return fail("template \"" + options.templateName + "\" is larger than " +
                    std::to_string(static_cast<int>(kMaxSidePoints)) + " points a side");
    if (editor.openHeadless() != Steinberg::kResultOk)
        return fail(editor.getLastError());
    // Warnings go to stderr and leave the exit status alone.
    for (const std::string& warning : editor.getWarnings())
        std::fprintf(stderr, "korvane-snapshot: warning: %s\n", warning.c_str());
    CImageSurface picture(rect.getWidth(), rect.getHeight(), options.scale);
    // Drawing needs the frame, so it comes before removed(). The surface keeps the pixels, and the
    // file can be written once the editor is closed.
    editor.getFrame()->drawAll(picture.context());
    editor.removed();
    if (!picture.writePNG(options.output))
        return fail("cannot write \"" + options.output + "\"");
    return 0;
}

// The folder of the bundle built beside this program.
std::filesystem::path bundleResourcesBesideTheTool()
{
    std::error_code error;
    // The link names the real executable, whatever the working directory or the way it was
    // started. With the error argument a failure does not throw but gives an empty path, and the
    // result is then relative to the working directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path() / "Korvane.vst3" / "Contents" / "Resources";
}

// The product's editor: the view the processor makes for a host, or with --uidesc the same
// editor class on that description. Null when the plug-in makes no editor.
IPtr<VST3Editor> makeEditor(Steinberg::Vst::EditController& controller, const Options& options)
{
    if (options.uidesc.empty())
    {
        Steinberg::IPlugView* view = controller.createView(Steinberg::Vst::ViewType::kEditor);
        auto* editor = dynamic_cast<VST3Editor*>(view);
        if (!editor)
        {
            // A view of another class still carries a reference that belongs to this caller.
            if (view)
                view->release();
            return nullptr;
        }
        editor->setResourceFolder(bundleResourcesBesideTheTool().string());
        return owned(editor);
    }
    auto* processor = dynamic_cast<Deva2DEV3::Processor*>(&controller);
    if (!processor || !processor->plugIn())
        return nullptr;
    // The path is split because the editor takes the file name and its folder separately:
    // "skins/a.uidesc" becomes "a.uidesc" in "skins".
    const std::filesystem::path uidesc(options.uidesc);
    auto* editor = new VST3EditorKiv(processor, options.templateName, uidesc.filename().string());
    // This editor is built directly rather than through createView, so the knob mode and the
    // plug-in are handed over here.
    editor->m_knobMode = processor->plugIn()->m_knobMode;
    editor->setPlugIn(processor->plugIn());
    editor->setResourceFolder(uidesc.parent_path().string());
    return owned(static_cast<VST3Editor*>(editor));
}

// Each step of the chain relies on the one before it: the template can be looked up only after the
// description has loaded. Failures there set result instead of returning, so the shutdown at the
// end still runs.
int run(const Options& options)
{
    const IPtr<Steinberg::Vst::EditController> controller = createController();
    if (!controller)
        return fail("the plug-in could not be created");
    const IPtr<VST3Editor> editor = makeEditor(*controller, options);
    int result = kExitFailure;
    if (!editor)
        result = fail("the plug-in made no editor");
    else if (!editor->loadDescription())
        result = fail(editor->getLastError());
    else if (editor->getUIDescription().getTemplate(options.templateName) == nullptr)
        result = fail("no template \"" + options.templateName + "\" in the UI description " +
                      "(templates: " + listTemplates(editor->getUIDescription()) + ")");
    else
        result = drawAndWrite(*editor, options);
    // Undoes createController in reverse order: deactivate first, then terminate.
    if (auto* component = dynamic_cast<Steinberg::Vst::IComponent*>(controller.get()))
        component->setActive(false);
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
        // UsageError is itself a std::exception, so this handler must stay ahead of the general
        // one, or command line mistakes would exit with 1 instead of 2.
        std::fprintf(stderr, "korvane-snapshot: %s\n", e.what());
        return kExitUsage;
    }
    catch (const std::exception& e)
    {
        return fail(std::string("unexpected failure: ") + e.what());
    }
}
