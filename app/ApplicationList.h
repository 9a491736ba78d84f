#pragma once

#include "model/RowItem.h"

/** The rows of the application list: the documents of the application folder, then the
    factory applications. The folder is scanned once at start-up; after a save, files that
    appeared are inserted at the top and changed files are read again. Files that a newer
    program wrote are left out, and that is remembered so that the user can be told. */
class ApplicationList
{
public:
    /** The full scan: every readable document of the application folder, sorted by name,
        then a row for each factory application, in order. */
    void refreshAll (const juce::OwnedArray<juce::XmlElement>* factoryApplications);

    /** After a save: rows whose files changed are read again (the file just written always),
        and documents that no row holds yet are inserted at the top. Rows whose files have
        vanished stay. */
    void refreshNew (const juce::File& writtenFile = {});

    int size() const noexcept { return m_rows.size(); }
    RowItem* operator[] (int index) const noexcept { return m_rows[index]; }

    /** The index of the row, or of the row holding this file; -1 when there is none. */
    int indexOf (const RowItem* row) const noexcept { return m_rows.indexOf (row); }
    int indexOfFile (const juce::File& file) const;

    /** Deletes the row's file and then the row. A factory row has no file and is kept, and so
        is a row whose file could not be deleted; false in both cases. */
    bool deleteRow (int index);

    /** True once a scan left out a document written by a newer program. */
    bool newerFilesFound() const noexcept { return m_newerFilesFound; }

    /** The document's title and author as the list shows them, "N/A" when missing. */
    static juce::String titleOf (const RowItem& row);
    static juce::String authorOf (const RowItem& row);

private:
    /** A row on the file, or null (noting a newer document) when it cannot be listed. */
    std::unique_ptr<RowItem> makeFileRow (const juce::File& file);
    static juce::Array<juce::File> listFolder();

    juce::OwnedArray<RowItem> m_rows;
    bool m_newerFilesFound = false;
};
