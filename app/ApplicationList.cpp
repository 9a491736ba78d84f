/*
 * Keeps the list's rows in step with the application folder. listFolder gathers the folder's
 * documents sorted by name, and makeFileRow turns each one into a RowItem or drops it. refreshAll
 * rebuilds m_rows from nothing, with file rows first and factory rows after. refreshNew patches
 * the rows in place: it rereads rows whose files changed and puts files no row holds yet at the
 * front. deleteRow removes a file and its row together.
 */
#include "app/ApplicationList.h"

#include "model/SharedInfo.h"

namespace
{
// The text of the first child with that tag. "N/A" only when the row has no parsed XML or no such
// child; a child that exists but is empty gives an empty string.
juce::String childText (const RowItem& row, juce::StringRef tag)
{
    if (row.m_Xml != nullptr)
        if (const auto* child = row.m_Xml->getChildByName (tag))
            return child->getAllSubText();

    return "N/A";
}
} // namespace

juce::Array<juce::File> ApplicationList::listFolder()
{
    auto files = SharedInfo::FindUserFiles (SharedInfo::GetApplicationDocFolder(), "*." + SharedInfo::ApplFileExt);

    // The folder's own order is arbitrary on most file systems; the user expects names sorted.
    juce::File::NaturalFileComparator byName { false };
    files.sort (byName);
    return files;
}

std::unique_ptr<RowItem> ApplicationList::makeFileRow (const juce::File& file)
{
    auto row = std::make_unique<RowItem> (file);

    // Only rows whose XML parsed are listed. A dropped row that a newer program wrote sets the
    // flag. The OR keeps the flag set across later scans, because refreshAll never clears it.
    if (row->m_Xml != nullptr)
        return row;

    m_newerFilesFound = m_newerFilesFound || row->m_NewerVersion;
    return nullptr;
}

void ApplicationList::refreshAll (const juce::OwnedArray<juce::XmlElement>* factoryApplications)
{
    // Clearing the OwnedArray deletes the old rows, so any RowItem pointer taken through
    // operator[] before a full refresh dangles after it.
    m_rows.clear();

    for (const auto& file : listFolder())
        if (auto row = makeFileRow (file))
            m_rows.add (std::move (row));

    if (factoryApplications != nullptr)
        for (const auto* application : *factoryApplications)
            m_rows.add (std::make_unique<RowItem> (*application));
}

void ApplicationList::refreshNew (const juce::File& writtenFile)
{
    // Modification times are kept to the second, so a file written twice within one second
    // would not count as modified: the file just written is read again regardless.
    for (auto* row : m_rows)
        if (! row->IsFactoryRow() && (row->IsFileModified() || row->m_File == writtenFile))
            row->refreshXmlFromFile();

    // insertAt grows with each insertion, so new files keep their sorted order among themselves.
    // For example, new "a" and "c" become rows 0 and 1, ahead of every older row.
    int insertAt = 0;

    for (const auto& file : listFolder())
        if (indexOfFile (file) < 0)
            if (auto row = makeFileRow (file))
                m_rows.insert (insertAt++, row.release());
}

int ApplicationList::indexOfFile (const juce::File& file) const
{
    // A default-constructed File is never matched, so an empty path cannot find a row whose m_File
    // is also empty.
    if (file == juce::File())
        return -1;

    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.getUnchecked (i)->m_File == file)
            return i;

    return -1;
}

bool ApplicationList::deleteRow (int index)
{
    // OwnedArray's operator[] returns null for an index out of range, so a bad index ends in the
    // false branch below.
    auto* row = m_rows[index];

    if (row == nullptr || row->IsFactoryRow())
        return false;

    // A file that is already gone does not block the removal. Only a failed delete of an existing
    // file keeps the row.
    if (row->m_File.exists() && ! row->m_File.deleteFile())
        return false;

    m_rows.remove (index);
    return true;
}

juce::String ApplicationList::titleOf (const RowItem& row)
{
    return childText (row, "Title");
}

juce::String ApplicationList::authorOf (const RowItem& row)
{
    return childText (row, "Author");
}
