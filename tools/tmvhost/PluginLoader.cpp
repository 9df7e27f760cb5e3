/*
 * Turns a location string into a plug-in description and that into instances, for the one format
 * chosen at construction. The VST3 lookup checks the path and scans the bundle, while the LV2
 * lookup first settles on a URI and then has the format object load the folders it may lie in.
 * Lookup and creation share that format object, so findDescription comes before createInstance for
 * an LV2 bundle outside the default folders. A failure leaves its reason in error.
 */
#include "PluginLoader.h"

PluginLoader::PluginLoader (PluginFormatKind format) : kind (format)
{
    // The manager owns the format object it is given. As the only one added, it is the one
    // getFormat (0) returns in both lookups.
    if (kind == PluginFormatKind::vst3)
        formats.addFormat (new juce::VST3PluginFormat());
    else
        formats.addFormat (new juce::LV2PluginFormat());
}

bool PluginLoader::findDescription (const juce::String& location, juce::PluginDescription& description,
                                    juce::String& error)
{
    return kind == PluginFormatKind::vst3 ? findVst3 (location, description, error)
                                          : findLv2 (location, description, error);
}

bool PluginLoader::findVst3 (const juce::String& location, juce::PluginDescription& description, juce::String& error)
{
    // getChildFile keeps an absolute path as it is and resolves a relative one against the working
    // directory.
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (location));

    if (! bundle.exists())
    {
        error = "no VST3 bundle at " + bundle.getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return false;
    }

    // Copied because found deletes its descriptions on return. Of several plug-ins in one bundle
    // the first is taken.
    description = *found.getFirst();
    return true;
}

bool PluginLoader::findLv2 (const juce::String& location, juce::PluginDescription& description, juce::String& error)
{
    auto* format = formats.getFormat (0);
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (location));
    juce::String uri = location;
    juce::FileSearchPath searchPath;

    if (bundle.isDirectory())
    {
        // From here on a folder is handled like a URI given directly: the manifest supplies the
        // URI to look up.
        uri = findLv2UriInBundle (bundle);

        if (uri.isEmpty())
        {
            error = "no LV2 plug-in declared in " + bundle.getChildFile ("manifest.ttl").getFullPathName();
            return false;
        }

        // A search path names the folder that holds bundles, not a bundle: for /a/b/x.lv2 it is
        // /a/b.
        searchPath.add (bundle.getParentDirectory());
    }
    else if (! format->fileMightContainThisPluginType (location))
    {
        error = "'" + location + "' is neither an LV2 bundle folder nor a URI";
        return false;
    }

    // The format sets lilv's search path itself, so lilv never reads LV2_PATH on its own.
    const auto lv2Path = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {});

    // Empty entries are skipped, so "/a::/b" adds /a and /b. The bundle's parent stays first and
    // is not added twice.
    for (const auto& folder : juce::StringArray::fromTokens (lv2Path, ":", {}))
        if (folder.isNotEmpty())
            searchPath.addIfNotAlreadyThere (juce::File (folder));

    // The format loaded the default folders when it was made; loading them again would only have
    // lilv warn "Reloading plugin" about every bundle there, other makers' included.
    if (searchPath.getNumPaths() > 0)
        format->searchPathsForPlugins (searchPath, true);

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, uri);

    if (found.isEmpty())
    {
        // The default folders join the path only now, so that the message names every folder
        // searched.
        for (int i = 0; i < format->getDefaultLocationsToSearch().getNumPaths(); ++i)
            searchPath.addIfNotAlreadyThere (format->getDefaultLocationsToSearch()[i]);

        error = "no LV2 plug-in with URI " + uri + " in " + searchPath.toString();
        return false;
    }

    description = *found.getFirst();
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::createInstance (const juce::PluginDescription& description,
                                                                         double sampleRate, int blockSize,
                                                                         juce::String& error)
{
    auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

    // Keeps the format's own message where it gave one, so a null result comes with a reason
    // either way.
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be instantiated";

    return instance;
}

juce::String findLv2UriInBundle (const juce::File& bundle)
{
    // JUCE writes each subject on its own line as "<uri>" followed by "a lv2:Plugin" (possibly on
    // the next line); other manifests may spell the class out in full.
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    // With the semicolon as a separator, "lv2:Plugin;" and "lv2:Plugin ;" give the same token.
    // Runs of separators leave empty tokens, which must go for the three parts of a statement to
    // be neighbours.
    auto tokens = juce::StringArray::fromTokens (manifest, " \t\r\n;", {});
    tokens.removeEmptyStrings();

    for (int i = 0; i + 2 < tokens.size(); ++i)
    {
        const auto& subject = tokens[i];

        // The brackets are cut off: "<urn:x>" has 7 characters, and substring (1, 6) gives
        // "urn:x".
        if (subject.startsWithChar ('<') && subject.endsWithChar ('>') && tokens[i + 1] == "a"
            && (tokens[i + 2] == "lv2:Plugin" || tokens[i + 2] == "<http://lv2plug.in/ns/lv2core#Plugin>"))
            return subject.substring (1, subject.length() - 1);
    }

    return {};
}
