/*
 * Works on the X display through a connection of its own: sends pointer events, finds and closes
 * windows, and reads pixels back from the screen. The connection opened in the constructor is
 * shared by all methods, and each tests for it, so a driver without a display returns false, 0 or
 * an empty result. A caller finds a window by its title first, then uses the returned id for
 * requestClose or getWindowProcess and the bounds to turn editor points into screen points.
 * editorPointerScript needs no connection; it only computes the steps to play.
 */
#include "EditorDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

/** The window's title: WM_NAME as its bytes, which JUCE stores as UTF-8 (XFetchName takes only
    Latin-1 titles). */
juce::String windowName (Display* d, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    juce::String name;

    // The length is given in 32-bit units, so 1024 reads at most 4096 bytes of title. Format 8 is
    // required because the data is then taken as bytes.
    if (XGetWindowProperty (d, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                            &data)
            == Success
        && data != nullptr && format == 8)
        name = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) count);

    // The server can return data of another format, which is not used but still has to be freed.
    if (data != nullptr)
        XFree (data);

    return name;
}
} // namespace

EditorDriver::EditorDriver()
{
    auto* opened = XOpenDisplay (nullptr);

    // The null display stays as the mark of a failed opening, which the other methods test.
    if (opened == nullptr)
        return;

    display = opened;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    hasXTest = XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor) != 0;
}

EditorDriver::~EditorDriver()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool EditorDriver::moveTo (juce::Point<int> screen)
{
    if (! isReady())
        return false;

    // Screen -1 means the one the pointer is on. Xlib buffers its requests, so without the flush
    // the event could wait until some later call.
    const auto sent = XTestFakeMotionEvent (asDisplay (display), -1, screen.x, screen.y, CurrentTime) != 0;
    XFlush (asDisplay (display));
    return sent;
}

bool EditorDriver::setButton (int button, bool isDown)
{
    if (! isReady())
        return false;

    const auto sent = XTestFakeButtonEvent (asDisplay (display), (unsigned int) button, isDown ? True : False,
                                            CurrentTime)
                      != 0;
    XFlush (asDisplay (display));
    return sent;
}

void EditorDriver::sync()
{
    if (display != nullptr)
        XSync (asDisplay (display), False);
}

namespace
{
/** The first viewable window with this name among `window`'s children and, down to `depth` levels,
    their children: a window manager puts each top-level window into a frame of its own. */
Window findNamedWindow (Display* d, Window window, const juce::String& name, int depth)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
        return 0;

    // All children at this level are tried before any of their own children, so a window directly
    // below the root wins over one inside a frame. XQueryTree lists them bottom to top, so among
    // equal names the lowest in the stack is found.
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};

        if (windowName (d, children[i]) == name && XGetWindowAttributes (d, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = children[i];
    }

    // From the root with depth 3, the search reaches children, grandchildren and
    // great-grandchildren, and goes no deeper.
    for (unsigned int i = 0; i < count && found == 0 && depth > 1; ++i)
        found = findNamedWindow (d, children[i], name, depth - 1);

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace

unsigned long EditorDriver::findTopLevelWindow (const juce::String& name, juce::Rectangle<int>& bounds)
{
    if (display == nullptr)
        return 0;

    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);
    const auto found = findNamedWindow (d, root, name, 3);
    XWindowAttributes attributes {};

    if (found == 0 || XGetWindowAttributes (d, found, &attributes) == 0)
        return 0;

    // Inside a frame the window's position is the frame's; the screen's is the root's.
    int x = attributes.x, y = attributes.y;
    Window child = 0;
    // Translates the window's own origin (0, 0) into root coordinates, which replaces the
    // frame-relative position read above.
    XTranslateCoordinates (d, found, root, 0, 0, &x, &y, &child);
    bounds = { x, y, attributes.width, attributes.height };
    return found;
}

