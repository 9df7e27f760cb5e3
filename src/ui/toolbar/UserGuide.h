#pragma once

#include <juce_core/juce_core.h>

namespace tmv
{
/** The user guide's file name; the build puts it into each bundle's resources and beside the
    Standalone. */
constexpr const char* userGuideFileName = "Tamvira2-UserGuide.html";

/** The user guide beside the given module: Contents/Resources of a VST3 bundle, resources/ of an
    LV2 bundle, or the module's own folder (the Standalone); the first place that holds it, or
    the module's own folder when none does (so a message can still name where it belongs). */
juce::File findUserGuide (const juce::File& module);

/** The user guide of the running module as a file address. */
juce::URL userGuideAddress();

/** The About box's support row: the product's name and version, and where help is. */
juce::String aboutSupportText();

/** The About box's website row: where the user guide lives. */
juce::String aboutWebsiteText();
} // namespace tmv
