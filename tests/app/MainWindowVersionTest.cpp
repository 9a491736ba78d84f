/*
 * Checks how the main content reacts to the version service's answer, using a LocalHttpServer on
 * this machine whose host is placed in the environment before the window is built.
 * WindowWithVersionService ties the server, that variable, a temporary home and scripted message
 * boxes to the lifetime of one window. The table covers no service, an up-to-date revision, newer
 * revisions, a revision older than the earliest compatible one, and an answer that cannot be
 * understood. When the link shows, the label gives up the right half of its row to it. A snapshot
 * records the window with the link shown.
 */
#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/Snapshots.h"
#include "support/TestSupport.h"
#include "update/LocalHttpServer.h"

using amplora::test::ScopedTemporaryHome;

namespace
{
/** The service's answer offering these revisions. */
juce::String versionsAnswer (int earliest, int latest)
{
    // The reply is a 200 whose body reports the earliest compatible and latest revisions, for
    // example 900 and 930.
    return LocalHttpServer::answer (200,
                                    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                                    "<KorvaGetVersionsAndInfoResponse xmlns=\"http://tempuri.org/\"><KorvaGetVersionsAndInfoResult xmlns:a=\"http://tempuri.org/data\">"
                                        + ("<a:EarliestCompatibleVersion>" + juce::String (earliest) + "</a:EarliestCompatibleVersion>")
                                        + ("<a:LatestVersion>" + juce::String (latest) + "</a:LatestVersion>")
                                        + "</KorvaGetVersionsAndInfoResult></KorvaGetVersionsAndInfoResponse></s:Body></s:Envelope>");
}

/** A version service on this machine named in the environment (or none), for one window. */
struct WindowWithVersionService
{
    explicit WindowWithVersionService (std::optional<juce::String> answer)
    {
        if (answer)
        {
            server = std::make_unique<LocalHttpServer> (LocalHttpServer::always (*answer));
            ::setenv (librarian::ServiceInterface::Service::HostVariable, server->getHost().toRawUTF8(), 1);
        }

        // The window is built only after the variable is set, because each case reads the link
        // right after construction.
        window = std::make_unique<MainContentComponent> (boxes);
    }

    // Clearing the variable means a following case without an answer finds no service at all.
    ~WindowWithVersionService() { ::unsetenv (librarian::ServiceInterface::Service::HostVariable); }

    // Members are destroyed in reverse order, so the window goes before the server, the message
    // boxes and the home it relied on.
    ScopedTemporaryHome home;
    amplora::test::ScriptedMessageBoxes boxes;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<MainContentComponent> window;
};

class MainWindowVersion : public ::testing::Test
{
    // The service runs locally: a proxy named in the environment must not stand in between.
    void SetUp() override { ::setenv ("no_proxy", "127.0.0.1", 1); }
};
} // namespace

TEST_F (MainWindowVersion, NewerVersionShowsTheRedLinkBesideTheVersion)
{
    const struct
    {
        const char* name;
        std::optional<juce::String> answer;
        bool linkShown;
    } cases[] = {
        { "no service", std::nullopt, false },
        { "up to date", versionsAnswer (900, 927), false },
        { "a later revision exists", versionsAnswer (900, 930), true },
        { "this revision is too old", versionsAnswer (928, 930), true },
        { "an answer not understood", LocalHttpServer::answer (404, "<html/>"), false },
    };

    // Each case builds and tears down its own server and window, so no answer carries over into
    // the next case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WindowWithVersionService w (c.answer);
        auto& window = *w.window;
        auto& link = window.getNewVersionLink();
        auto& label = window.getVersionLabel();

        EXPECT_EQ (label.getText(), "v1.5.0r927");
        EXPECT_EQ (link.isVisible(), c.linkShown);

        if (c.linkShown)
        {
            // With the link shown, the label fills the left 512 pixels, right-aligned, and the
            // link begins at x 512; without it, the label spans all 1024 pixels, centred.
            EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 584, 512, 10));
            EXPECT_EQ (label.getJustificationType(), juce::Justification::centredRight);
            EXPECT_EQ (link.getButtonText(), "New version available!");
            EXPECT_EQ (link.getPosition(), juce::Point<int> (512, 582));
            EXPECT_GT (link.getWidth(), 0);
            EXPECT_LT (link.getWidth(), 512) << "shrunk to its text";
            EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), juce::Colours::red);
        }
        else
        {
            EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 584, 1024, 14));
            EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        }
    }
}

TEST (Snapshots, MainWindowWithNewVersionLink)
{
    ::setenv ("no_proxy", "127.0.0.1", 1);
    WindowWithVersionService w (versionsAnswer (900, 930));
    amplora::test::snapshot (*w.window, "MainWindow-newVersionLink");
}
