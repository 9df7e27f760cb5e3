#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace tmv
{
/** One preset file: the preset parameters in set-stream form ("PresetData") and the three texts
    that describe it, kept as a zlib stream of one single-line XML element "Preset".
    A plain, copyable record; message thread. Saving and loading change the record only when they
    succeed, and a failed save leaves any file already at the target as it was. */
class PresetFile
{
public:
    PresetFile();

    /** Dots and spaces removed, lower case, made a legal file name; empty text changes nothing. */
    void setFileExtension (const juce::String& newExtension);
    const juce::String& getFileExtension() const noexcept { return extension; }

    /** Writes the record to the file, first appending the record's extension when the name does
        not end in it (the caller's object changes). The content replaces the target through
        replaceWithCheckedCopy: only once it is complete and read back unchanged, by way of a
        hidden sibling that is never a preset. On success the record's file becomes the file; on
        failure "No Write Permission" and nothing changes. */
    juce::Result save (juce::File& file);

    /** The file save writes for a target: the target itself when it ends in the record's
        extension, else the target's name with ".<extension>" appended. */
    juce::File getSaveTarget (const juce::File& target) const;

    /** Reads a preset file: "File name cannot be read" when its path is not UTF-8, "Not a
        PresetFile" without the record's extension (any case) or when the content is not a whole
        preset, "File could not be opened" when it cannot be read or is no regular file (a FIFO,
        device or folder is refused without being opened, so the call never blocks). The record
        changes only on success. */
    juce::Result load (const juce::File& file);

    /** Whether the file's path is UTF-8. A name written by another system in another encoding
        (a Latin-1 "Pr\xe4sent") is not: it shows garbled and text operations on it, such as
        finding its extension, go wrong. */
    static bool hasReadableName (const juce::File& file);

    /** The content of a preset file (zlib stream of the one XML line). */
    juce::MemoryBlock createFileData() const;

    /** Takes the data and texts from the content of a preset file when it is complete and sound:
        a whole zlib stream (header, Adler-32 trailer, nothing after it) of at most maxTextBytes,
        UTF-8 XML without declarations of its own (no "<!"), one "Preset" element whose
        PresetData is strict base-64 of at most maxDataBytes holding a complete set stream.
        Otherwise "Not a PresetFile" and nothing changes. The file member is not touched. */
    juce::Result restoreFromFileData (const void* data, std::size_t numBytes);

    /** The file name without extension when the file has the record's extension, else "Default". */
    juce::String getDisplayName() const;

    /** The element "Preset" with PresetData, Instrument, Library and Microphone-Position. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Takes data and texts from an element named "Preset" (missing texts read as empty).
        Refuses another element, or PresetData that is missing, not strict base-64, larger than
        maxDataBytes or not a complete set stream; nothing changes then. */
    juce::Result fromXml (const juce::XmlElement& element);

    const juce::File& getFile() const noexcept { return file; }
    const juce::MemoryBlock& getData() const noexcept { return data; }
    void setData (const juce::MemoryBlock& newData) { data = newData; }

    const juce::String& getInstrument() const noexcept { return instrument; }
    void setInstrument (const juce::String& text) { instrument = text; }
    const juce::String& getLibrary() const noexcept { return library; }
    void setLibrary (const juce::String& text) { library = text; }
    const juce::String& getMicrophonePosition() const noexcept { return microphonePosition; }
    void setMicrophonePosition (const juce::String& text) { microphonePosition = text; }

    /** Largest PresetData block accepted, in bytes. */
    static constexpr std::size_t maxDataBytes = 1u << 20;
    /** Largest inflated text accepted, in bytes (the base-64 of maxDataBytes and the texts). */
    static constexpr std::size_t maxTextBytes = 4u << 20;
    /** Largest file accepted, in bytes: a stored (uncompressed) zlib stream of maxTextBytes fits. */
    static constexpr std::size_t maxFileBytes = maxTextBytes + maxTextBytes / 1024 + 64;
    /** Most tags ('<') the XML may have: the parser recurses once per nested element. */
    static constexpr int maxTags = 64;

    static constexpr const char* noWritePermission = "No Write Permission";
    static constexpr const char* cannotOpen = "File could not be opened";
    static constexpr const char* notAPresetFile = "Not a PresetFile";
    static constexpr const char* unreadableName = "File name cannot be read";

    /** JUCE's MemoryBlock base-64 form ("<size>.<chars>", least significant bits first), read
        strictly: decimal size, exactly the characters the size needs, only characters of the
        table. Returns false (block untouched) otherwise or when the size exceeds maxBytes. */
    static bool decodeBase64Block (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out);

private:
    juce::File file;
    juce::MemoryBlock data;
    juce::String extension { "preset" };
    juce::String instrument;
    juce::String library;
    juce::String microphonePosition;
};
} // namespace tmv
