/*
 * Rejects text by its encoding first, then by one scan of its '<' bytes.
 */
#include "state/XmlTextCheck.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace tmv
{
bool isAcceptableXmlText (const char* text, std::size_t numBytes, int maxTags)
{
    // isValidString stops at a zero byte, so text after one would go unchecked.
    if (std::memchr (text, 0, numBytes) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return false;

    int tags = 0;

    for (std::size_t i = 0; i < numBytes; ++i)
    {
        if (text[i] != '<')
            continue;

        // With maxTags 2 the third '<' fails; a final '<' has no next byte to read.
        if (++tags > maxTags || (i + 1 < numBytes && text[i + 1] == '!'))
            return false;
    }

    return true;
}
} // namespace tmv
