#pragma once

#include <QString>

// The engine's exception value, thrown by value on the decoder thread and caught at the top of
// an open. Code 0 is a requested stop and is never reported.
struct EX {
    int code = 0;
    int sub = 0;
    QString message;
};

// The engine's failure codes. The error overlay and the help pages are keyed by these numbers,
// so they never change; a new failure gets a new number.
namespace Code {

constexpr int Stop = 0;        // a requested stop, never reported
constexpr int AudioOutput = 4; // sub: the output's error (1 open, 2 input/output, 4 fatal)

// Cache file and download (sub: the file's error unless said otherwise).
constexpr int CacheOpen = 11;
constexpr int CacheRead = 12; // sub 99: shorter than a header
constexpr int CacheWrite = 13;
constexpr int DiskFull = 14; // sub: the shortfall in MiB, message: the volume
constexpr int WrongItem = 15;
constexpr int CacheDamaged = 16; // a header of no format, or media the library cannot read
// Offline, and what opens the item (an index at the file's end) is not on disk yet; message:
// the download's failure in words.
constexpr int NeedsNetwork = 17;
constexpr int NoServer = 580;
constexpr int UnknownVersion = 581;

// Opening the input (sub: the FFmpeg error where one exists).
constexpr int FormatAlloc = 600;
constexpr int IoAlloc = 601;
constexpr int InputOpen = 602;
constexpr int StreamInfo = 603;

// The library's answer to data of no known form (AVERROR_INVALIDDATA, here without FFmpeg).
constexpr int InvalidData = -0x41444e49;

// Video decoder and graph.
constexpr int VideoNoDecoder = 610;
constexpr int VideoDecoderAlloc = 611;
constexpr int VideoParameters = 612;
constexpr int VideoDecoderOpen = 613;
constexpr int VideoGraphAlloc = 614;
constexpr int VinCreate = 615;
constexpr int VinInit = 616;
constexpr int VoutCreate = 623;
constexpr int VoutInit = 624;
constexpr int VscaleCreate = 625;
constexpr int VscaleInit = 626;
constexpr int VformatInit = 627;
constexpr int LinkVinVscale = 628;
constexpr int LinkVscaleVformat = 629;
constexpr int LinkVformatVout = 630;
constexpr int LinkVinVout = 631;
constexpr int VideoGraphConfig = 632;
constexpr int VformatCreate = 716;
constexpr int VturnCreate = 717; // the steps that turn a rotated picture upright
constexpr int VturnInit = 718;
constexpr int LinkVturn = 719;

// Audio decoder and graph.
constexpr int AudioNoDecoder = 640;
constexpr int AudioDecoderAlloc = 641;
constexpr int AudioParameters = 642;
constexpr int AudioDecoderOpen = 643;
constexpr int AudioGraphAlloc = 644;
constexpr int AinCreate = 645;
constexpr int AinInit = 646;
constexpr int AtempoCreate = 647;
constexpr int AtempoInit = 648;
constexpr int AvolumeCreate = 649;
constexpr int AvolumeInit = 650;
constexpr int AformatCreate = 651;
constexpr int AformatInit = 652;
constexpr int AoutCreate = 653;
constexpr int AoutInit = 654;
constexpr int LinkAinAtempo = 655;
constexpr int LinkAtempoAvolume = 656;
constexpr int LinkAvolumeAformat = 657;
constexpr int LinkAformatAout = 658;
constexpr int AudioGraphConfig = 659;

// Commands to the running graphs and the play loop.
constexpr int ScaleWidth = 702;
constexpr int ScaleHeight = 703;
constexpr int Tempo = 704;
constexpr int Volume = 705;
constexpr int ReadPacket = 706;
constexpr int FeedVin = 713;

} // namespace Code
