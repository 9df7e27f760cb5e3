/*
 * Checks that "~" resolves to the tests' own home folder and that this folder exists.
 */
#include "core/TmvAudioProcessor.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST (BuildSmoke, TestHomeIsPrivate)
{
    EXPECT_TRUE (tmvtest::testHome().isDirectory());
    EXPECT_EQ (juce::File ("~").getFullPathName(), tmvtest::testHome().getFullPathName());
}
