#include "support/TestSupport.h"

#include "ui/toolbar/UserGuide.h"

#include <gtest/gtest.h>

using namespace tmv;

namespace
{
struct GuideRow
{
    const char* module;    // below the test folder
    const char* guide;     // where the build put the guide, or null
    const char* expected;  // what is found
};

TEST (UserGuide, FoundInTheResourcesOfEachBundleAndBesideTheStandalone)
{
    const GuideRow rows[] = {
        { "Tamvira 2.vst3/Contents/x86_64-linux/Tamvira 2.so", "Tamvira 2.vst3/Contents/Resources",
          "Tamvira 2.vst3/Contents/Resources" },
        { "Tamvira 2.lv2/Tamvira 2.so", "Tamvira 2.lv2/resources", "Tamvira 2.lv2/resources" },
        { "Standalone/Tamvira 2", "Standalone", "Standalone" },
        { "Lonely/Tamvira 2", nullptr, "Lonely" },
    };
    const auto root = tmvtest::testHome().getChildFile ("guide-test");

    for (const auto& row : rows)
    {
        root.deleteRecursively();

        if (row.guide != nullptr)
        {
            ASSERT_TRUE (root.getChildFile (row.guide).createDirectory());
            ASSERT_TRUE (root.getChildFile (row.guide).getChildFile (userGuideFileName).replaceWithText ("<html/>"));
        }

        EXPECT_EQ (findUserGuide (root.getChildFile (row.module)),
                   root.getChildFile (row.expected).getChildFile (userGuideFileName))
            << row.module;
    }

    root.deleteRecursively();
}
} // namespace
