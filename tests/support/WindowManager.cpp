/*
 * Answers test questions about the X desktop by running the xprop, xwininfo and xdotool tools and
 * parsing their text. run executes one command and returns its output. numbersOf pulls the numeric
 * values out of an xprop line, and valueAfter takes one figure out of xwininfo text. The public
 * queries build on these helpers, with 0 or an empty result standing for absent or failed. clickAt
 * is the only call that acts, and it does so only after isOnADisplayOfItsOwn agrees.
 */
#include "support/WindowManager.h"

#include "support/RunAgain.h"

namespace amplora::test
{
bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}
} // namespace amplora::test

namespace amplora::test::WindowManager
{
namespace
{
    juce::String run (const juce::StringArray& command)
    {
        juce::ChildProcess process;

        // A tool that cannot be started reads as empty output, which the callers here turn into 0
        // or no numbers.
        if (! process.start (command))
            return {};

        // The output is read to the end before waiting, and the wait is capped at 5 s.
        auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (5000);
        return output;
    }

    /** The numbers after the '#' (or else the '=') of one xprop line, decimal or hexadecimal. */
    juce::Array<juce::uint64> numbersOf (const juce::String& line)
    {
        juce::Array<juce::uint64> numbers;
        // '#' is checked first: "window id # 0x3a00007" gives 0x3a00007, and "= 0, 0, 28, 0" gives
        // four numbers. A property that is not set has neither sign, so the list comes out empty.
        const auto list = line.containsChar ('#') ? line.fromFirstOccurrenceOf ("#", false, false) : line.fromFirstOccurrenceOf ("=", false, false);

        for (auto item : juce::StringArray::fromTokens (list, ",", {}))
        {
            item = item.trim();

            // Tokens that are neither 0x hex nor plain digits are skipped.
            if (item.startsWithIgnoreCase ("0x"))
                numbers.add ((juce::uint64) item.substring (2).getHexValue64());
            else if (item.containsOnly ("0123456789") && item.isNotEmpty())
                numbers.add ((juce::uint64) item.getLargeIntValue());
        }

        return numbers;
    }

    int valueAfter (const juce::String& text, const juce::String& label)
    {
        // Gives 0 when the label is missing.
        return text.fromFirstOccurrenceOf (label, false, false).trim().getIntValue();
    }
} // namespace

bool isRunning()
{
    // Without DISPLAY there is no X server to ask.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return false;

    // A manager that has gone leaves the root's property behind, naming a window gone too.
    const auto named = numbersOf (run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }));

    if (named.size() != 1)
        return false;

    // The named window must carry the same property, pointing at itself.
    const auto self = numbersOf (run ({ "xprop", "-id", "0x" + juce::String::toHexString ((juce::int64) named[0]), "_NET_SUPPORTING_WM_CHECK" }));
    return self.size() == 1 && self[0] == named[0];
}

juce::uint64 idOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

juce::Array<juce::uint64> stackingOrder()
{
    return numbersOf (run ({ "xprop", "-root", "_NET_CLIENT_LIST_STACKING" }));
}

juce::uint64 ownerOf (juce::uint64 window)
{
    const auto ids = numbersOf (run ({ "xprop", "-id", "0x" + juce::String::toHexString ((juce::int64) window), "WM_TRANSIENT_FOR" }));
    return ids.size() == 1 ? ids.getFirst() : 0;
}

juce::uint64 activeWindow()
{
    const auto ids = numbersOf (run ({ "xprop", "-root", "_NET_ACTIVE_WINDOW" }));
    return ids.isEmpty() ? 0 : ids.getFirst();
}

juce::Point<int> closeButtonOf (const juce::Component& window)
{
    const auto id = juce::String::toHexString ((juce::int64) idOf (window));
    const auto extents = numbersOf (run ({ "xprop", "-id", "0x" + id, "_NET_FRAME_EXTENTS" }));

    // The extents are left, right, top and bottom; a zero top band means there is no title bar to
    // click.
    if (extents.size() != 4 || extents[2] == 0)
        return {};

    const auto info = run ({ "xwininfo", "-id", "0x" + id });
    const int left = valueAfter (info, "Absolute upper-left X:");
    const int top = valueAfter (info, "Absolute upper-left Y:");
    const int width = valueAfter (info, "Width:");
    // Example: left 100, width 400, right extent 0 and top 28 give x = 100 + 400 + 0 - 14 - 2 =
    // 484 and y = top - 14.
    const int titleHeight = (int) extents[2];

    // The title bar's buttons are squares of about its height; the close button is last.
    return { left + width + (int) extents[1] - titleHeight / 2 - 2, top - titleHeight / 2 };
}

bool clickAt (juce::Point<int> screenPosition)
{
    if (! isOnADisplayOfItsOwn())
        return false;

    juce::ChildProcess process;
    // xdotool runs its chained commands in order, pausing 0.1 s between the move and the click.
    // The result is true only when it finished within 5 s with exit code 0.
    return process.start (juce::StringArray { "xdotool", "mousemove", juce::String (screenPosition.x), juce::String (screenPosition.y), "sleep", "0.1", "click", "1" })
           && process.waitForProcessToFinish (5000) && process.getExitCode() == 0;
}
} // namespace amplora::test::WindowManager
