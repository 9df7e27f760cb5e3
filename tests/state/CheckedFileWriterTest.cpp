/*
 * Checks the name chosen for the temporary copy of a file: same folder, leading dot, trailing
 * tilde, and the target's name shortened in between to make room for them.
 */
#include "support/TestSupport.h"

#include "state/CheckedFileWriter.h"

#include <gtest/gtest.h>

using namespace tmv;

TEST (CheckedFileWriterTest, TheCopyIsAHiddenSiblingOfAnotherExtensionAndNoLongerThanTheTarget)
{
    const auto folder = tmvtest::testHome().getChildFile ("checked-file-writer");
    // The last but one name has 5 bytes, and its first character alone takes 3, which just fits
    // with dot and tilde.
    const char* names[] = { "a.b", "Celli.tmv2preset", ".hidden.tmv2preset", "B\xc3\xbchne.\xc3\xbc", "a.\xe2\x82\xac", "\xe2\x82\xac.x",
                            "Tamvira2.settings" };

    for (const auto* utf8 : names)
    {
        const auto name = juce::String::fromUTF8 (utf8);
        SCOPED_TRACE (utf8);
        const auto target = folder.getChildFile (name);
        const auto temporary = getCheckedCopyFileFor (target);
        const auto temporaryName = temporary.getFileName();

        EXPECT_EQ (temporary.getParentDirectory(), folder);
        EXPECT_NE (temporary, target);
        // Counted in bytes, not characters, so a name at the file system's byte limit still works.
        EXPECT_LE (temporaryName.getNumBytesAsUTF8(), name.getNumBytesAsUTF8());
        // Fails if the cut splits a multi-byte character.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (temporaryName.toRawUTF8(), (int) temporaryName.getNumBytesAsUTF8()));
        EXPECT_TRUE (temporaryName.startsWithChar ('.'));
        EXPECT_TRUE (temporaryName.endsWithChar ('~'));
        // The name up to the cut, so replacements of different files do not share the copy.
        EXPECT_TRUE (name.startsWith (temporaryName.substring (1, temporaryName.length() - 1)));
    }
}
