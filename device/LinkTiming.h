#pragma once

/** Every wait of the amplifier protocol in one place. The defaults are the protocol's;
    tests shorten them so that they never sleep long. */
struct LinkTiming
{
    /** An answer is awaited for maxPolls polls' time, polled every pollIntervalMs (1 s). */
    int pollIntervalMs = 5;
    int maxPolls = 200;

    /** How long one request waits for its answer. */
    int AnswerWaitMs() const noexcept { return pollIntervalMs * maxPolls; }

    /** A request gives up after one answer wait, but its answer may still come, before the
        answers to anything asked later: it is expected for this many answer waits after the
        request was sent, and a request its answer could pass for waits that long for it. Once
        overdue, it is shown never to come by an answer to something else asked after it. */
    int answerExpectedWaits = 2;

    /** How often a frame or the check after a transfer is asked, before it counts as not
        answered, of an amplifier that has answered late on this connection (once of any
        other: an amplifier that answers nothing is not kept waiting longer). */
    int lateAmplifierTries = 4;

    /** Pause after every frame sent: the device takes no acknowledgement. */
    int framePauseMs = 20;

    /** Pause after every firmware block sent to the boot loader. */
    int blockPauseMs = 20;

    /** After the last firmware block the boot loader writes its flash, restarts and leaves the
        bus; one still there this long after the upload started did not take the image (a block
        was lost or refused). No shorter than the firmware wizard's wait for the amplifier to
        come back (30 s from asking for the upload): the link must not give up on an upload
        the wizard still waits for, nor offer another while the boot loader may be writing. */
    int uploadFinishMs = 30000;

    /** Period of the connection state machine, and its period while uploading firmware. */
    int idleTickMs = 200;
    int uploadTickMs = 20;

    /** Ticks on which a product's USB id must be seen before its ports are opened, and ticks
        the open ports settle before the connection is declared. */
    int usbConfirmTicks = 2;
    int settleTicks = 2;

    /** Pause between programming and reading back in the device self test. */
    int selfTestSettleMs = 200;
};
