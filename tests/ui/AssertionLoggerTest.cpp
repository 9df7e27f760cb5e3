#include "support/UiRender.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace
{
/** Every test of the editor runs with a logger that turns a JUCE assertion into a test failure. */
class AssertionLoggerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { logger = std::make_unique<tmvtest::AssertionFailingLogger>(); }
    void TearDown() override { logger.reset(); }

private:
    std::unique_ptr<tmvtest::AssertionFailingLogger> logger;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new AssertionLoggerEnvironment());

TEST (AssertionFailingLogger, AJuceAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE (jassertfalse, "JUCE Assertion failure");
    EXPECT_NONFATAL_FAILURE (jassert (1 + 1 == 3), "JUCE Assertion failure");
}

TEST (AssertionFailingLogger, OtherLogLinesPass)
{
    juce::Logger::writeToLog ("an ordinary line");
}
} // namespace
