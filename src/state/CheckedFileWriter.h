#pragma once

#include <juce_core/juce_core.h>

namespace tmv
{
/** Replaces the content of the target with the bytes through a checked copy: the bytes go to the
    sibling getCheckedCopyFileFor names (any old one there is deleted first), are read back
    whole, and only then is the copy renamed over the target in one step, so the target is
    either its old self or the complete new content. The target's folder is created when
    missing. Returns false, with the target as it was and the copy gone, when the target is a
    folder, the folder cannot be made, or the copy cannot be written, read back unchanged or put
    in place. One attempt, no retries. Any thread; the caller keeps other writers of the target
    and its copy away. */
bool replaceWithCheckedCopy (const juce::File& target, const juce::MemoryBlock& bytes);

/** The sibling replaceWithCheckedCopy writes first: "." + the target's name less its last two
    bytes + "~" (cut between characters), so it is hidden, has another extension than the
    target's, and is never longer in bytes than the target's name, which may be as long as the
    file system allows. */
juce::File getCheckedCopyFileFor (const juce::File& target);
} // namespace tmv
