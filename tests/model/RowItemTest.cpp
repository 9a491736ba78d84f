/*
 * Exercises RowItem, the row that holds one application document read either from a user file or
 * from a factory template. Each test writes bytes into the temporary home's application folder,
 * builds a RowItem on that file (construction already reads it), and checks the ReadResult of
 * refreshXmlFromFile, the m_Converted and m_NewerVersion flags, and what backupIfConverted leaves
 * on disk. The helpers build a small two-device application at a chosen revision, optionally
 * scrambled, and read back file bytes and the folder listing for comparison. RecordingNotifier
 * collects every notice, so tests can check both the exact text and that a user is told only once.
 */
#include <gtest/gtest.h>

#include "model/BinaryXmlWrapper.h"
#include "model/FileNames.h"
#include "model/RowItem.h"
#include "model/ScopedFileSizeLimit.h"
#include "model/SharedInfo.h"
#include "model/UserFileReader.h"
#include "model/UserFileWriter.h"
#include "model/XmlDecoder.h"
#include "model/XmlEncoder.h"
#include "model/XmlHelper.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
using ReadResult = RowItem::ReadResult;
using BackupResult = RowItem::BackupResult;

/** A compact application with two devices whose GPI settings are in the old form. */
juce::String applicationText (std::optional<int> revision, const juce::String& title = "Hall")
{
    juce::String text;
    text << "<Application><Title>" << title << "</Title><Author>Ann</Author><Description>Two zones</Description>";

    // With no revision the SvnRevision element is left out entirely, which RevisionGate expects to
    // be refused as tooOld, the same as revision 0.
    if (revision.has_value())
        text << "<SvnRevision>" << *revision << "</SvnRevision>";

    // Each of the two devices gets four ComboBox selections and a TESSORA with MODIFIER Ids 0 and
    // 4; the tests expect conversion to add GPI children to ControlSelection and to drop MODIFIER
    // 4, leaving one child.
    for (auto* name : { "Stage", "Bar" })
        text << "<Device name=\"" << name << "\" model=\"KORVA\"><ControlSelection>"
             << "<ComboBox id=\"0\" SelId=\"3\"/><ComboBox id=\"1\" SelId=\"2\"/><ComboBox id=\"2\" SelId=\"2\"/><ComboBox id=\"3\" SelId=\"13\"/>"
             << "</ControlSelection><TESSORA Name=\"Korva300_2_PresetCustom\"><MODIFIER Id=\"0\"/><MODIFIER Id=\"4\"/></TESSORA></Device>";

    return text + "</Application>";
}

