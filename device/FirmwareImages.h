#pragma once

#include "device/FirmwareBaseClass.h"

/** The firmware image the program carries for one amplifier model, compiled in from
    resources/firmware/<name>.syx. A missing resource gives an image of 0 bytes, which is
    never uploaded. */
class EmbeddedFirmware : public FirmwareBaseClass
{
public:
    static constexpr const char* Version = "1.3.0";
    static constexpr int Revision = 924;

protected:
    explicit EmbeddedFirmware (const juce::String& name);
};

// One class per model, as the product table names them.
class Korva75_1_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva75_1_FirmwareClass() : EmbeddedFirmware ("Korva75_1") {}
};

class Korva75_2_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva75_2_FirmwareClass() : EmbeddedFirmware ("Korva75_2") {}
};

class Korva75_2M_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva75_2M_FirmwareClass() : EmbeddedFirmware ("Korva75_2M") {}
};

class Korva150_1_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva150_1_FirmwareClass() : EmbeddedFirmware ("Korva150_1") {}
};

class Korva300_1_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva300_1_FirmwareClass() : EmbeddedFirmware ("Korva300_1") {}
};

class Korva150_2_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva150_2_FirmwareClass() : EmbeddedFirmware ("Korva150_2") {}
};

class Korva150_2M_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva150_2M_FirmwareClass() : EmbeddedFirmware ("Korva150_2M") {}
};

class Korva300_2_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva300_2_FirmwareClass() : EmbeddedFirmware ("Korva300_2") {}
};

class Korva300_2M_FirmwareClass : public EmbeddedFirmware
{
public:
    Korva300_2M_FirmwareClass() : EmbeddedFirmware ("Korva300_2M") {}
};
