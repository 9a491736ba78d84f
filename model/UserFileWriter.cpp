#include "model/UserFileWriter.h"

#include "model/XmlEncoder.h"

namespace
{
constexpr size_t typicalDocumentSize = 48361;
constexpr size_t streamBufferSize = 16384;
} // namespace

juce::MemoryBlock UserFileWriter::ToText (const juce::XmlElement& document)
{
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    format.addDefaultHeader = true;
    format.lineWrapLength = 60;

    juce::MemoryOutputStream text (typicalDocumentSize);
    document.writeTo (text, format);
    return text.getMemoryBlock();
}

UserFileWriter::Result UserFileWriter::WriteDocument (const juce::XmlElement& document, const juce::File& target, Form form)
{
    const auto text = ToText (document);

    if (form == Form::plain)
        return WriteBytes (text, target);

    XmlEncoder encoder (text.getData(), text.getSize());
    return WriteBytes (encoder.GetEncoded(), target);
}

UserFileWriter::Result UserFileWriter::WriteBytes (const juce::MemoryBlock& bytes, const juce::File& target)
{
    // Hidden, so that a crash before the replacement leaves nothing that lists as a document;
    // the destructor removes it on every failure path.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile(), streamBufferSize);

        if (! out.openedOk())
            return Result::cannotCreate;

        // flush() also syncs to disk, so a full disk shows here and not after the replacement.
        const bool written = out.write (bytes.getData(), bytes.getSize());
        out.flush();

        if (! written || out.getStatus().failed())
            return Result::writeFailed;
    }

    // The stream does not report a short write from its final flush: check what landed.
    if (temporary.getFile().getSize() != (juce::int64) bytes.getSize())
        return Result::writeFailed;

    return temporary.overwriteTargetFileWithTemporary() ? Result::written : Result::replaceFailed;
}
