#pragma once

#include <cstddef>

namespace tmv
{
/** True when the text may be handed to the framework's XML parser: valid UTF-8 without zero bytes,
    without "<!" (no DTD, entity, comment or CDATA: the parser would expand entities without
    limit) and with at most maxTags tags ('<'), since the parser recurses once per nested element.
    Any thread. */
bool isAcceptableXmlText (const char* text, std::size_t numBytes, int maxTags);
} // namespace tmv