juce::MemoryBlock scrambled (const juce::String& text)
{
    // Encodes the UTF-8 bytes without a terminator, so a scrambled file and a plain file carry the
    // same document and the reader must accept both forms.
    return XmlEncoder (text.toRawUTF8(), text.getNumBytesAsUTF8()).GetEncoded();
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

juce::String titleOf (const RowItem& row)
{
    // Returns "-" when the row has no document and "?" when Title is missing, so a refused read
    // that wrongly cleared the document shows as "-" rather than the old title.
    return row.m_Xml == nullptr ? "-" : row.m_Xml->getChildElementAllSubText ("Title", "?");
}

// "-" stands for a document without an SvnRevision element.
juce::String revisionOf (const juce::XmlElement& document) { return document.getChildElementAllSubText ("SvnRevision", "-"); }

struct RecordingNotifier : RowItem::Notifier
{
    // Title and text are joined with "|" so a single string comparison checks both parts of a
    // notice.
    void ShowNotice (const juce::String& title, const juce::String& text) override { notices.add (title + "|" + text); }
    juce::StringArray notices;
};

class RowItemTest : public ::testing::Test
{
protected:
    // Declared before m_folder, so the temporary home already exists when m_folder's initializer
    // runs; members are built in declaration order.
    amplora::test::ScopedTemporaryHome m_home;
    juce::File m_folder = SharedInfo::GetApplicationDocFolder();
    juce::File m_file = m_folder.getChildFile ("Hall.sapl");
    RecordingNotifier m_notifier;

    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed write is reported
    // but the calling test goes on.
    void write (const juce::String& text) { ASSERT_TRUE (m_file.replaceWithText (text)); }
    void write (const juce::MemoryBlock& bytes) { ASSERT_TRUE (m_file.replaceWithData (bytes.getData(), bytes.getSize())); }

    juce::String folderContent() const
    {
        juce::StringArray names;

        // Lists only the folder's direct children, files and directories alike, so a backup placed
        // anywhere else would not appear.
        for (const auto& entry : m_folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (entry.getFileName());

        // A case-sensitive sort gives a fixed order: a space sorts before ".", so "Hall (2).old"
        // comes before "Hall.old", and the lowercase "elsewhere" comes after "Hall.sapl".
        names.sort (false);
        return names.joinIntoString (", ");
    }
};
} // namespace

TEST_F (RowItemTest, RevisionGate)
{
    // The table brackets each boundary the reader is expected to keep: 414/415 between tooOld and
    // converted, 529/530 between converted and accepted, and 927/928 between accepted and newer.
    const struct
    {
        std::optional<int> revision;
        ReadResult result;
        bool converted, newer;
    } cases[] = {
        { std::nullopt, ReadResult::tooOld, false, false },
        { 0, ReadResult::tooOld, false, false },
        { 414, ReadResult::tooOld, false, false },
        { 415, ReadResult::converted, true, false },
        { 529, ReadResult::converted, true, false },
        { 530, ReadResult::accepted, false, false },
        { 927, ReadResult::accepted, false, false },
        { 928, ReadResult::newer, false, true },
        { 99999, ReadResult::newer, false, true },
    };

    // Every case is run twice, once plain and once scrambled, to show the revision gate does not
    // depend on the file's form.
    for (bool scramble : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE ((scramble ? "scrambled, revision " : "plain, revision ") + juce::String (c.revision.value_or (-1)));
            const auto text = applicationText (c.revision);
            scramble ? write (scrambled (text)) : write (text);

            // A fresh row reads the file in its constructor; refreshing the unchanged file again
            // is expected to give the same result, not a no-op status.
            RowItem row (m_file);
            EXPECT_EQ (row.refreshXmlFromFile(), c.result);
            EXPECT_EQ (row.m_Converted, c.converted);
            EXPECT_EQ (row.m_NewerVersion, c.newer);

            const bool accepted = c.result == ReadResult::accepted || c.result == ReadResult::converted;
            // Only accepted and converted reads leave a document; tooOld and newer leave m_Xml
            // null on a new row.
            ASSERT_EQ (row.m_Xml != nullptr, accepted);

            if (accepted)
            {
                // Only the old revisions are converted; the revision text itself stays as read.
                const auto* controlSelection = row.m_Xml->getChildByName ("Device")->getChildByName ("ControlSelection");
                EXPECT_EQ (controlSelection->getChildByName ("GPI1") != nullptr, c.converted);
                // The revision is expected as written; for example 415 still reads "415" although
                // the devices were converted.
                EXPECT_EQ (revisionOf (*row.m_Xml), juce::String (*c.revision));
                // A completed read records the file's time, so the row does not count its own read
                // as a modification.
                EXPECT_FALSE (row.IsFileModified());
            }
        }
    }
}

TEST_F (RowItemTest, EveryDeviceOfAnOldDocumentIsConverted)
{
    write (applicationText (500));
    RowItem row (m_file);
    ASSERT_TRUE (row.m_Converted);

    int devices = 0;

    // Iterates every Device element, so a conversion that stopped after the first device would
    // fail the count or the GPI2 check.
    for (auto* device : row.m_Xml->getChildWithTagNameIterator ("Device"))
    {
        ++devices;
        EXPECT_NE (device->getChildByName ("ControlSelection")->getChildByName ("GPI2"), nullptr);
        EXPECT_EQ (device->getChildByName ("TESSORA")->getNumChildElements(), 1); // MODIFIER 4 gone
    }

    EXPECT_EQ (devices, 2);
}

