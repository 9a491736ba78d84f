/*
 * Reads back what the X server shows of a window, over a connection of its own, with Xlib
 * functions looked up at run time. shownOnScreen checks that the window is viewable, clips the
 * area to it and moves it to root coordinates. It then finds the window's top-level frame with
 * topOf and asks isCovered whether anything stacked above overlaps. Only then does it take the
 * pixels and turn each masked value into RGB. keepAboveOtherPrograms sends the window manager a
 * state request, countDifferingPixels compares two images, and BusyMachine loads every core and
 * lowers the calling thread's priority until it is destroyed.
 */
#include "support/ScreenPixels.h"

#include "widgets/X11Library.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace amplora::test
{
namespace
{
    /** The calls used here, null without the library. */
    struct Xlib
    {
        // Every function is looked up when an Xlib is built; isComplete must hold before any is
        // called, since a missing one stays null.
        decltype (&XQueryTree) queryTree = X11Library::function<decltype (&XQueryTree)> ("XQueryTree");
        decltype (&XGetWindowAttributes) getAttributes = X11Library::function<decltype (&XGetWindowAttributes)> ("XGetWindowAttributes");
        decltype (&XTranslateCoordinates) translate = X11Library::function<decltype (&XTranslateCoordinates)> ("XTranslateCoordinates");
        decltype (&XGetImage) getImage = X11Library::function<decltype (&XGetImage)> ("XGetImage");
        decltype (&XFree) free = X11Library::function<decltype (&XFree)> ("XFree");
        decltype (&XSync) sync = X11Library::function<decltype (&XSync)> ("XSync");
        decltype (&XSetErrorHandler) setErrorHandler = X11Library::function<decltype (&XSetErrorHandler)> ("XSetErrorHandler");
        decltype (&XInternAtom) internAtom = X11Library::function<decltype (&XInternAtom)> ("XInternAtom");
        decltype (&XSendEvent) sendEvent = X11Library::function<decltype (&XSendEvent)> ("XSendEvent");

        bool isComplete() const
        {
            return queryTree != nullptr && getAttributes != nullptr && translate != nullptr && getImage != nullptr
                   && free != nullptr && sync != nullptr && setErrorHandler != nullptr && internAtom != nullptr && sendEvent != nullptr;
        }
    };

    /** A window that goes while it is read must not end the test through Xlib's default
        error handler: errors count, and the reading gives up. */
    class ScopedErrorTrap
    {
    public:
        explicit ScopedErrorTrap (const Xlib& x) : m_x (x)
        {
            // An Xlib error handler is a bare function pointer with no user data, so the
            // captureless lambda can only reach a static count; resetting it here keeps earlier
            // traps' errors out.
            errors() = 0;
            m_previous = m_x.setErrorHandler ([] (Display*, XErrorEvent*) -> int
                                              { ++errors(); return 0; });
        }

        // Restores whatever handler was installed before, so traps nest in construction order.
        ~ScopedErrorTrap() { m_x.setErrorHandler (m_previous); }

        bool failed (Display* display) const
        {
            // Errors come back asynchronously; XSync makes the server answer every request sent so
            // far, so their errors have reached the handler before the count is read. False keeps
            // queued events.
            m_x.sync (display, False);
            return errors() > 0;
        }

    private:
        static int& errors()
        {
            static int count = 0;
            return count;
        }

        const Xlib& m_x;
        XErrorHandler m_previous = nullptr;
    };

    /** The child of the root window that holds this window: its frame, when the window
        manager gave it one. */
    ::Window topOf (const Xlib& x, Display* display, ::Window window)
    {
        // Climbs parent by parent until the parent is the root: a window in a frame under the root
        // gives the frame, one directly under the root gives itself.
        for (;;)
        {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            // A failed query, such as for a window that has gone, gives 0.
            if (x.queryTree (display, window, &root, &parent, &children, &count) == 0)
                return 0;

            // XQueryTree allocates the children list; only the parent is needed, so each list is
            // freed at once.
            if (children != nullptr)
                x.free (children);

            if (parent == root || parent == 0)
                return window;

            window = parent;
        }
    }

    /** True when a viewable window stacked above `top` overlaps the area (root coordinates). */
    bool isCovered (const Xlib& x, Display* display, ::Window top, juce::Rectangle<int> area)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        // When the root's children cannot be listed the area counts as covered, so shownOnScreen
        // returns a null image.
        if (x.queryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return true;

        bool above = false, covered = false;

        // Bottom to top.
        for (unsigned int i = 0; i < count && ! covered; ++i)
        {
            // Only windows after top in the root's list are above it.
            if (children[i] == top)
            {
                above = true;
                continue;
            }

            XWindowAttributes attributes {};

            // The x and y are the outer corner, and the border lies on both sides: a 100×50 window
            // at (10,20) with border 1 covers 102×52 from (10,20).
            if (above && x.getAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                covered = area.intersects (juce::Rectangle<int> { attributes.x, attributes.y, attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width });
        }

        if (children != nullptr)
            x.free (children);

        return covered;
    }

    // Counts the zero bits below the mask's lowest set bit: 0xff0000 gives 16, 0x00ff00 gives 8,
    // and 0 gives 0.
    int shiftOf (unsigned long mask)
    {
        int shift = 0;

        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }

        return shift;
    }
} // namespace

juce::Image shownOnScreen (const juce::Component& window, juce::Rectangle<int> area)
{
    const Xlib x;
    auto* peer = window.getPeer();
    const X11Library::Connection connection;
    auto* display = connection.get();

    if (display == nullptr || peer == nullptr || ! x.isComplete())
        return {};

    const auto handle = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    // From here to the return, every X error is counted instead of reaching Xlib's default
    // handler.
    const ScopedErrorTrap trap (x);

    XWindowAttributes attributes {};

    if (x.getAttributes (display, handle, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    // The window's own bounds start at 0,0: (-5,0,50,50) on a 40×30 window becomes (0,0,40,30).
    area = area.getIntersection ({ attributes.width, attributes.height });

    int rootX = 0, rootY = 0;
    ::Window child = 0;

    // Root coordinates are needed because isCovered compares with the positions of the root's
    // children.
    if (area.isEmpty() || x.translate (display, handle, DefaultRootWindow (display), area.getX(), area.getY(), &rootX, &rootY, &child) == 0)
        return {};

    if (isCovered (x, display, topOf (x, display, handle), area.withPosition (rootX, rootY)))
        return {};

    // ZPixmap gives one value per pixel, split into channels by the image's red, green and blue
    // masks.
    auto* shown = x.getImage (display, handle, area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    // An image taken from a window that went meanwhile is not used, even when one came back.
    if (trap.failed (display) || shown == nullptr)
    {
        if (shown != nullptr)
            XDestroyImage (shown);

        return {};
    }

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const int redShift = shiftOf (shown->red_mask), greenShift = shiftOf (shown->green_mask), blueShift = shiftOf (shown->blue_mask);
    // Scales each channel to 0–255 whatever its width: for mask 0xf800 (shift 11), a field of 31
    // gives 255 and 16 gives 131.
    const auto channel = [] (unsigned long pixel, unsigned long mask, int shift)
    { return (juce::uint8) (((pixel & mask) >> shift) * 255 / (mask >> shift)); };

    for (int py = 0; py < area.getHeight(); ++py)
    {
        for (int px = 0; px < area.getWidth(); ++px)
        {
            const auto pixel = XGetPixel (shown, px, py);
            image.setPixelAt (px, py, juce::Colour (channel (pixel, shown->red_mask, redShift), channel (pixel, shown->green_mask, greenShift), channel (pixel, shown->blue_mask, blueShift)));
        }
    }

    XDestroyImage (shown);
    return image;
}

bool keepAboveOtherPrograms (const juce::Component& window)
{
    const Xlib x;
    auto* peer = window.getPeer();
    const X11Library::Connection connection;
    auto* display = connection.get();

    if (display == nullptr || peer == nullptr || ! x.isComplete())
        return false;

    // The window manager's protocol for the state of a shown window: add "above".
    XEvent event {};
    // Extended window manager state request: l[0] 1 adds the state, l[1] names it, l[3] 1 marks
    // the request as coming from an ordinary program.
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    event.xclient.message_type = x.internAtom (display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = (long) x.internAtom (display, "_NET_WM_STATE_ABOVE", False);
    event.xclient.data.l[3] = 1;
    // Sent to the root with these masks so that the window manager gets it. A nonzero result means
    // it was sent, not that it was honoured.
    return x.sendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    // Differing sizes count as all different, by the larger image: 10×10 against 20×5 gives 100.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    const auto near = [tolerance] (juce::uint8 p, juce::uint8 q)
    { return std::abs ((int) p - (int) q) <= tolerance; };
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            // Alpha is not compared here, unlike in countPixelsNear.
            if (! (near (p.getRed(), q.getRed()) && near (p.getGreen(), q.getGreen()) && near (p.getBlue(), q.getBlue())))
                ++count;
        }
    }

    return count;
}

namespace
{
    // setpriority with PRIO_PROCESS and a Linux thread id changes that one thread, not the whole
    // program.
    int threadId() { return (int) syscall (SYS_gettid); }

    // A higher nice value means a lower priority: the program at 10 yields to the load at 5.
    constexpr int programNice = 10, loadNice = 5;
} // namespace

// The old nice value is read before it is changed, so the destructor can put it back.
BusyMachine::BusyMachine()
    : m_tid (threadId()), m_nice (getpriority (PRIO_PROCESS, (id_t) m_tid))
{
    // The program runs below the load, and the load below everything else on the machine, so
    // that other tests running beside this one lose little.
    setpriority (PRIO_PROCESS, (id_t) m_tid, programNice);

    // One spinning thread per CPU. Each lowers its own priority first, then polls m_stop; relaxed
    // order is enough, since it only has to see true at some point.
    for (int i = 0; i < juce::SystemStats::getNumCpus(); ++i)
        m_threads.emplace_back ([this]
                                {
                                    setpriority (PRIO_PROCESS, (id_t) threadId(), loadNice);

                                    while (! m_stop.load (std::memory_order_relaxed))
                                    {
                                    } });
}

BusyMachine::~BusyMachine()
{
    // Set before joining; otherwise the spinning threads never end and join never returns.
    m_stop = true;

    for (auto& thread : m_threads)
        thread.join();

    // Raising the priority back needs the right to; without it the thread stays lower.
    setpriority (PRIO_PROCESS, (id_t) m_tid, m_nice);
}
} // namespace amplora::test
