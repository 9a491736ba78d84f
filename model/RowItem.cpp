/*
 * Reads one application from a user file, or holds a copy of a factory application, and converts a
 * document saved in the older GPI control-selection form while reading it. refreshXmlFromFile
 * reads and checks the file, converts an old document in memory only and keeps the bytes it came
 * from. backupIfConverted runs later and uses those bytes to tell whether the file is still the
 * one read. When it is, it backs the file up beside itself, rewrites it at the program's revision,
 * reads it again and reports the outcome through the notifier. m_Converted, m_ConvertedFrom and
 * m_LastModified carry that state from the read to the backup.
 */
#include "model/RowItem.h"

#include "model/FileNames.h"
#include "model/GpiSettingsConversion.h"
#include "model/SharedInfo.h"
#include "model/UserFileReader.h"
#include "model/UserFileWriter.h"
#include "model/XmlHelper.h"

const juce::String RowItem::ConvertedTitle { "Application converted from older version" };
const juce::String RowItem::ConvertedText { "The selected application was created with an older version of the Amplora.\n"
                                            "The application has now been updated to match the new version and the old file has\n"
                                            "been backed up with the file extension .old" };
const juce::String RowItem::NotConvertedTitle { "Application not converted" };
const juce::String RowItem::ReadOnlyText { "The selected application was created with an older version of the Amplora.\n"
                                           "Its file is read-only, so it has been left unchanged.\n"
                                           "Save the application under another name to keep it in the new format." };
const juce::String RowItem::BackupFailedText { "The selected application was created with an older version of the Amplora.\n"
                                               "The old file could not be backed up, so it has been left unchanged.\n"
                                               "Save the application to keep it in the new format." };
const juce::String RowItem::RewriteFailedText { "The selected application was created with an older version of the Amplora.\n"
                                                "The old file has been backed up with the file extension .old, but the updated\n"
                                                "application could not be written." };

namespace
{
// Only a missing and a damaged file get results of their own. Every other status becomes
// unreadable, including read, which callers screen out before calling this.
RowItem::ReadResult readFailure (UserFileReader::Status status)
{
    switch (status)
    {
        case UserFileReader::Status::missing:
            return RowItem::ReadResult::noFile;
        case UserFileReader::Status::damaged:
            return RowItem::ReadResult::damaged;
        case UserFileReader::Status::read:
        case UserFileReader::Status::unreadable:
        case UserFileReader::Status::tooLarge:
        case UserFileReader::Status::notXml:
            break;
    }

    return RowItem::ReadResult::unreadable;
}

/** "Name.old", or the first free "Name (n).old": a backup is never replaced. */
juce::File freeBackupFile (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto name = file.getFileNameWithoutExtension();
    auto backup = FileNames::ChildOf (folder, name + "." + SharedInfo::BackupFileExt);

    // isSymbolicLink also counts a link whose target is gone, so such a name is not reused.
    // Example: with "Mix" plus the backup extension taken, "Mix (2)" is tried next, then "Mix
    // (3)".
    for (int number = 2; backup.exists() || backup.isSymbolicLink(); ++number)
        backup = FileNames::ChildOf (folder, name + " (" + juce::String (number) + ")." + SharedInfo::BackupFileExt);

    return backup;
}
} // namespace

// A row for a user file, read at once with the result dropped; m_Xml stays null when that first
// read fails.
RowItem::RowItem (juce::File file)
    : m_File (std::move (file))
{
    refreshXmlFromFile();
}

// A factory row keeps a deep copy of the application and has no file.
RowItem::RowItem (const juce::XmlElement& factoryApplication)
    : m_Xml (std::make_unique<juce::XmlElement> (factoryApplication))
{
}

