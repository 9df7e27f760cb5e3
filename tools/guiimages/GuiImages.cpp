// tamvira_guiimages: writes the editor's built-in images as PNG, checks the committed files byte for
// byte against a fresh rendering, or writes a contact sheet of them.
//   tamvira_guiimages --out <dir>
//   tamvira_guiimages --check [<dir>]
//   tamvira_guiimages --contact-sheet <file.png> [--from <dir>]
//   tamvira_guiimages --preview <file.png> [--from <dir>]
#include "GuiImagePainter.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>

using namespace tmv::guiimages;

namespace
{
// An empty block means the encoding failed, and both callers test for it. Writing and checking
// share this function, so their bytes can be compared directly; a change in PNG compression would
// show up as a mismatch even with equal pixels.
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    if (! png.writeImageToStream (image, stream))
        return {};
    return stream.getMemoryBlock();
}

juce::File fileFor (const juce::File& directory, const GuiImageEntry& entry)
{
    return directory.getChildFile (juce::String (entry.name) + ".png");
}

int writeAll (const juce::File& directory)
{
    // An existing directory counts as success. A directory that can't be made returns 1, a file
    // that can't be written returns 2.
    if (! directory.createDirectory())
        return 1;
    for (const auto& entry : guiImageEntries())
    {
        const auto data = encodePng (paintEntry (entry));
        const auto file = fileFor (directory, entry);
        // The empty test comes first, so a failed encoding doesn't touch the file already there.
        // The first failure ends the run and leaves the files written before it in place.
        if (data.isEmpty() || ! file.replaceWithData (data.getData(), data.getSize()))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 2;
        }
        std::printf ("%s %d x %d, %lld bytes\n", file.getFullPathName().toRawUTF8(), entry.width, entry.height,
                     (long long) data.getSize());
    }
    return 0;
}

// Goes on after a mismatch, so one run names all the stale files; the exit code is 1 however many
// there are.
int checkAll (const juce::File& directory)
{
    int mismatches = 0;
    for (const auto& entry : guiImageEntries())
    {
        const auto expected = encodePng (paintEntry (entry));
        // Declared inside the loop because loadFileAsData appends to the block; a shared one would
        // still hold the previous file's bytes.
        juce::MemoryBlock committed;
        const auto file = fileFor (directory, entry);
        // Without the empty test, a failed encoding would equal an empty file and pass. A missing
        // or unreadable file counts as a mismatch too.
        if (expected.isEmpty() || ! file.loadFileAsData (committed) || committed != expected)
        {
            std::fprintf (stderr, "%s differs from a fresh rendering (rewrite with tamvira_guiimages_write)\n",
                          file.getFullPathName().toRawUTF8());
            ++mismatches;
        }
    }
    if (mismatches == 0)
        std::printf ("%d images match\n", (int) guiImageEntries().size());
    return mismatches == 0 ? 0 : 1;
}