TEST_F (RowItemTest, ARefusedReadKeepsTheLastAcceptedDocument)
{
    write (applicationText (927, "First"));
    RowItem row (m_file);
    ASSERT_EQ (titleOf (row), "First");

    // Each replacement is refused in a different way: a newer revision, an older one, XML cut four
    // characters short of its closing tag, text that is not XML, and an empty file.
    const struct
    {
        juce::String text;
        ReadResult result;
    } replacements[] = {
        { applicationText (928, "Newer"), ReadResult::newer },
        { applicationText (300, "Older"), ReadResult::tooOld },
        { applicationText (927, "Cut").dropLastCharacters (4), ReadResult::damaged },
        { "not xml", ReadResult::unreadable },
        { "", ReadResult::unreadable },
    };

    for (const auto& replacement : replacements)
    {
        write (replacement.text);
        EXPECT_EQ (row.refreshXmlFromFile(), replacement.result) << replacement.text;
        // The title stays "First" after every refused read, showing that the last accepted
        // document is kept rather than cleared.
        EXPECT_EQ (titleOf (row), "First");
        EXPECT_FALSE (row.IsFileModified()); // not read again until it changes
    }

    ASSERT_TRUE (m_file.deleteFile());
    // A deleted file is reported as noFile and also keeps the earlier document.
    EXPECT_EQ (row.refreshXmlFromFile(), ReadResult::noFile);
    EXPECT_EQ (titleOf (row), "First");

    write (applicationText (600, "Second"));
    // An acceptable file replaces the kept document at once, with no extra step needed after the
    // refusals.
    EXPECT_EQ (row.refreshXmlFromFile(), ReadResult::accepted);
    EXPECT_EQ (titleOf (row), "Second");
}

TEST_F (RowItemTest, ModificationIsSeenEitherWay)
{
    write (applicationText (927));
    RowItem row (m_file);
    const auto readTime = row.m_LastModified;

    // Both an earlier and a later time count as a change, so modification is detected by
    // difference rather than by the file being newer.
    for (auto offset : { juce::RelativeTime::seconds (-10), juce::RelativeTime::seconds (10) })
    {
        ASSERT_TRUE (m_file.setLastModificationTime (readTime + offset));
        EXPECT_TRUE (row.IsFileModified());
        // Refreshing records the new time, which is why the next check sees no modification.
        row.refreshXmlFromFile();
        EXPECT_FALSE (row.IsFileModified());
    }
}

TEST_F (RowItemTest, ConvertedFileIsBackedUpAndRewrittenOnce)
{
    write (applicationText (500));
    const auto original = contentOf (m_file);

    RowItem row (m_file);
    ASSERT_TRUE (row.m_Converted);
    // A copy is taken before backupIfConverted, because the rewrite replaces the row's document
    // with what was written.
    const juce::XmlElement converted (*row.m_Xml);

    // A successful rewrite gives exactly one notice, the converted title and text.
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::rewritten);
    EXPECT_EQ (m_notifier.notices, juce::StringArray (RowItem::ConvertedTitle + "|" + RowItem::ConvertedText));
    // The backup takes the file's base name with ".old" and sits beside the original.
    EXPECT_EQ (folderContent(), "Hall.old, Hall.sapl");

    // The backup holds the old bytes; the file the converted document, scrambled, at 927.
    EXPECT_EQ (contentOf (m_folder.getChildFile ("Hall.old")), original);

    const auto rewritten = contentOf (m_file);
    ASSERT_TRUE (XmlDecoder::IsScrambled (rewritten));
    const auto reread = UserFileReader::Parse (rewritten);
    ASSERT_EQ (reread.status, UserFileReader::Status::read);
    EXPECT_EQ (revisionOf (*reread.document), "927");

    // Setting the reread revision back to 500 shows that the rewritten document differs from the
    // converted one in its revision alone.
    reread.document->getChildByName ("SvnRevision")->getFirstChildElement()->setText ("500");
    EXPECT_TRUE (reread.document->isEquivalentTo (&converted, false));

    // The row shows what is now on disk and does not count it as modified.
    EXPECT_FALSE (row.m_Converted);
    EXPECT_EQ (revisionOf (*row.m_Xml), "927");
    EXPECT_FALSE (row.IsFileModified());

    // Selecting it again does nothing.
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::nothingToDo);
    EXPECT_EQ (m_notifier.notices.size(), 1);
    EXPECT_EQ (contentOf (m_file), rewritten);
}

TEST_F (RowItemTest, AnExistingBackupIsNeverReplaced)
{
    const auto oldBackup = m_folder.getChildFile ("Hall.old");
    ASSERT_TRUE (oldBackup.replaceWithText ("an earlier backup"));
    // Revision 415 is the lowest that converts, and the scrambled form shows the backup path works
    // for either form.
    write (scrambled (applicationText (415)));
    const auto original = contentOf (m_file);

    RowItem row (m_file);
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::rewritten);

    EXPECT_EQ (oldBackup.loadFileAsString(), "an earlier backup");
    // With "Hall.old" taken, the backup gets the next free name, "Hall (2).old", so the earlier
    // backup survives.
    EXPECT_EQ (contentOf (m_folder.getChildFile ("Hall (2).old")), original);
    EXPECT_EQ (folderContent(), "Hall (2).old, Hall.old, Hall.sapl");
}

