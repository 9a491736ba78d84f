// Any bytes in the application folder: reading them must neither crash nor hang, and the
// list's row must apply the revision gate: only documents of revisions 415 to this program's
// are taken, those up to 529 converted. A converted file is backed up byte for byte and
// rewritten in the current form, which then reads back as the converted document. Whatever
// the reader returns writes out and reads back unchanged.
#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "WritesAndReadsBack.h"
#include "model/GpiSettingsConversion.h"
#include "model/RowItem.h"
#include "model/SharedInfo.h"
#include "model/UserFileReader.h"
#include "model/XmlHelper.h"

namespace
{
struct Notices : RowItem::Notifier
{
    void ShowNotice (const juce::String& title, const juce::String&) override { titles.add (title); }
    juce::StringArray titles;
};

juce::String withUnixLineEnds (const juce::String& text) { return text.replace ("\r\n", "\n").replace ("\r", "\n"); }

void checkRow (const juce::MemoryBlock& bytes, const std::unique_ptr<juce::XmlElement>& document)
{
    const auto file = emptyScratchFolder().getChildFile ("Fuzz.sapl");
    FUZZ_CHECK (file.replaceWithData (bytes.getData(), bytes.getSize()));

    RowItem row (file);
    const auto revision = XmlHelper::GetApplicationSvnRev (document.get());
    const auto inRange = document != nullptr && revision >= RowItem::OldestReadableRev && revision <= SharedInfo::ProgramSvnRev;

    FUZZ_CHECK ((row.m_Xml != nullptr) == inRange);
    FUZZ_CHECK (row.m_Converted == (inRange && revision <= RowItem::LastOldGpiFormRev));
    FUZZ_CHECK (row.m_NewerVersion == (document != nullptr && revision > SharedInfo::ProgramSvnRev));

    if (row.m_Xml != nullptr)
        checkWritesAndReadsBack (*row.m_Xml);

    if (! row.m_Converted)
        return;

    auto expected = *row.m_Xml;
    XmlHelper::SetApplicationSvnRev (&expected, SharedInfo::ProgramSvnRev);

    Notices notices;
    FUZZ_CHECK (row.backupIfConverted (notices) == RowItem::BackupResult::rewritten);
    FUZZ_CHECK (notices.titles == juce::StringArray (RowItem::ConvertedTitle));

    juce::MemoryBlock backup;
    FUZZ_CHECK (file.withFileExtension (SharedInfo::BackupFileExt).loadFileAsData (backup) && backup == bytes);

    // Compared as text with line ends unified: adjacent text nodes (around a removed block)
    // read back as one, and JUCE's parser keeps a CR inside CDATA but reads one in plain text
    // as a line feed.
    const RowItem again (file);
    FUZZ_CHECK (again.m_Xml != nullptr && ! again.m_Converted);
    FUZZ_CHECK (withUnixLineEnds (again.m_Xml->toString()) == withUnixLineEnds (expected.toString()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    auto read = UserFileReader::Parse (bytes);
    FUZZ_CHECK ((read.document != nullptr) == (read.status == UserFileReader::Status::read));

    if (read.document != nullptr)
        checkWritesAndReadsBack (*read.document);

    checkRow (bytes, read.document);

    if (read.document != nullptr)
        for (auto* device : read.document->getChildWithTagNameIterator ("Device"))
            GpiSettingsConversion::ConvertFromRev529ControlSelection (device);

    return 0;
}
