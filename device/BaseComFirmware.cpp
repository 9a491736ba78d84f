#include "device/BaseCom.h"

bool BaseCom::ProgramFirmware()
{
    const auto* product = m_CurrentProduct.load();

    if (m_ComState.load() != ConnectedToBoot || product == nullptr || product->m_Firmware.getImageSize() == 0)
        return false;

    m_UploadFailed = false;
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
    m_Updater = std::make_unique<FwUpdater> (*m_Midi, m_CurrentProduct.load()->m_Firmware, m_Timing.blockPauseMs, m_Clock);
    m_Updater->Start();
    SetState (UpdatingFirmware);
}

void BaseCom::ContinueUpload()
{
    // After the last block the product restarts and leaves the bus; that ends the upload.
    if (! IsCurrentPresent (true) || m_Updater == nullptr || ! m_Updater->IsRunning())
        Reset();
    else if (m_Updater->HasSentEveryBlock() && m_Updater->MsSinceStart() >= m_Timing.uploadFinishMs)
        FailUpload();
    else
        m_Updater->Tick();
}

void BaseCom::FailUpload()
{
    // The boot loader waits on for the blocks it missed; it takes a fresh upload, so the link
    // goes back to where one can be asked for. Its connection never ended: no hook.
    m_UploadFailed = true;
    m_FirmwareUpdating = false;
    startTimer (m_Timing.idleTickMs);
    SetState (ConnectedToBoot);
}

//==============================================================================
BaseCom::FwUpdater::FwUpdater (MidiInterfaceClass& midi, FirmwareBaseClass& image, int blockPauseMs, PacingClock& clock)
    : m_Midi (midi),
      m_Image (image),
      m_BlockPauseMs (blockPauseMs),
      m_Clock (clock)
{
}

void BaseCom::FwUpdater::Start()
{
    m_Running = true;
    m_StartedAt = m_Clock.Now();
    SendBlock (m_Image.getFirstBlock());
}

void BaseCom::FwUpdater::Tick()
{
    if (! m_Image.wasLastBlock())
        SendBlock (m_Image.getNextBlock());
}

double BaseCom::FwUpdater::MsSinceStart() const
{
    return std::chrono::duration<double, std::milli> (m_Clock.Now() - m_StartedAt).count();
}

void BaseCom::FwUpdater::SendBlock (const juce::MidiMessage& block)
{
    const PacedPause pause (m_BlockPauseMs, m_Clock);

    // Nothing acknowledges a block; a refused one is lost and the upload goes on.
    m_Midi.Tx (block);
    pause.Wait();
}
