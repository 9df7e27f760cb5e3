/*
 * Renders components offscreen, compares the images with stored PNGs, drives components with
 * synthetic mouse and key input, and builds the processors and editor that such tests run on. A
 * golden check passes the rendered image through a pixel comparison and writes PNGs only on a
 * mismatch or when an update is asked for. Input takes one of two routes: straight into a
 * component's callbacks, or through a desktop peer, followed by a drain of the message queue. The
 * fixture owns both processors and editor, and the editor has to go before the processor it was
 * built on.
 */
#include "support/UiRender.h"

#include "core/CoreTestHelpers.h"
#include "state/ParameterTable.h"
#include "support/TestSupport.h"
#include "ui/TmvUserInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tmvtest
{
juce::Image renderComponent (juce::Component& component, int w, int h)
{
    if (w > 0 && h > 0)
        component.setSize (w, h);

    // Scale 1.0 gives one image pixel per component unit, whatever the display's scale.
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return image.convertedToFormat (juce::Image::ARGB);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old PNG left here would keep its bytes
    // in front of the new ones.
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

double matchingShare (const juce::Image& a, const juce::Image& b, int maxLevels)
{
    // A null image has width 0; returning here also keeps the division at the end from being 0 /
    // 0.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getWidth() == 0)
        return 0.0;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    long matching = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y);
            const auto q = db.getPixelColour (x, y);
            // Channel values promote to int, so differences keep their sign until abs: with
            // maxLevels 2, red 100 against 102 matches and 100 against 103 does not.
            const auto close = std::abs (p.getRed() - q.getRed()) <= maxLevels
                               && std::abs (p.getGreen() - q.getGreen()) <= maxLevels
                               && std::abs (p.getBlue() - q.getBlue()) <= maxLevels
                               && std::abs (p.getAlpha() - q.getAlpha()) <= maxLevels;
            matching += close ? 1 : 0;
        }

    return (double) matching / ((double) a.getWidth() * (double) a.getHeight());
}

juce::File goldenDirectory()
{
    return juce::File (TAMVIRA_TEST_SOURCE_DIR).getChildFile ("ui/golden");
}

namespace
{
// Paints red the pixels that matchingShare counts as different and opaque black the rest. The
// loops follow the size of a, so the caller must pass images of equal size.
juce::Image diffImage (const juce::Image& a, const juce::Image& b, int maxLevels)
{
    juce::Image diff (juce::Image::ARGB, a.getWidth(), a.getHeight(), true);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const auto d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                       std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            diff.setPixelAt (x, y, d > maxLevels ? juce::Colours::red : juce::Colours::black.withAlpha ((juce::uint8) 255));
        }

    return diff;
}
} // namespace

void expectMatchesGolden (const juce::Image& image, const juce::String& name, GoldenTolerance tolerance)
{
    const auto golden = goldenDirectory().getChildFile (name + ".png");
    const char* update = std::getenv ("TAMVIRA_UPDATE_GOLDEN");

    if (update != nullptr && juce::String (update) == "1")
    {
        EXPECT_TRUE (writePng (image, golden)) << golden.getFullPathName();
        return;
    }

    const auto expected = juce::ImageFileFormat::loadFrom (golden).convertedToFormat (juce::Image::ARGB);
    // A missing or unreadable golden ends up here as an invalid image. ASSERT_TRUE returns from
    // this function only; the calling test goes on.
    ASSERT_TRUE (expected.isValid()) << "no golden " << golden.getFullPathName()
                                     << " (TAMVIRA_UPDATE_GOLDEN=1 writes it)";

    // At the default share of 0.999, a 1350 x 800 image (1080000 pixels) may differ in up to 1080
    // pixels.
    const auto share = matchingShare (image, expected, tolerance.maxLevels);

    if (share >= tolerance.minMatchingShare)
        return;

    const auto out = juce::File (TAMVIRA_TEST_BINARY_DIR).getChildFile ("ui-golden-mismatches");
    writePng (image, out.getChildFile (name + ".actual.png"));

    // Images of different sizes have a share of 0 and no pixel-by-pixel diff; only the actual
    // image is written for them.
    if (expected.getWidth() == image.getWidth() && expected.getHeight() == image.getHeight())
        writePng (diffImage (image, expected, tolerance.maxLevels), out.getChildFile (name + ".diff.png"));

    ADD_FAILURE() << name << ": " << share * 100.0 << " % of pixels match (want " << tolerance.minMatchingShare * 100.0
                  << " %); image " << image.getWidth() << "x" << image.getHeight() << ", golden " << expected.getWidth()
                  << "x" << expected.getHeight() << "; see " << out.getFullPathName();
}

//==============================================================================
MouseDriver::MouseDriver (juce::Component& targetToUse) : target (targetToUse)
{
}

// The press position and time come from the last down(), so a handler can measure a drag from its
// start. Before the first down() they are default values.
juce::MouseEvent MouseDriver::eventAt (juce::Point<float> local, juce::ModifierKeys mods, int clicks) const
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, local, mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &target,
                             &target, now, downAt, downTime, clicks, false);
}

