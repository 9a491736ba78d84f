#pragma once

#include "device/BaseCom.h"
#include "device/DeviceCommand.h"
#include "device/SysexMessage.h"

/** An amplifier for fuzzing the link's transfers: it shows one product on USB, offers its
    port pair, and answers every request at once, inside the send, with the next answer of
    a script of bytes. No thread and no wait, so an execution takes microseconds.

    The script is a sequence of answers, each led by a kind byte:
    - kind % 4 == 0: a frame echoing the frame asked for: total, payload length, payload;
    - kind % 4 == 1: a frame of any number: frame number, total, payload length, payload;
    - kind % 4 == 2: raw bytes as they might arrive: a length byte, then the bytes;
    - kind % 4 == 3: no answer.
    Past the end of the script nothing answers. Payload lengths go to 71, a little beyond a
    frame's 64, and a frame answers with the command the request waits for. */
class ScriptedPeer : public MidiPortService,
                     public UsbRegistry
{
public:
    enum Kind
    {
        echoFrame,
        anyFrame,
        rawBytes,
        silence
    };

    /** Answers as the first product of the link's list. */
    void SetProduct (const ProductInfo& product) { m_Product = &product; }

    void SetScript (const juce::uint8* data, size_t size)
    {
        m_Script = data;
        m_End = data + size;
    }

    juce::Array<juce::uint16> GetProductIds (juce::uint16) override { return { m_Product->m_ApplicationPid }; }
    juce::StringArray GetInputNames() override { return { m_Product->m_ApplicationMidiName }; }
    juce::StringArray GetOutputNames() override { return { m_Product->m_ApplicationMidiName }; }

    std::unique_ptr<InputPort> OpenInput (const juce::String&, juce::MidiInputCallback& callback) override
    {
        return std::make_unique<Input> (*this, callback);
    }

    std::unique_ptr<OutputPort> OpenOutput (const juce::String&) override { return std::make_unique<Output> (*this); }

private:
    struct Input : InputPort
    {
        Input (ScriptedPeer& p, juce::MidiInputCallback& c) : peer (p), callback (c) {}
        ~Input() override { Stop(); }
        void Start() override { peer.m_Callback = &callback; }
        void Stop() override
        {
            if (peer.m_Callback == &callback)
                peer.m_Callback = nullptr;
        }

        ScriptedPeer& peer;
        juce::MidiInputCallback& callback;
    };

    struct Output : OutputPort
    {
        explicit Output (ScriptedPeer& p) : peer (p) {}
        bool Send (const juce::MidiMessage& message) override
        {
            peer.Answer (SysexMessage (message));
            return true;
        }

        ScriptedPeer& peer;
    };

    int Next() { return m_Script < m_End ? *m_Script++ : -1; }

    juce::Array<juce::uint8> Take (int count)
    {
        juce::Array<juce::uint8> bytes;
        for (int i = 0; i < count && m_Script < m_End; ++i)
            bytes.add (*m_Script++);
        return bytes;
    }

    static juce::uint8 AnswerTo (juce::uint8 request)
    {
        switch (request)
        {
            case DeviceCommand::ReadAuxData:
                return DeviceCommand::AuxData;
            case DeviceCommand::ReadTessora:
                return DeviceCommand::TessoraData;
            case DeviceCommand::GetSvnRev:
                return DeviceCommand::SvnRev;
            case DeviceCommand::GetSerialNo:
                return DeviceCommand::SerialNo;
            default:
                return 0;
        }
    }

    void Answer (const SysexMessage& request)
    {
        const auto kind = Next();
        if (kind < 0 || m_Callback == nullptr)
            return;

        juce::Array<juce::uint8> data;
        switch (kind % 4)
        {
            case echoFrame:
                data.add (request.GetData().isEmpty() ? (juce::uint8) 0 : request.GetData()[0]);
                data.add ((juce::uint8) juce::jmax (0, Next()));
                break;
            case anyFrame:
                data.addArray (Take (2));
                break;
            case rawBytes:
            {
                const auto raw = Take (juce::jmax (0, Next()));
                if (! raw.isEmpty())
                    m_Callback->handleIncomingMidiMessage (nullptr, juce::MidiMessage (raw.getRawDataPointer(), raw.size(), 0.0));
                return;
            }
            default:
                return;
        }

        data.addArray (Take (juce::jmax (0, Next()) % 72));
        const SysexMessage answer (m_Product->m_ModelId, AnswerTo (request.GetCommandId()), data.getRawDataPointer(), (juce::uint32) data.size());

        if (const auto wire = answer.toMidiMessage())
            m_Callback->handleIncomingMidiMessage (nullptr, *wire);
    }

    const ProductInfo* m_Product = nullptr;
    const juce::uint8* m_Script = nullptr;
    const juce::uint8* m_End = nullptr;
    juce::MidiInputCallback* m_Callback = nullptr;
};