// The images as the editor combines them, twice magnified on a piece of the background: buttons
// with letters and symbols, toggles, both faders and knobs at three values (pointer and lit arc).
juce::Image paintPreview (const std::function<juce::Image (const char*)>& image)
{
    // Layout coordinates below are in unmagnified pixels; the returned image is 760 x 400.
    constexpr int width = 380, height = 200;
    juce::Image preview (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (preview);
    // The negative offset moves the background left and up, so the piece starting at its pixel
    // (600, 40) shows behind the controls.
    g.drawImageAt (image ("backgroundImage"), -600, -40);
    // Centres the text in a box inset 3 pixels at either side and 5 from the top: a button at (10,
    // 10) of width 29 gets a 23 x 21 box at (13, 15).
    auto letter = [&g] (const char* text, juce::Colour colour, int x, int y, int w) {
        g.setColour (colour);
        g.setFont (16.0f);
        g.drawText (text, x + 3, y + 5, w - 6, 21, juce::Justification::centred, false);
    };
    g.drawImageAt (image ("buttonUpImage"), 10, 10);
    letter ("M", juce::Colours::white, 10, 10, 29);
    g.drawImageAt (image ("buttonDownImage"), 45, 10);
    letter ("S", juce::Colour (0xffffc231u), 45, 10, 29);
    g.drawImageAt (image ("buttonUpImage"), 80, 10);
    g.drawImageAt (image ("offSymbolImage"), 80, 10);
    g.drawImageAt (image ("buttonDownImage"), 115, 10);
    g.drawImageAt (image ("onSymbolImage"), 115, 10);
    g.drawImageAt (image ("buttonLargeImage"), 150, 10);
    letter ("SAVE AS", juce::Colours::white, 150, 10, 70);
    g.drawImageAt (image ("toggleOffImage"), 235, 16);
    g.drawImageAt (image ("toggleOnImage"), 260, 16);

    g.drawImageAt (image ("horizontalTrackImage"), 10, 60);
    // The top left corner lands at (68, 55), and the vertical thumb's below at (153, 96). Thumbs
    // follow their tracks so that they lie on top.
    g.drawImageAt (image ("horizontalThumbImage"), 90 - 22, 66 - 11);
    g.drawImageAt (image ("verticalTrackImage"), 160, 45);
    g.drawImageAt (image ("verticalThumbImage"), 165 - 12, 120 - 24);

    int x = 190;
    for (float value : { 0.0f, 0.5f, 0.8f })
    {
        // Restores origin and clip after each knob. setOrigin is relative to the current origin,
        // and the arc clip set below would otherwise cut off the next knob.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, 55);
        g.drawImageAt (image ("knobImage"), 0, 0);
        // Maps 0 to 1 onto a 270 degree sweep centred on straight up: 0 gives -135 degrees, 0.5
        // gives 0 and 0.8 gives 81.
        const float angle = value * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi;
        // Turns about (30, 30), the centre of the 60 x 60 arc below. The pointer is built upright
        // around x = 30, so angle 0 points up.
        const auto turn = juce::AffineTransform::rotation (angle, 30.0f, 30.0f);
        juce::Path pointer, outline;
        pointer.addRoundedRectangle (29.5f, 16.0f, 1.0f, 8.0f, 0.5f);
        outline.addRoundedRectangle (29.0f, 15.5f, 2.0f, 9.0f, 1.0f);
        g.setColour (juce::Colour (0xfffbff43u));
        g.fillPath (pointer, turn);
        g.setColour (juce::Colour (0x7ff4802au));
        g.strokePath (outline, juce::PathStrokeType (0.6f), turn);
        juce::Path arc;
        // The end is held at least 0.03 pi, or 5.4 degrees, past the start, so value 0 still shows
        // a sliver of the lit ring instead of an empty sector. The inner proportion 0 makes a
        // wedge reaching to the centre, used purely as a clip.
        arc.addPieSegment (0.0f, 0.0f, 60.0f, 60.0f, -0.75f * juce::MathConstants<float>::pi, std::max (angle, -0.72f * juce::MathConstants<float>::pi), 0.0f);
        g.reduceClipRegion (arc);
        g.setOpacity (1.0f); // images take the current colour's alpha, here the outline's
        g.drawImageAt (image ("knobRingImage"), 0, 0);
        x += 62;
    }
    // Low quality resampling at a whole factor keeps the pixels as sharp squares instead of
    // blurring them.
    return preview.rescaled (2 * width, 2 * height, juce::Graphics::lowResamplingQuality);
}

/** Every image at its own size and magnified, on the editor's background colour and on a light
    grey (to judge the transparent edges), with its name and size. */
int writeContactSheet (const juce::File& sheetFile, const juce::File& directory)
{
    constexpr int scale = 4, label = 20, margin = 16, width = 1600, height = 2400;
    juce::Image sheet (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff232425u));
    g.setFont (14.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    int x = margin, y = margin, rowHeight = 0;
    juce::Image background;
    for (const auto& entry : guiImageEntries())
    {
        // Reads the files in the directory and paints nothing afresh, so the sheet shows what is
        // stored there. A missing one ends the run before the sheet file is opened.
        const auto image = juce::ImageFileFormat::loadFrom (fileFor (directory, entry));
        if (image.isNull())
            return 2;
        // Too wide for a cell at four times its size, so it is kept for the section below the
        // rows.
        if (entry.width > 200)
        {
            background = image;
            continue;
        }
        // Room for two magnified copies, two gaps of 8 and one copy at actual size: 29 pixels wide
        // gives 232 + 16 + 29 = 277. The minimum of 200 leaves space for the caption of a small
        // image.
        const int cellWidth = std::max (entry.width * scale * 2 + 16 + entry.width, 200);
        // Starts a new row when the cell would cross the right edge. The row just ended was as
        // high as its tallest image, so the maximum starts again from 0.
        if (x + cellWidth > width)
        {
            x = margin;
            y += rowHeight + label + margin;
            rowHeight = 0;
        }
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (entry.name) + "  " + juce::String (entry.width) + " x " + juce::String (entry.height),
                    x, y, cellWidth, label, juce::Justification::centredLeft);
        const int top = y + label;
        // The grey goes under the second magnified copy; the first and the actual size copy stay
        // on the editor's background colour.
        g.setColour (juce::Colour (0xffb0b0b0u));
        g.fillRect (x + entry.width * scale + 8, top, entry.width * scale, entry.height * scale);
        g.drawImage (image, x, top, entry.width * scale, entry.height * scale, 0, 0, entry.width, entry.height);
        g.drawImage (image, x + entry.width * scale + 8, top, entry.width * scale, entry.height * scale, 0, 0, entry.width, entry.height);
        g.drawImageAt (image, x + 2 * entry.width * scale + 16, top);
        rowHeight = std::max (rowHeight, entry.height * scale);
        x += cellWidth + margin;
    }
    const int top = y + rowHeight + 2 * label + margin;
    g.setColour (juce::Colours::white);
    g.drawText ("backgroundImage 1600 x 1000, half size", margin, top - label, 400, label, juce::Justification::centredLeft);
    g.drawImage (background, margin, top, 800, 500, 0, 0, background.getWidth(), background.getHeight());
    g.drawText ("top centre at full size, levels stretched six times", margin + 816, top - label, 400, label,
                juce::Justification::centredLeft);
    // A clipped image shares its pixels with the source, so the copy keeps the stretching out of
    // the background itself.
    auto crop = background.getClippedImage ({ 700, 0, 360, 500 }).createCopy();
    for (int cy = 0; cy < crop.getHeight(); ++cy)
        for (int cx = 0; cx < crop.getWidth(); ++cx)
        {
            const auto c = crop.getPixelAt (cx, cy);
            // Spreads the dark levels 20 to 62 over nearly the full range: 20 becomes 0, 30
            // becomes 60, 62 becomes 252, and 63 and above are held at 255. The subtraction is
            // done in int, so levels under 20 go negative and are held at 0.
            auto stretch = [] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (v - 20) * 6); };
            crop.setPixelAt (cx, cy, juce::Colour (stretch (c.getRed()), stretch (c.getGreen()), stretch (c.getBlue())));
        }
    g.drawImageAt (crop, margin + 816, top);

    const auto images = [&directory] (const char* name) { return juce::ImageFileFormat::loadFrom (directory.getChildFile (juce::String (name) + ".png")); };
    const int previewTop = top + 500 + 2 * label;
    g.setColour (juce::Colours::white);
    g.drawText ("as the editor combines them, twice magnified", margin, previewTop - label, 400, label, juce::Justification::centredLeft);
    g.drawImageAt (paintPreview (images), margin, previewTop);
    juce::FileOutputStream stream (sheetFile);
    if (! stream.openedOk())
        return 2;
    // FileOutputStream opens an existing file at its end; without going back and truncating, the
    // new PNG would follow the old one.
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat png;
    return png.writeImageToStream (sheet, stream) ? 0 : 2;
}
} // namespace