TEST_F (RowItemTest, WithoutABackupTheFileIsNotRewritten)
{
    write (applicationText (500));
    const auto original = contentOf (m_file);
    RowItem row (m_file);

    {
        // The limit is one byte under the original's size, so even the backup copy of the original
        // cannot be written; it ends with the block, before the checks below.
        amplora::test::ScopedFileSizeLimit limit (original.getSize() - 1);
        EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::backupFailed);
    }

    // The notice says why.
    EXPECT_EQ (m_notifier.notices, juce::StringArray (RowItem::NotConvertedTitle + "|" + RowItem::BackupFailedText + "\n\nThe disk is full."));
    // Without a backup the file keeps its original bytes and no partial backup is left in the
    // folder.
    EXPECT_EQ (contentOf (m_file), original);
    EXPECT_EQ (folderContent(), "Hall.sapl");

    // Tried once per read, so the user is not told again on every selection.
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::nothingToDo);
    EXPECT_EQ (m_notifier.notices.size(), 1);
}

TEST_F (RowItemTest, AFailedRewriteLeavesTheFileAsItWas)
{
    write (applicationText (500));
    const auto original = contentOf (m_file);
    RowItem row (m_file);

    // The indented, scrambled document is larger than the compact original, so a limit of the
    // original's size lets the backup through and stops the rewrite.
    ASSERT_GT (UserFileWriter::ToText (*row.m_Xml).getSize(), original.getSize());

    {
        // A limit equal to the original's size lets the backup copy through exactly while the
        // larger rewritten text cannot fit.
        amplora::test::ScopedFileSizeLimit limit (original.getSize());
        EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::rewriteFailed);
    }

    EXPECT_EQ (m_notifier.notices, juce::StringArray (RowItem::NotConvertedTitle + "|" + RowItem::RewriteFailedText + "\n\nThe disk is full.\nThe existing file is unchanged."));
    // The failed rewrite leaves the original bytes in place, and the backup already made is kept.
    EXPECT_EQ (contentOf (m_file), original);
    EXPECT_EQ (contentOf (m_folder.getChildFile ("Hall.old")), original);
    EXPECT_EQ (folderContent(), "Hall.old, Hall.sapl");
}

TEST_F (RowItemTest, AReadOnlyFileIsNeitherRewrittenNorBackedUp)
{
    write (applicationText (500));
    const auto original = contentOf (m_file);
    // The file is made read-only before the row reads it, so the read still succeeds and converts.
    ASSERT_TRUE (m_file.setReadOnly (true));
    RowItem row (m_file);
    ASSERT_TRUE (row.m_Converted);

    // A read-only file is reported before anything is written, so no backup is made either.
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::readOnly);
    EXPECT_EQ (m_notifier.notices, juce::StringArray (RowItem::NotConvertedTitle + "|" + RowItem::ReadOnlyText));
    EXPECT_EQ (contentOf (m_file), original);
    EXPECT_TRUE (UserFileWriter::IsReadOnly (m_file)) << "its permissions are untouched";
    EXPECT_EQ (folderContent(), "Hall.sapl");

    // The converted document stays in the row, and the user is told once.
    EXPECT_NE (row.m_Xml->getChildByName ("Device")->getChildByName ("ControlSelection")->getChildByName ("GPI1"), nullptr);
    // The read-only attempt also counts as the one try for this read, so a second selection stays
    // silent.
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::nothingToDo);
    EXPECT_EQ (m_notifier.notices.size(), 1);
}

TEST_F (RowItemTest, AFileChangedSinceItWasReadIsNotOverwritten)
{
    write (applicationText (500));
    RowItem row (m_file);

    write (applicationText (927, "Edited elsewhere"));
    // The time is pushed five seconds past the read so the change is certain to be seen by the
    // time comparison.
    ASSERT_TRUE (m_file.setLastModificationTime (row.m_LastModified + juce::RelativeTime::seconds (5)));
    const auto edited = contentOf (m_file);

    // A file changed since the read is left alone, with no backup and no notice.
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::fileChanged);
    EXPECT_EQ (contentOf (m_file), edited);
    EXPECT_EQ (folderContent(), "Hall.sapl");
    EXPECT_TRUE (m_notifier.notices.isEmpty());

    // The next read takes the new content as it is.
    EXPECT_EQ (row.refreshXmlFromFile(), ReadResult::accepted);
    EXPECT_FALSE (row.m_Converted);
}

