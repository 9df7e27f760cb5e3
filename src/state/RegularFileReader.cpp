#include "state/RegularFileReader.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace tmv
{
#if JUCE_WINDOWS
RegularFileRead readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out)
{
    if (! file.exists())
        return RegularFileRead::missing;

    if (! file.existsAsFile())
        return RegularFileRead::notRegular;

    juce::FileInputStream input (file);

    if (! input.openedOk())
        return RegularFileRead::failed;

    if (input.getTotalLength() > (juce::int64) maxBytes)
        return RegularFileRead::tooLarge;

    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if (input.getStatus().failed())
        return RegularFileRead::failed;

    if (bytes.getSize() > maxBytes)
        return RegularFileRead::tooLarge;

    out = std::move (bytes);
    return RegularFileRead::ok;
}
#else
namespace
{
/** Closes the descriptor when the read is over, however it ends. */
struct Descriptor
{
    explicit Descriptor (int fdToOwn) noexcept : fd (fdToOwn) {}
    ~Descriptor()
    {
        if (fd >= 0) ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;
    const int fd;
};
} // namespace

RegularFileRead readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return RegularFileRead::missing;

    // Looked at before opening: opening a device may itself do something (a tape rewinds).
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::missing : RegularFileRead::failed;

    if (! S_ISREG (info.st_mode))
        return RegularFileRead::notRegular;

    // Non-blocking, so a FIFO put in its place since returns at once and is refused below.
    const Descriptor input (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (input.fd < 0)
        return errno == ENOENT ? RegularFileRead::missing : RegularFileRead::failed;

    if (::fstat (input.fd, &info) != 0)
        return RegularFileRead::failed;

    if (! S_ISREG (info.st_mode))
        return RegularFileRead::notRegular;

    if (info.st_size < 0 || (juce::uint64) info.st_size > (juce::uint64) maxBytes)
        return RegularFileRead::tooLarge;

    // One byte more than the limit tells a file that grew since fstat from one that fits.
    juce::MemoryBlock bytes ((std::size_t) info.st_size + 1);
    std::size_t numRead = 0;

    for (;;)
    {
        if (numRead == bytes.getSize())
        {
            if (numRead > maxBytes)
                return RegularFileRead::tooLarge;

            bytes.setSize (juce::jmin (numRead * 2 + 1, maxBytes + 1));
        }

        const auto n = ::read (input.fd, static_cast<char*> (bytes.getData()) + numRead, bytes.getSize() - numRead);

        if (n == 0)
            break;

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            return RegularFileRead::failed;
        }

        numRead += (std::size_t) n;
    }

    if (numRead > maxBytes)
        return RegularFileRead::tooLarge;

    bytes.setSize (numRead);
    out = std::move (bytes);
    return RegularFileRead::ok;
}
#endif
} // namespace tmv
