#pragma once

#include <juce_core/juce_core.h>

/** One application document of the application list: a user file, or a factory application
    (no file). Reading a file accepts only documents this program can use: older than revision
    415 or newer than this program's are refused, and those of revisions 415 to 529 have their
    GPI settings converted in memory; once the user selects such a row, the old file is backed
    up (".old") and the converted document written in its place. */
class RowItem
{
public:
    /** Tells the user what became of a converted file; the window shows a message box. */
    class Notifier
    {
    public:
        virtual ~Notifier() = default;
        virtual void ShowNotice (const juce::String& title, const juce::String& text) = 0;
    };

    static constexpr int OldestReadableRev = 415;
    static constexpr int LastOldGpiFormRev = 529;

    enum class ReadResult
    {
        accepted,
        converted, // accepted after converting its GPI settings
        noFile, // a factory row, or the file is gone
        unreadable, // cannot be read, too large, or not XML
        damaged, // cut off or nested too deeply
        tooOld,
        newer,
    };

    enum class BackupResult
    {
        nothingToDo,
        rewritten,
        fileChanged, // the file changed since it was read: it is left for the next read
        readOnly, // the file is read-only: it was not touched, and no backup was made
        backupFailed, // no backup could be made, so the file was not touched
        rewriteFailed, // backed up, but the file could not be replaced; it is unchanged
    };

    static const juce::String ConvertedTitle;
    static const juce::String ConvertedText;
    static const juce::String NotConvertedTitle;
    static const juce::String ReadOnlyText;
    static const juce::String BackupFailedText;
    static const juce::String RewriteFailedText;

    /** A row of a user file: reads it at once (see refreshXmlFromFile). */
    explicit RowItem (juce::File file);

    /** A row of a factory application: a copy of its template, no file, never read or written. */
    explicit RowItem (const juce::XmlElement& factoryApplication);

    /** (Re)reads the file. Only an accepted read replaces m_Xml; anything else leaves the last
        accepted document in place, but no longer as one to write back: the file it came from
        is gone. The modification time is taken before reading, so a file that is refused is
        not read again until it changes. */
    ReadResult refreshXmlFromFile();

    /** For a row converted in memory: copies the file byte for byte to a free ".old" sibling,
        writes the converted document (stamped with this program's revision, scrambled) in its
        place, reads it back and tells the user. Only while the file still holds the very bytes
        that were converted: whatever replaced them is left alone. A read-only file is never
        written: the document stays converted in memory only. Each converted read is written
        back at most once; on any failure the file stays as it was and the user is told. */
    BackupResult backupIfConverted (Notifier& notifier);

    /** True when the file's modification time differs from the one of the last read. */
    bool IsFileModified() const;

    bool IsFactoryRow() const noexcept { return m_File == juce::File(); }

    std::unique_ptr<juce::XmlElement> m_Xml;
    juce::File m_File;
    bool m_Converted = false;
    bool m_NewerVersion = false;
    juce::Time m_LastModified;

private:
    void ForgetConversion();

    juce::MemoryBlock m_ConvertedFrom; // the file's bytes as read, while m_Converted

    JUCE_DECLARE_NON_COPYABLE (RowItem)
};