bool EditorDriver::requestClose (unsigned long window)
{
    if (display == nullptr || window == 0)
        return false;

    auto* d = asDisplay (display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    // A WM_PROTOCOLS message carries the requested protocol in its first long and a timestamp in
    // the second. The program itself decides what to do with it, so true means that the request
    // went out, not that the window closed.
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const auto sent = XSendEvent (d, window, False, NoEventMask, &event) != 0;
    XFlush (d);
    return sent;
}

int EditorDriver::getWindowProcess (unsigned long window)
{
    if (display == nullptr || window == 0)
        return 0;

    auto* d = asDisplay (display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int pid = 0;

    if (XGetWindowProperty (d, window, XInternAtom (d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                            &format, &count, &after, &data)
            == Success
        && data != nullptr && format == 32 && count == 1)
        pid = (int) *reinterpret_cast<const unsigned long*> (data);

    if (data != nullptr)
        XFree (data);

    return pid;
}

juce::Rectangle<int> EditorDriver::getScreenBounds() const
{
    if (display == nullptr)
        return {};

    XWindowAttributes attributes {};
    XGetWindowAttributes (asDisplay (display), DefaultRootWindow (asDisplay (display)), &attributes);
    return { 0, 0, attributes.width, attributes.height };
}

juce::Image EditorDriver::grab (juce::Rectangle<int> wanted)
{
    // XGetImage fails the whole connection for an area beyond the root window.
    const auto area = wanted.getIntersection (getScreenBounds());

    // Without a display the screen bounds are empty, and so is the intersection.
    if (display == nullptr || area.isEmpty())
        return {};

    auto* d = asDisplay (display);
    // Reading from the root window yields what the screen shows, including other windows that
    // cover the area.
    auto* image = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                             (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
    // The shift is the number of zero bits below the mask: a red mask of 0xff0000 gives 16. The
    // count is undefined for 0, so an absent mask takes the usual 16, 8 and 0 instead. The cast to
    // 8 bits below then drops the channels above.
    const auto redShift = image->red_mask != 0 ? __builtin_ctzl (image->red_mask) : 16;
    const auto greenShift = image->green_mask != 0 ? __builtin_ctzl (image->green_mask) : 8;
    const auto blueShift = image->blue_mask != 0 ? __builtin_ctzl (image->blue_mask) : 0;

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = XGetPixel (image, x, y);
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (p >> redShift), (juce::uint8) (p >> greenShift), (juce::uint8) (p >> blueShift)));
        }

    XDestroyImage (image);
    return result;
}

std::vector<PointerStep> editorPointerScript (int w, int h)
{
    using K = PointerStep::Kind;
    std::vector<PointerStep> steps;
    const auto add = [&] (K kind, int x, int y) { steps.push_back ({ kind, { x, y } }); };

    // The stage area runs from x = 310 to w - 260 and from y = 82 to h - 258. New sources stand in
    // a row 15 pixels above its middle at the default zoom, the first one at the centre line
    // (later ones to its right, on top): it is grabbed a little left of its centre.
    const auto stageCentreX = 310 + (w - 570) / 2;
    // For an editor of 1000 by 800 the stage spans x 310 to 740 and y 82 to 542, so its centre is
    // at (525, 312) and the first source is grabbed at (521, 297).
    const auto firstSourceY = 82 + (h - 340) / 2 - 15;
    const auto firstSourceX = stageCentreX - 4;

    add (K::move, firstSourceX, firstSourceY);
    add (K::press, firstSourceX, firstSourceY);

    // Six small moves rather than one jump; the last lands 36 pixels left and 24 down, exactly
    // where the button is released.
    for (int i = 1; i <= 6; ++i)
        add (K::move, firstSourceX - 6 * i, firstSourceY + 4 * i);

    add (K::release, firstSourceX - 36, firstSourceY + 24);

    // Right of and below the centre: (645, 392) in an editor of 1000 by 800.
    const auto wheelAt = juce::Point<int> (stageCentreX + 120, 82 + (h - 340) / 2 + 80);
    add (K::move, wheelAt.x, wheelAt.y);
    add (K::wheelUp, wheelAt.x, wheelAt.y);
    add (K::wheelDown, wheelAt.x, wheelAt.y);

    // The room gallery's right arrow, in the global column.
    add (K::move, w - 37, 141);
    add (K::press, w - 37, 141);
    add (K::release, w - 37, 141);

    // The first mixer strip's fader thumb, dragged up.
    const auto faderX = w - 170;
    add (K::move, faderX, 673);
    add (K::press, faderX, 673);

    // Four moves of 8 pixels end at 673 - 32 = 641, the point of the release.
    for (int i = 1; i <= 4; ++i)
        add (K::move, faderX, 673 - 8 * i);

    add (K::release, faderX, 641);

    // The gear at the toolbar's right end, then the panel's CLOSE.
    const auto gear = juce::Point<int> (w - 20 - 13, 56 + 12);
    add (K::move, gear.x, gear.y);
    add (K::press, gear.x, gear.y);
    add (K::release, gear.x, gear.y);
    // This point is computed from the editor's centre, (237, 260) at 1000 by 800. It comes last
    // because the panel is there only after the click on the gear.
    const auto close = juce::Point<int> (w / 2 - 300 + 2 + 35, h / 2 - 155 + 1 + 14);
    add (K::move, close.x, close.y);
    add (K::press, close.x, close.y);
    add (K::release, close.x, close.y);
    return steps;
}