RowItem::ReadResult RowItem::refreshXmlFromFile()
{
    if (IsFactoryRow())
        return ReadResult::noFile;

    // Whatever this read finds, the bytes a converted document came from are no longer there
    // to be backed up and replaced (the checks below also catch a change within the second
    // the modification time cannot see).
    ForgetConversion();

    if (! m_File.existsAsFile())
        return ReadResult::noFile;

    // Taken before reading, so a change made during the read later shows as a modification.
    m_LastModified = m_File.getLastModificationTime();

    juce::MemoryBlock bytes;
    auto read = UserFileReader::Read (m_File, bytes);

    if (read.status != UserFileReader::Status::read)
        return readFailure (read.status);

    // The order matters: too old is refused first, a newer file sets m_NewerVersion, and only then
    // is the old GPI form converted.
    const int revision = XmlHelper::GetApplicationSvnRev (read.document.get());

    if (revision < OldestReadableRev)
        return ReadResult::tooOld;

    if (revision > SharedInfo::ProgramSvnRev)
    {
        m_NewerVersion = true;
        return ReadResult::newer;
    }

    const bool oldGpiForm = revision <= LastOldGpiFormRev;

    if (oldGpiForm)
        for (auto* device : read.document->getChildWithTagNameIterator ("Device"))
            GpiSettingsConversion::ConvertFromRev529ControlSelection (device);

    // Only accepted and converted reads replace m_Xml; a failed read leaves the previous document
    // in place.
    m_Xml = std::move (read.document);

    if (oldGpiForm)
    {
        m_Converted = true;
        m_ConvertedFrom = std::move (bytes);
    }

    return oldGpiForm ? ReadResult::converted : ReadResult::accepted;
}

void RowItem::ForgetConversion()
{
    m_Converted = false;
    m_ConvertedFrom.reset();
}

RowItem::BackupResult RowItem::backupIfConverted (Notifier& notifier)
{
    if (! m_Converted || IsFactoryRow() || m_Xml == nullptr)
        return BackupResult::nothingToDo;

    // Writing now would throw away whatever replaced the file since it was read. The
    // modification time shows most changes; the bytes also those within the same second.
    juce::MemoryBlock onDisk;
    const bool readable = UserFileReader::ReadBytes (m_File, onDisk) == UserFileReader::Status::read;

    // When the file cannot be read, only the modification time can show a change.
    if (IsFileModified() || (readable && onDisk != m_ConvertedFrom))
        return BackupResult::fileChanged;

    // Cleared before every outcome below, so a failure is reported once and not tried again on the
    // next call.
    ForgetConversion();

    // Replacing a file needs only its folder to be writable: a file the user marked read-only
    // would be replaced, and its backup made for nothing.
    if (UserFileWriter::IsReadOnly (m_File))
    {
        notifier.ShowNotice (NotConvertedTitle, ReadOnlyText);
        return BackupResult::readOnly;
    }

    if (! readable)
    {
        notifier.ShowNotice (NotConvertedTitle, BackupFailedText);
        return BackupResult::backupFailed;
    }

    // The backup is as private as the file it copies: it gets no wider permissions.
    if (const auto backedUp = UserFileWriter::WriteCopy (onDisk, freeBackupFile (m_File), m_File); backedUp != UserFileWriter::Result::written)
    {
        notifier.ShowNotice (NotConvertedTitle, BackupFailedText + "\n\n" + UserFileWriter::DescribeFailure (backedUp));
        return BackupResult::backupFailed;
    }

    // The revision is set on a copy; the row's document changes only through the read that
    // follows.
    juce::XmlElement updated (*m_Xml);
    XmlHelper::SetApplicationSvnRev (&updated, SharedInfo::ProgramSvnRev);

    if (const auto rewritten = UserFileWriter::WriteDocument (updated, m_File, UserFileWriter::Form::scrambled); rewritten != UserFileWriter::Result::written)
    {
        notifier.ShowNotice (NotConvertedTitle, RewriteFailedText + "\n\n" + UserFileWriter::DescribeFailure (rewritten));
        return BackupResult::rewriteFailed;
    }

    // Reading again brings m_LastModified in line with the rewritten file and makes the row hold
    // what was written.
    refreshXmlFromFile();
    notifier.ShowNotice (ConvertedTitle, ConvertedText);
    return BackupResult::rewritten;
}

bool RowItem::IsFileModified() const
{
    // A factory row has no file, so it never counts as modified.
    return ! IsFactoryRow() && m_File.getLastModificationTime() != m_LastModified;
}
