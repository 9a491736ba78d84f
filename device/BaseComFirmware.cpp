#include "device/BaseCom.h"

#include "device/FramePacer.h"

bool BaseCom::ProgramFirmware()
{
    const auto* product = m_CurrentProduct.load();

    if (m_ComState.load() != ConnectedToBoot || product == nullptr || product->m_Firmware.getImageSize() == 0)
        return false;

    m_ProgramRequested = true;
    return true;
}

int BaseCom::GetFirmwareProgress() const
{
    const auto* product = m_CurrentProduct.load();

    if (! m_FirmwareUpdating.load() || product == nullptr)
        return 0;

    return product->m_Firmware.getProgress();
}

void BaseCom::StartUploadIfRequested()
{
    if (! m_ProgramRequested.exchange (false))
        return;

    m_FirmwareUpdating = true;
    startTimer (m_Timing.uploadTickMs);
    m_Updater = std::make_unique<FwUpdater> (*m_Midi, m_CurrentProduct.load()->m_Firmware, m_Timing.blockPauseMs);
    m_Updater->Start();
    SetState (UpdatingFirmware);
}

void BaseCom::ContinueUpload()
{
    // After the last block the product restarts and leaves the bus; that ends the upload.
    if (! IsCurrentPresent (true) || m_Updater == nullptr || ! m_Updater->IsRunning())
        Reset();
    else
        m_Updater->Tick();
}

//==============================================================================
BaseCom::FwUpdater::FwUpdater (MidiInterfaceClass& midi, FirmwareBaseClass& image, int blockPauseMs)
    : m_Midi (midi),
      m_Image (image),
      m_BlockPauseMs (blockPauseMs)
{
}

void BaseCom::FwUpdater::Start()
{
    m_Running = true;
    SendBlock (m_Image.getFirstBlock());
}

void BaseCom::FwUpdater::Tick()
{
    if (! m_Image.wasLastBlock())
        SendBlock (m_Image.getNextBlock());
}

void BaseCom::FwUpdater::SendBlock (const juce::MidiMessage& block)
{
    const PacedPause pause (m_BlockPauseMs);

    // Nothing acknowledges a block; a refused one is lost and the upload goes on.
    m_Midi.Tx (block);
    pause.Wait();
}