TEST_F (RowItemTest, AFileReplacedAfterItsConversionIsNeverOverwritten)
{
    // A converted row whose file is replaced and then read again (the list re-reads modified
    // rows after every save) by something it refuses: selecting it must not put the stale
    // converted document in place of the new file.
    const struct
    {
        juce::String replacement;
        ReadResult result;
    } cases[] = {
        { applicationText (928, "Newer"), ReadResult::newer },
        { applicationText (927, "Cut").dropLastCharacters (4), ReadResult::damaged },
        { applicationText (300, "Older"), ReadResult::tooOld },
        { "not xml", ReadResult::unreadable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.replacement);
        // Each case starts from an empty folder so a backup left by an earlier case cannot affect
        // the listing.
        ASSERT_TRUE (m_folder.deleteRecursively() && m_folder.createDirectory());
        write (applicationText (500));
        RowItem row (m_file);
        ASSERT_TRUE (row.m_Converted);

        write (c.replacement);
        // Making the change visible by time forces the refused refresh, which is the path under
        // test.
        ASSERT_TRUE (m_file.setLastModificationTime (row.m_LastModified + juce::RelativeTime::seconds (5)));
        ASSERT_TRUE (row.IsFileModified());
        EXPECT_EQ (row.refreshXmlFromFile(), c.result);

        // A refused read clears m_Converted, so the stale converted document is never written over
        // the new file.
        EXPECT_FALSE (row.m_Converted);
        EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::nothingToDo);
        EXPECT_EQ (m_file.loadFileAsString(), c.replacement);
        EXPECT_EQ (folderContent(), "Hall.sapl");
    }

    EXPECT_TRUE (m_notifier.notices.isEmpty());
}

TEST_F (RowItemTest, AFileReplacedWithinTheSecondOfItsReadIsNotOverwritten)
{
    // The modification time has one-second steps: a replacement within the same second, or
    // one that kept the old time, is seen by its bytes.
    write (applicationText (500));
    RowItem row (m_file);
    ASSERT_TRUE (row.m_Converted);

    const auto replacement = applicationText (500, "Colleague's copy");
    write (replacement);
    // Restoring the read time hides the change from IsFileModified; only a comparison of the bytes
    // can then find it.
    ASSERT_TRUE (m_file.setLastModificationTime (row.m_LastModified));
    ASSERT_FALSE (row.IsFileModified());

    // Although the time says unchanged, the differing bytes make backupIfConverted report
    // fileChanged and write nothing.
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::fileChanged);
    EXPECT_EQ (m_file.loadFileAsString(), replacement);
    EXPECT_EQ (folderContent(), "Hall.sapl");
    EXPECT_TRUE (m_notifier.notices.isEmpty());
}

TEST_F (RowItemTest, ADamagedOldFileIsNeverRewritten)
{
    // Cutting 20 characters from the end damages the closing tags while the revision 500 that
    // would mark it for conversion stays readable.
    const auto cut = applicationText (500).dropLastCharacters (20);

    for (const auto& bytes : { juce::MemoryBlock (cut.toRawUTF8(), cut.getNumBytesAsUTF8()), scrambled (cut) })
    {
        write (bytes);
        RowItem row (m_file);

        EXPECT_EQ (row.refreshXmlFromFile(), ReadResult::damaged);
        // A damaged file gives no document even on the first read, and so nothing to convert or
        // back up.
        EXPECT_EQ (row.m_Xml, nullptr);
        EXPECT_FALSE (row.m_Converted);
        EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::nothingToDo);
        EXPECT_EQ (contentOf (m_file), bytes);
        EXPECT_EQ (folderContent(), "Hall.sapl");
    }
}

