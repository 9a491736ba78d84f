// How long the program takes from launch to the first paint of its main window, against a
// bare JUCE window launched the same way: what start-up adds beyond the framework itself.
#include "StartupBench.h"

#include "Display.h"

#include "app/AmploraApplication.h"
#include "app/MainContentComponent.h"
#include "app/SetupPanels.h"
#include "support/TestSupport.h"
#include "widgets/ColourScheme.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace
{
constexpr const char* childFlag = "--startup-child";
constexpr int launchesPerKind = 9;

/** The bare window's content: one line of text, so that it too pays for the framework's
    first-text font scan, as the program's window does. */
struct OneLineOfText final : public juce::Component
{
    void paint (juce::Graphics& g) override { g.drawText ("Bare", getLocalBounds(), juce::Justification::centred); }
};

juce::int64 nanosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::system_clock::now().time_since_epoch()).count();
}

/** The program's start-up one step at a time, each step's ms printed as "<step> <ms>": what
    the figure is made of. Later steps find what earlier ones made (templates, link, fonts). */
void printSteps()
{
    auto start = juce::Time::getMillisecondCounterHiRes();
    const auto step = [&start] (const char* name)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        std::printf ("%s %.3f\n", name, now - start);
        start = now;
    };

    // As the application object does, the templates come first: a worker parses them.
    const juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    step ("templates: parsing started");
    juce::Desktop::getInstance();
    step ("the framework's desktop (display connection)");
    ColourScheme::applyColourScheme (juce::LookAndFeel::getDefaultLookAndFeel());
    step ("look-and-feel");
    templates->GetArrayOf (ApplicationTemplates);
    step ("templates: waiting for the rest of the parse");
    const juce::SharedResourcePointer<AmploraCom> link;
    step ("device link");
    {
        juce::Image image (juce::Image::RGB, 64, 16, true);
        juce::Graphics g (image);
        g.drawText ("Amplora", image.getBounds(), juce::Justification::left);
    }
    step ("first text (the framework lists the system's fonts)");
    AmploraApplication::MainWindow window;
    step ("window and content");
    window.getPeer()->performAnyPendingRepaintsNow();
    step ("first paint");

    // Part of "window and content": what the four setup panels of one card cost on their own.
    juce::XmlElement device (*templates->GetDeviceTemplate (1));
    juce::OwnedArray<SetupComponent> panels;
    makeSetupPanels (panels, device, *templates, DeviceInfo::getDeviceInfo (1));
    step ("(within window and content) the setup panels of a KORVA M, built once more");
}

/** Opens the window, paints it at once and returns the time since launch in ms; 0 after
    printing the steps. */
double openAndPaint (const juce::String& kind, juce::int64 launchedNs)
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::SharedResourcePointer<BinaryXmlWrapper>> templates;
    std::unique_ptr<juce::DocumentWindow> window;

    if (kind == "steps")
    {
        printSteps();
        return 0.0;
    }

    if (kind == "program")
    {
        // What the program's application object and its initialise do.
        templates = std::make_unique<juce::SharedResourcePointer<BinaryXmlWrapper>>();
        ColourScheme::applyColourScheme (juce::LookAndFeel::getDefaultLookAndFeel());
        window = std::make_unique<AmploraApplication::MainWindow>();
    }
    else
    {
        window = std::make_unique<juce::DocumentWindow> ("Bare", juce::Colours::lightgrey, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setContentOwned (new OneLineOfText(), false);
        window->centreWithSize (1024, 600);
        window->setVisible (true);
    }

    auto* peer = window->getPeer();

    if (peer == nullptr)
        return -1.0;

    peer->performAnyPendingRepaintsNow();
    return (double) (nanosecondsNow() - launchedNs) / 1.0e6;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

bool RunStartupChildIfAsked (int argc, char* argv[], int& exitCode)
{
    if (argc != 4 || juce::String (argv[1]) != childFlag)
        return false;

    // The framework reports the X errors it recovers from on stderr; the parent reads stdout.
    std::freopen ("/dev/null", "w", stderr);
    const auto ms = openAndPaint (argv[2], juce::String (argv[3]).getLargeIntValue());

    if (ms > 0.0)
        std::printf ("%.3f\n", ms);

    exitCode = ms < 0.0 ? 1 : 0;
    return true;
}

bool RunStartupBench()
{
    const auto thisProgram = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    if (! HasDisplay())
    {
        std::puts ("start-up: skipped, no X display (scripts/bench runs it under Xvfb)");
        return true;
    }

    // An empty documents folder and no version service: the window's own work, no network.
    const auto home = amplora::test::createUniqueTemporaryFolder ("amplora-startup-bench");
    std::vector<double> times[2];
    const char* kinds[2] = { "program", "bare" };
    bool allPainted = true;

    for (int launch = 0; launch < launchesPerKind; ++launch)
    {
        for (int k = 0; k < 2; ++k)
        {
            juce::ChildProcess child;
            const juce::StringArray command { "env", "-u", "AMPLORA_VERSION_SERVICE_HOST", "HOME=" + home.getFullPathName(), thisProgram, childFlag, kinds[k], juce::String (nanosecondsNow()) };

            const bool ran = child.start (command, juce::ChildProcess::wantStdOut) && child.waitForProcessToFinish (60000);
            const auto output = child.readAllProcessOutput().trim();

            if (! ran || child.getExitCode() != 0 || output.isEmpty())
            {
                allPainted = false;
                continue;
            }

            times[k].push_back (output.getDoubleValue());
        }
    }

    if (! allPainted || times[0].empty() || times[1].empty())
    {
        std::puts ("start-up: FAILED, a window did not open or paint");
        home.deleteRecursively();
        return false;
    }

    // Where the program's time goes: the median of each step over a few launches.
    std::map<juce::String, std::vector<double>> steps;
    juce::StringArray stepOrder;

    for (int launch = 0; launch < 5; ++launch)
    {
        juce::ChildProcess child;
        const juce::StringArray command { "env", "-u", "AMPLORA_VERSION_SERVICE_HOST", "HOME=" + home.getFullPathName(), thisProgram, childFlag, "steps", "0" };

        if (! child.start (command, juce::ChildProcess::wantStdOut))
            continue;

        for (const auto& line : juce::StringArray::fromLines (child.readAllProcessOutput().trim()))
        {
            const auto name = line.upToLastOccurrenceOf (" ", false, false);
            stepOrder.addIfNotAlreadyThere (name);
            steps[name].push_back (line.fromLastOccurrenceOf (" ", false, false).getDoubleValue());
        }

        child.waitForProcessToFinish (60000);
    }

    const auto program = median (times[0]);
    const auto bare = median (times[1]);
    std::printf ("start-up: launch to first paint, median of %d: main window with its setup panels %.1f ms, bare DocumentWindow with one line of text %.1f ms: ratio %.2f (aim: at most 1.5)\n",
                 launchesPerKind,
                 program,
                 bare,
                 program / bare);

    for (const auto& name : stepOrder)
        std::printf ("          %6.1f ms  %s\n", median (steps[name]), name.toRawUTF8());

    home.deleteRecursively();
    return true;
}
