#pragma once

#include <juce_core/juce_core.h>

/** Brings an element parsed from outside text into the form the program's writers reproduce,
    so that it can be written (as a user file, or on one line as the amplifier's settings
    document) and read back as the same element.

    JUCE writes an element that holds text beside child elements badly: on one line it
    dereferences a null line end (a crash), and indented it adds whitespace to the text. Its
    parser also reads a CR in plain text as a line feed but keeps one from CDATA or a reference,
    keeps whitespace-only and empty CDATA sections that it would drop when reading them back,
    and splits text around CDATA into several text nodes that its writer joins.

    So: an element with child elements loses the text between them (the program's documents
    never hold any, and nothing reads it); an element without child elements keeps its text as
    one text node with line feeds for CRs, or none when that text is only whitespace. */
namespace WritableXml
{
void Normalise (juce::XmlElement& element);
} // namespace WritableXml