int main (int argc, char** argv)
{
    // Has to exist before the first drawing and outlive it, so it stands first in main.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // The argument after the option, or an empty string when the option is absent, comes last or
    // is followed by another option: in "--check --from x", --check has no value.
    const auto valueOf = [&args] (const char* option) {
        const auto index = args.indexOf (option);
        return index >= 0 && index + 1 < args.size() && ! args[index + 1].startsWith ("--") ? args[index + 1] : juce::String();
    };
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto committed = juce::File (TAMVIRA_GUI_IMAGE_DIRECTORY);

    // The modes are tried in this order and the first that fits wins. An absolute path is taken as
    // it is, a relative one from the working directory.
    if (const auto out = valueOf ("--out"); out.isNotEmpty())
        return writeAll (cwd.getChildFile (out));

    // Tests for the option itself because its directory may be left out; the compiled-in directory
    // then takes its place.
    if (args.contains ("--check"))
    {
        const auto dir = valueOf ("--check");
        return checkAll (dir.isNotEmpty() ? cwd.getChildFile (dir) : committed);
    }

    if (const auto sheet = valueOf ("--contact-sheet"); sheet.isNotEmpty())
    {
        const auto from = valueOf ("--from");
        return writeContactSheet (cwd.getChildFile (sheet), from.isNotEmpty() ? cwd.getChildFile (from) : committed);
    }

    if (const auto file = valueOf ("--preview"); file.isNotEmpty())
    {
        const auto from = valueOf ("--from");
        const auto directory = from.isNotEmpty() ? cwd.getChildFile (from) : committed;
        const auto preview = paintPreview ([&directory] (const char* name) {
            return juce::ImageFileFormat::loadFrom (directory.getChildFile (juce::String (name) + ".png"));
        });
        const auto target = cwd.getChildFile (file);
        // Removes an old file first so that the stream starts with an empty one.
        target.deleteFile();
        juce::FileOutputStream stream (target);
        juce::PNGImageFormat png;
        return stream.openedOk() && png.writeImageToStream (preview, stream) ? 0 : 2;
    }

    std::fprintf (stderr, "usage: tamvira_guiimages --out <dir> | --check [<dir>] | --contact-sheet <file.png> [--from <dir>]\n"
                          "       | --preview <file.png> [--from <dir>]\n");
    // Differs from the 1 and 2 of the modes above, so a script can tell a wrong call from a failed
    // one.
    return 64;
}
