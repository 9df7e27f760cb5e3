// tamvira_roompictures: writes every room's plan-view picture and thumbnail as PNG, or a contact
// sheet of the PNGs in a directory.
//   tamvira_roompictures --out <dir>
//   tamvira_roompictures --contact-sheet <file.png> [--from <dir>]
#include "RoomPicturePainter.h"

#include "stage/rooms/TmvRoomImage.h"

#include <juce_events/juce_events.h>

#include <cstdio>

using namespace tmv;
using namespace tmv::roompictures;

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream opens an existing file at its end, so without the deletion a new PNG
    // would be appended to the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

juce::Array<const TmvRoom*> galleryRooms()
{
    juce::Array<const TmvRoom*> rooms;
    getAllRooms (rooms);
    return rooms;
}

// Returns 0 on success, 1 when the directory cannot be made and 2 at the first file that cannot be
// written; files written before that stay.
int writeAll (const juce::File& directory)
{
    if (! directory.createDirectory())
        return 1;

    for (const auto* room : galleryRooms())
    {
        // Rooms with zero-width extents and the room "FrFi" get no plan picture, but their
        // thumbnail is still written below.
        if (room->getImageExtents().width > 0.0 && room->getId() != fourCharCode ("FrFi"))
        {
            const auto file = directory.getChildFile (pictureFileName (*room));
            if (! writePng (paintRoomPicture (*room), file))
                return 2;
            std::printf ("%s %lld bytes\n", file.getFullPathName().toRawUTF8(), (long long) file.getSize());
        }
        const auto thumbnail = directory.getChildFile (thumbnailFileName (*room));
        if (! writePng (paintThumbnail (*room), thumbnail))
            return 2;
    }
    return 0;
}

/** Every picture as the stage view shows it at 10 pixels per m, with the stage box outlined, and
    every thumbnail at its own size and magnified four times. */
int writeContactSheet (const juce::File& sheetFile, const juce::File& directory)
{
    constexpr int cellWidth = 620, cellHeight = 440, columns = 3, label = 22;
    const auto rooms = galleryRooms();
    // Three rows of three columns hold nine pictures; a tenth would land on the thumbnail strip,
    // so raise this when rooms are added.
    const int pictureRows = 3;
    // The magnified thumbnail, the one at its own size and three label heights: 144 + 36 + 66 =
    // 246 pixels.
    const int thumbRowHeight = 36 * 4 + 36 + 3 * label;
    juce::Image sheet (juce::Image::RGB, columns * cellWidth, pictureRows * cellHeight + thumbRowHeight, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3a3d42));
    g.setFont (15.0f);

    int cell = 0;
    for (const auto* room : rooms)
    {
        // writeAll makes no picture for this room. Skipping it before the cell number goes up
        // leaves no gap in the grid.
        if (room->getId() == fourCharCode ("FrFi"))
            continue;
        const auto file = directory.getChildFile (pictureFileName (*room));
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const TmvRenderedRoomImage image (*room, data.getData(), (int) data.getSize());

        // Cells fill row by row: cell 4 is column 1 of row 1, at x = 620, y = 440.
        const auto x = (cell % columns) * cellWidth, y = (cell / columns) * cellHeight;
        ++cell;
        StageCanvasMetrics canvas;
        canvas.width = cellWidth - 20;
        canvas.height = cellHeight - label - 10;
        canvas.zoom = 10.0;
        canvas.extents = room->getImageExtents();

        const auto picture = image.getPicture();
        g.setColour (juce::Colours::white);
        g.drawText (juce::String (room->getName()) + "  " + juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight())
                        + "  " + juce::String (file.getSize() / 1024) + " KB",
                    x + 10, y, canvas.width, label, juce::Justification::centredLeft);

        // Restores origin and clip region at the end of each pass, so the next cell is again
        // placed from the sheet's corner.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x + 10, y + label);
        g.reduceClipRegion (0, 0, canvas.width, canvas.height);
        g.fillAll (juce::Colours::black);
        image.draw (g, canvas);

        const auto stage = room->getStageSize();
        const auto originY = (double) (canvas.height - (canvas.height - (int) (canvas.zoom * canvas.extents.depth)) / 2)
                             - canvas.zoom * canvas.extents.frontOffset;
        const auto left = (float) (canvas.width / 2 - stage.width * 0.5 * canvas.zoom);
        // Only the part of the stage behind the zero line lies above it: for a depth of 10 m and a
        // front offset of 2 m the box starts 80 pixels higher and ends 20 pixels below the line.
        const auto top = (float) (originY - (stage.depth - stage.frontOffset) * canvas.zoom);
        g.setColour (juce::Colours::cyan.withAlpha (0.7f));
        g.drawRect (juce::Rectangle<float> (left, top, (float) (stage.width * canvas.zoom), (float) (stage.depth * canvas.zoom)), 1.0f);
    }

    const auto thumbTop = pictureRows * cellHeight;
    // Unlike the pictures, the thumbnails cover the whole room list, so i is the column here.
    for (int i = 0; i < rooms.size(); ++i)
    {
        juce::MemoryBlock data;
        directory.getChildFile (thumbnailFileName (*rooms[i])).loadFileAsData (data);
        const auto thumbnail = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
        const auto x = 20 + i * 180;
        g.drawImage (thumbnail, x, thumbTop + label, 144, 144, 0, 0, thumbnail.getWidth(), thumbnail.getHeight());
        g.drawImageAt (thumbnail, x, thumbTop + label + 150);
        g.setColour (juce::Colours::white);
        g.drawText (rooms[i]->getName(), x, thumbTop, 170, label, juce::Justification::centredLeft);
    }

    return writePng (sheet, sheetFile) ? 0 : 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // Gives the argument after the option, or an empty string when the option is absent or comes
    // last. The next argument is taken as it is, even if it is itself an option.
    const auto valueOf = [&args] (const char* option) {
        const auto index = args.indexOf (option);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : juce::String();
    };
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    // Paths are resolved against the working directory, and an absolute path is kept as given.
    // With both options present, --out wins and no sheet is made.
    if (const auto out = valueOf ("--out"); out.isNotEmpty())
        return writeAll (cwd.getChildFile (out));

    if (const auto sheet = valueOf ("--contact-sheet"); sheet.isNotEmpty())
    {
        auto from = valueOf ("--from");
        if (from.isEmpty())
            from = TAMVIRA_ROOM_PICTURE_DIRECTORY;
        return writeContactSheet (cwd.getChildFile (sheet), cwd.getChildFile (from));
    }

    std::fprintf (stderr, "usage: tamvira_roompictures --out <dir> | --contact-sheet <file.png> [--from <dir>]\n");
    return 64;
}
