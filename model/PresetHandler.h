#pragma once

#include <juce_core/juce_core.h>

class BinaryXmlWrapper;

/** The list of EQ presets of one kind that an EQ dialog offers: the user's own presets from a
    preset folder, then copies of the factory presets of the template store. It reads plain
    and scrambled files and converts files of the older format, skips duplicates, presets of
    the other kind and files it cannot read, and saves a new preset to a file the user
    chooses.

    Kinds are template types: 6 (input EQ presets, block "PEQ1 Preset") and 2 (output EQ
    presets, block "EQ1 Preset" with the limiter block "Apm1 Preset").
*/
class PresetHandler
{
public:
    /** What saving needs from the user. The program's version shows the native file chooser
        and message boxes and reads the keyboard; tests script it. */
    class SaveChooser
    {
    public:
        virtual ~SaveChooser() = default;

        /** True while the key that asks for a plain, unscrambled file (F8) is held. */
        virtual bool isPlainTextKeyDown() = 0;

        /** The file to save to, starting at initialFile and showing files that match pattern;
            the chooser warns before overwriting. File() when the user cancels. */
        virtual juce::File chooseFile (const juce::File& initialFile, const juce::String& pattern) = 0;

        /** Asked when the chosen name gained the preset extension after the chooser and a file
            of that name exists: true to overwrite it. */
        virtual bool confirmOverwrite (const juce::File& file) = 0;

        /** Tells the user that the preset could not be written to file, and why. */
        virtual void showSaveFailure (const juce::File& file, const juce::String& reason) = 0;
    };

    /** Takes the store's factory presets of that kind (none for a null store) and reads the
        folder's files with the extension (without the dot) and ".xml". */
    PresetHandler (const BinaryXmlWrapper* store, juce::uint8 type, const juce::File& folder, const juce::String& extension);

    /** Reads the folder again: user presets already listed stay, presets of new or changed
        files are added after them, and the factory copies are renewed at the end. */
    void ReloadPresets();

    /** User presets first, then the factory copies; each preset's "Name" is its list text. */
    const juce::OwnedArray<juce::XmlElement>* GetPresets() const noexcept { return &m_Presets; }

    /** After a save and the reload that follows it: the index of the saved preset, or -1 when
        it is not listed. Otherwise the index of the last preset a reload added (0 at first). */
    int GetNewID() const noexcept { return m_NewId; }

    /** The index of the first factory copy, the number of user presets. */
    int GetFirstFactoryID() const noexcept { return m_FirstFactoryId; }

    /** Every file found by the last reload. */
    const juce::Array<juce::File>& GetFiles() const noexcept { return m_Files; }

    /** A new preset element: TESSORA with the name and the product attributes of a preset, and
        a deep copy of fx (when given) as its only child. */
    static std::unique_ptr<juce::XmlElement> WrapXml (const juce::XmlElement* fx, const juce::String& name);

    /** Asks for a file and writes the preset to it, named after the file. A TESSORA element is
        saved as it is, any other element (an EQ block) wrapped first; the blocks of any channel,
        read back without names too, are saved as channel 1's, named, so that they list. The caller keeps its element. True when
        written; false when cancelled, or when writing failed (the user is told why, in the
        words UserFileWriter::DescribeFailure gives every kind of file; a file that existed
        keeps its old content). Run ReloadPresets afterwards to list the new preset. */
    bool SavePreset (const juce::XmlElement& preset, SaveChooser& chooser);

private:
    std::unique_ptr<juce::XmlElement> ReadPreset (const juce::File& file) const;
    bool IsListable (const juce::XmlElement& preset) const;

    juce::OwnedArray<juce::XmlElement> m_Presets;
    const juce::OwnedArray<juce::XmlElement>* m_Factory = nullptr;
    juce::Array<juce::File> m_Files;
    int m_NewId = 0;
    juce::uint8 m_Type;
    juce::File m_Folder;
    juce::String m_Extension;
    int m_FirstFactoryId = 0;
    std::unique_ptr<juce::XmlElement> m_Saved; // the last preset saved, until a reload finds it

    JUCE_DECLARE_NON_COPYABLE (PresetHandler)
};