void MouseDriver::move (juce::Point<float> local) { target.mouseMove (eventAt (local, {})); }
void MouseDriver::enter (juce::Point<float> local) { target.mouseEnter (eventAt (local, {})); }
void MouseDriver::exit (juce::Point<float> local) { target.mouseExit (eventAt (local, {})); }

void MouseDriver::down (juce::Point<float> local)
{
    // Both are stored before the event is built, since eventAt reads them; otherwise the press
    // would carry the previous press's position and time.
    downAt = local;
    downTime = juce::Time::getCurrentTime();
    target.mouseDown (eventAt (local));
}

void MouseDriver::drag (juce::Point<float> local) { target.mouseDrag (eventAt (local)); }
void MouseDriver::up (juce::Point<float> local) { target.mouseUp (eventAt (local, {})); }

void MouseDriver::click (juce::Point<float> local)
{
    down (local);
    up (local);
}

// Sends one press and release, then the double-click callback with a click count of 2; no second
// press is sent.
void MouseDriver::doubleClick (juce::Point<float> local)
{
    click (local);
    target.mouseDoubleClick (eventAt (local, juce::ModifierKeys::leftButtonModifier, 2));
}

//==============================================================================
PeerDriver::PeerDriver (juce::Component& onDesktop) : top (onDesktop), peer (*onDesktop.getPeer())
{
}

void PeerDriver::click (juce::Component& component, juce::Point<int> local)
{
    // The peer takes positions relative to the component on the desktop, so the local point is
    // converted to that component's space.
    const auto at = top.getLocalPoint (&component, local).toFloat();
    // The timestamps are made up, not read from the clock: the first click is at construction time
    // + 1000 ms, its release 10 ms later, the next click at + 2000 ms.
    time += 1000;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, time + 10);
    drainMessageQueue();
}

void PeerDriver::click (juce::Component& component)
{
    click (component, component.getLocalBounds().getCentre());
}

void PeerDriver::key (int code, juce::ModifierKeys mods)
{
    // The text character is 0, so a handler that inserts getTextCharacter() gets no text from this
    // key.
    peer.handleKeyPress (juce::KeyPress (code, mods, 0));
    drainMessageQueue();
}

//==============================================================================
EditorFixture::EditorFixture (int numInstances, bool withEditor)
{
    for (int i = 0; i < numInstances; ++i)
        addProcessor();

    if (withEditor && numInstances > 0)
        openEditor();
}

EditorFixture::~EditorFixture()
{
    closeEditor();

    // Destroys the processors from last to first, an order the vector's own destructor does not
    // promise.
    while (! processors.empty())
        processors.pop_back();
}

tmv::TmvAudioProcessor& EditorFixture::addProcessor()
{
    static const juce::uint32 colours[] = { 0xffe0533c, 0xff3c9be0, 0xff5cc45a, 0xffd9b23b, 0xffa05ad9 };
    processors.push_back (makeProcessor());
    auto& set = processors.back()->getInstanceParameters();
    // The counter does not go down on removal, so names stay unique: after two processors and one
    // removal, the next is "Instance 3". Colours repeat from the sixth on, where n = 5 gives index
    // 0.
    const auto n = namesGiven++;
    set.setValue (tmv::Parameters::pluginInstanceName, "Instance " + juce::String (n + 1));
    // The cast to a 64-bit integer keeps the value positive, so the text is eight hex digits: n =
    // 0 gives "ffe0533c".
    set.setValue (tmv::Parameters::pluginInstanceColor,
                  juce::String::toHexString ((juce::int64) colours[n % 5]).paddedLeft ('0', 8));
    return *processors.back();
}

void EditorFixture::removeProcessor (int index)
{
    // The index is not checked and must be in range; later processors move down by one.
    processors.erase (processors.begin() + index);
}

std::unique_ptr<tmv::TmvAudioProcessor> EditorFixture::takeProcessor (int index)
{
    auto taken = std::move (processors.at ((size_t) index));
    processors.erase (processors.begin() + index);
    return taken;
}

tmv::TmvUserInterface& EditorFixture::openEditor()
{
    // Closing first means the old editor is gone before the new one is built; assigning alone
    // would let both exist for a moment. At least one processor must exist.
    closeEditor();
    editorWindow = std::make_unique<tmv::TmvUserInterface> (*processors.front());
    return *editorWindow;
}

void EditorFixture::closeEditor()
{
    editorWindow.reset();
}

//==============================================================================
AssertionFailingLogger::AssertionFailingLogger()
{
    previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (this);
}

AssertionFailingLogger::~AssertionFailingLogger()
{
    // Nested loggers must be destroyed in reverse order of construction, or a destroyed one could
    // be reinstalled here.
    juce::Logger::setCurrentLogger (previous);
}

void AssertionFailingLogger::logMessage (const juce::String& message)
{
    // Other messages are dropped here, not passed on to the previous logger.
    if (message.contains ("JUCE Assertion failure"))
    {
        ++assertions;
        ADD_FAILURE() << message;
    }
}
} // namespace tmvtest
