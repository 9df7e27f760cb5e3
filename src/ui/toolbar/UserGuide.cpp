#include "ui/toolbar/UserGuide.h"

#include "state/TmvGlobalSettings.h"

namespace tmv
{
juce::File findUserGuide (const juce::File& module)
{
    const auto folder = module.getParentDirectory();
    const juce::File places[] = { folder.getSiblingFile ("Resources").getChildFile (userGuideFileName),
                                  folder.getChildFile ("resources").getChildFile (userGuideFileName),
                                  folder.getChildFile (userGuideFileName) };

    for (const auto& place : places)
        if (place.existsAsFile())
            return place;

    return folder.getChildFile (userGuideFileName);
}

juce::URL userGuideAddress()
{
    return juce::URL (findUserGuide (juce::File::getSpecialLocation (juce::File::currentExecutableFile)));
}

juce::String aboutSupportText()
{
    return juce::String ("Tamvira 2, version ") + TmvGlobalSettings::currentVersion + ": see the user guide (?)";
}

juce::String aboutWebsiteText()
{
    return juce::String (userGuideFileName) + " beside the plug-in";
}
} // namespace tmv