TEST_F (RowItemTest, AFactoryRowIsNeverReadOrWritten)
{
    const auto factory = juce::parseXML (applicationText (500, "Meeting Rooms"));
    // A row built from an element rather than a file is a factory row with no file and a default
    // modification time.
    RowItem row (*factory);

    EXPECT_TRUE (row.IsFactoryRow());
    EXPECT_EQ (row.m_File, juce::File());
    EXPECT_TRUE (row.m_Xml->isEquivalentTo (factory.get(), false));
    // The row holds its own copy of the element, not the caller's, as the differing pointers show.
    EXPECT_NE (row.m_Xml.get(), factory.get());
    EXPECT_FALSE (row.m_Converted);
    EXPECT_FALSE (row.m_NewerVersion);
    EXPECT_EQ (row.m_LastModified, juce::Time());

    EXPECT_EQ (row.refreshXmlFromFile(), ReadResult::noFile);
    EXPECT_FALSE (row.IsFileModified());

    // Even when flagged as converted, there is no file to back up or write.
    row.m_Converted = true;
    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::nothingToDo);
    EXPECT_TRUE (m_notifier.notices.isEmpty());
    EXPECT_EQ (folderContent(), "");
    EXPECT_TRUE (row.m_Xml->isEquivalentTo (factory.get(), false));
}

TEST_F (RowItemTest, AMissingFileGivesARowWithoutDocument)
{
    RowItem row (m_file);
    EXPECT_EQ (row.m_Xml, nullptr);
    EXPECT_FALSE (row.IsFileModified());
    EXPECT_EQ (row.refreshXmlFromFile(), ReadResult::noFile);
}

TEST_F (RowItemTest, FactoryApplicationsMakeRowsThatAreNeverWritten)
{
    const BinaryXmlWrapper templates;
    const auto& applications = *templates.GetArrayOf (ApplicationTemplates);
    // The tests expect exactly seven application templates.
    ASSERT_EQ (applications.size(), 7);

    for (auto* application : applications)
    {
        RowItem row (*application);
        // Forcing the flag shows that a factory row is never written even when marked as
        // converted.
        row.m_Converted = true;

        EXPECT_TRUE (row.m_Xml->isEquivalentTo (application, false));
        EXPECT_EQ (row.refreshXmlFromFile(), ReadResult::noFile);
        EXPECT_FALSE (row.IsFileModified());
        EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::nothingToDo);
    }

    EXPECT_TRUE (m_notifier.notices.isEmpty());
    EXPECT_EQ (folderContent(), "");
}

TEST_F (RowItemTest, SavedFactoryApplicationsReadBackUnchanged)
{
    const BinaryXmlWrapper templates;

    for (auto* application : *templates.GetArrayOf (ApplicationTemplates))
    {
        SCOPED_TRACE (application->getChildElementAllSubText ("Title", {}));
        // Each template is written scrambled and read back; it must come back unconverted and
        // equal to the template.
        ASSERT_EQ (UserFileWriter::WriteDocument (*application, m_file, UserFileWriter::Form::scrambled), UserFileWriter::Result::written);

        RowItem row (m_file);
        ASSERT_NE (row.m_Xml, nullptr);
        EXPECT_FALSE (row.m_Converted);
        EXPECT_TRUE (row.m_Xml->isEquivalentTo (application, false));
    }
}

TEST_F (RowItemTest, AnOldFileWhoseDevicesAreInTheCurrentFormKeepsTheirGpiSettings)
{
    const BinaryXmlWrapper templates;
    juce::XmlElement application (*templates.GetArrayOf (ApplicationTemplates)->getFirst());
    // Lowering the revision to 500 sends a current-form template through the conversion path.
    XmlHelper::SetApplicationSvnRev (&application, 500);
    ASSERT_EQ (UserFileWriter::WriteDocument (application, m_file, UserFileWriter::Form::plain), UserFileWriter::Result::written);

    RowItem row (m_file);
    ASSERT_TRUE (row.m_Converted);
    // Conversion leaves devices already in the current form unchanged, so the document still
    // equals the template.
    EXPECT_TRUE (row.m_Xml->isEquivalentTo (&application, false));

    EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::rewritten);
    // After the rewrite only the revision differs, now the program's own
    // SharedInfo::ProgramSvnRev.
    XmlHelper::SetApplicationSvnRev (&application, SharedInfo::ProgramSvnRev);
    EXPECT_TRUE (row.m_Xml->isEquivalentTo (&application, false));
}

