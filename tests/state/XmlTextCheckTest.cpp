/*
 * Runs isAcceptableXmlText() over a table of small texts, each with its own tag limit and expected
 * answer, to pin down which XML features are refused before parsing.
 */
#include "state/XmlTextCheck.h"

#include <gtest/gtest.h>

#include <string>

using namespace tmv;

TEST (XmlTextCheckTest, TakesPlainUtf8XmlWithFewTagsOnly)
{
    // Five opening tags without an end: they pass a limit of 5, so matching is not checked. Adding
    // "</a>" makes six, so closing tags count too.
    std::string nested;
    for (int i = 0; i < 5; ++i)
        nested += "<a>";

    const struct
    {
        const char* name;
        // Carries its length, which the zero byte needs: "<Preset/>" has 9 characters and that row
        // takes 10.
        std::string text;
        int maxTags;
        bool acceptable;
    } rows[] = {
        { "the settings the plug-in writes",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"PluginVersion\" val=\"2.0.0\"/>\n"
          "  <VALUE name=\"ER-Morphing\" val=\"1\"/>\n</PROPERTIES>\n",
          64, true },
        { "empty", "", 64, true },
        { "UTF-8 text", "<Preset Instrument=\"B\xc3\xbchne\"/>", 64, true },
        { "tags up to the limit", nested, 5, true },
        { "one tag over the limit", nested + "</a>", 5, false },
        { "invalid UTF-8", "<Preset Instrument=\"Pr\xe4sent\"/>", 64, false },
        { "a zero byte", std::string ("<Preset/>\0", 10), 64, false },
        { "a DTD", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><x>&a;</x>", 64, false },
        { "a comment", "<x><!-- note --></x>", 64, false },
        { "CDATA", "<x><![CDATA[text]]></x>", 64, false },
        { "'<' as the last byte", "<x/><", 64, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (isAcceptableXmlText (row.text.data(), row.text.size(), row.maxTags), row.acceptable);
    }
}