TEST_F (RowItemTest, TheBackupAndTheRewrittenFileKeepTheOriginalsOwnerAndPermissions)
{
    // Another owner only where the tests run as root, who may give files away.
    const auto ids = amplora::test::isRoot() ? amplora::test::freeIds (2) : std::vector<uid_t> {};
    const uid_t owner = ids.empty() ? ::geteuid() : ids[0];
    const gid_t group = ids.empty() ? ::getegid() : ids[1];

    if (ids.empty())
        std::cout << "[ NOTE     ] not root: the owner is this user's own\n";

    // Four common modes, each traced in octal, for example 0640 as "640".
    for (const mode_t mode : { 0600u, 0640u, 0660u, 0644u })
    {
        SCOPED_TRACE (juce::String::formatted ("%o", mode));
        ASSERT_TRUE (m_folder.deleteRecursively() && m_folder.createDirectory());
        write (applicationText (500));
        ASSERT_TRUE (amplora::test::setOwnerAndMode (m_file, owner, group, mode));

        RowItem row (m_file);
        ASSERT_EQ (row.backupIfConverted (m_notifier), BackupResult::rewritten);

        // The rewritten file's owner and mode must equal the ones set before, and the backup must
        // match them.
        const auto expected = amplora::test::ownerAndMode (m_file);
        EXPECT_EQ (expected, juce::String (owner) + ":" + juce::String (group) + " " + juce::String::formatted ("%o", mode));
        EXPECT_EQ (amplora::test::ownerAndMode (m_folder.getChildFile ("Hall.old")), expected);
    }
}

TEST_F (RowItemTest, TheBackupAndTheRewrittenFileKeepTheOriginalsAttributesAndOtherNames)
{
    // An application tagged with an attribute of the user's and linked into a second folder:
    // both names show the rewritten file, which stays the one file, and the backup has the tag.
    write (applicationText (500));
    const char* tag = "Main hall";

    // Without "user." attributes the tag cannot be set, so the test is skipped instead of failing.
    if (::setxattr (m_file.getFullPathName().toRawUTF8(), "user.origin", tag, std::strlen (tag), 0) != 0)
        GTEST_SKIP() << "the test folder's file system keeps no \"user.\" attributes: " << std::strerror (errno);

    const auto elsewhere = m_folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto second = elsewhere.getChildFile ("Hall.sapl");
    // A hard link gives the file a second name in another folder, so both names refer to the same
    // file.
    ASSERT_EQ (::link (m_file.getFullPathName().toRawUTF8(), second.getFullPathName().toRawUTF8()), 0);

    struct stat before, after;
    ASSERT_EQ (::stat (m_file.getFullPathName().toRawUTF8(), &before), 0);

    RowItem row (m_file);
    ASSERT_EQ (row.backupIfConverted (m_notifier), BackupResult::rewritten);

    const auto tagOf = [] (const juce::File& file)
    {
        char value[64] {};
        // Reads at most 63 bytes, so the zeroed array always ends in a terminator; a missing
        // attribute gives "none".
        return ::getxattr (file.getFullPathName().toRawUTF8(), "user.origin", value, sizeof (value) - 1) < 0 ? juce::String ("none") : juce::String (value);
    };

    ASSERT_EQ (::stat (m_file.getFullPathName().toRawUTF8(), &after), 0);
    // The same inode shows the file was rewritten in place rather than replaced by a new file.
    EXPECT_EQ (after.st_ino, before.st_ino);
    // The second name sees the rewritten bytes, which holds only if the one shared file was
    // changed.
    EXPECT_EQ (contentOf (second), contentOf (m_file));
    EXPECT_EQ (tagOf (m_file), tag);
    EXPECT_EQ (tagOf (m_folder.getChildFile ("Hall.old")), tag);
    EXPECT_EQ (folderContent(), "Hall.old, Hall.sapl, elsewhere");
}

TEST_F (RowItemTest, TheBackupGoesBesideAFileWhateverItsNameStartsWith)
{
    for (const auto* name : { "~Hall.sapl", "-Hall.sapl", "..Hall.sapl" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (m_folder.deleteRecursively() && m_folder.createDirectory());
        // FileNames::ChildOf builds the file under the folder for names starting with "~", "-" or
        // "..".
        const auto file = FileNames::ChildOf (m_folder, name);
        ASSERT_TRUE (file.replaceWithText (applicationText (500)));

        RowItem row (file);
        EXPECT_EQ (row.backupIfConverted (m_notifier), BackupResult::rewritten);
        // The expected backup takes everything before the last "." plus ".old", for example
        // "..Hall.sapl" gives "..Hall.old".
        EXPECT_EQ (folderContent(), juce::String (name).upToLastOccurrenceOf (".", false, false) + ".old, " + name);
    }
}
